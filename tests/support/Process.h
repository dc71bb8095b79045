#pragma once
// Runs a child process and captures what it prints.
//
//   ProcessOptions opt;
//   opt.env = {{"LD_LIBRARY_PATH", GX_FAKEGL_DIR}, {"GX_FAKEGL_LOG", log}};
//   ProcessResult r = RunProcess(GX_PLAYER_EXE, {trace}, opt);
//   EXPECT_TRUE(r.Succeeded()) << r.Describe();
//
// The child inherits this process's environment with opt.env set on top (a
// value replaces the inherited one) and opt.unset removed. Unless opt.env sets
// or unsets LSAN_OPTIONS itself, the child gets the project's leak
// suppressions (GX_LSAN_SUPPRESSIONS, with slow unwinding so they match)
// appended to the inherited LSAN_OPTIONS, so leaks inside Mesa and Xlib do not
// fail sanitizer runs. stdin is /dev/null.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

using EnvList = std::vector<std::pair<std::string, std::string>>;

struct ProcessOptions {
    EnvList env;                     // variables to set or override
    std::vector<std::string> unset;  // variables to remove
    double timeoutSeconds = 120;     // the child's process group is killed after this
    std::string workingDir;          // empty: this process's
};

struct ProcessResult {
    bool started = false;   // false: the executable could not be run (see error)
    bool exited = false;    // ended by exit(); exitCode is valid
    int exitCode = -1;
    int signal = 0;         // terminating signal, when not exited
    bool timedOut = false;  // killed after the timeout
    std::string out;        // everything the child wrote to stdout
    std::string err;        // ... and to stderr
    std::string error;      // why it could not be started

    bool Succeeded() const { return started && exited && exitCode == 0 && !timedOut; }
    // One paragraph for assertion messages: status, then stdout and stderr.
    std::string Describe() const;
};

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Runs the player (GX_PLAYER_EXE) with `env` set, and DISPLAY too unless
// `display` is empty.
ProcessResult RunPlayerProcess(const std::vector<std::string>& args, EnvList env, const std::string& display = "");

// Full path of an executable found on PATH, or "" (a name with '/' is checked as is).
std::string FindExecutable(const std::string& name);

// The environment a child would get: this process's, with `env` applied and the
// leak suppressions added (as RunProcess builds it).
std::vector<std::string> ChildEnvironment(const EnvList& env, const std::vector<std::string>& unset = {});

// A fresh directory under $TMPDIR (or /tmp), removed with its contents on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes the bytes to File(name) and returns that path.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;

private:
    std::string m_path;
};

// Whole file as a string; "" when it cannot be read.
std::string ReadFileText(const std::string& path);
bool WriteFileText(const std::string& path, const std::string& text);
// Whole file as bytes; empty when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::string& path);

// The lines of a text such as a child's output, without their ends.
std::vector<std::string> SplitLines(const std::string& text);
// How often `what` stands in `text` (overlapping places count).
size_t CountOccurrences(const std::string& text, const std::string& what);
// Whether `part` stands in `text`.
inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
