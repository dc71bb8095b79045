/*
 * Runs a child program with a chosen environment, collects its output and exit status under a time
 * limit, and offers small file and text helpers for tests. RunProcess resolves the executable and
 * builds the environment before it forks, learns through a pipe whether exec worked, then reads
 * both outputs until they close or time runs out. RunPlayerProcess is a thin layer over it.
 * TempDir owns a directory that goes away with the object.
 */
#include "support/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace {

std::string EnvName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The steady clock keeps deadlines unaffected by changes to the system time.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string FindExecutable(const std::string& name)
{
    // A name with a slash is taken as a path and PATH is not searched.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last element count: "/bin:" yields "/bin" and then "", which stands for
    // the current directory.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st;
        // Directories can pass the X_OK test too, so only regular files are accepted.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::vector<std::string> ChildEnvironment(const EnvList& env, const std::vector<std::string>& unset)
{
    // Inherited entries come first, without those named in env or unset, then the env entries.
    // Dropping the old ones avoids duplicate names, of which getenv usually returns the first. A
    // name in both lists is still passed, with the value from env.
    std::vector<std::string> out;
    auto overridden = [&](const std::string& name) {
        for (const auto& kv : env)
            if (kv.first == name)
                return true;
        for (const auto& u : unset)
            if (u == name)
                return true;
        return false;
    };
    std::string lsan;
    bool haveLsan = false;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        std::string name = EnvName(entry);
        if (overridden(name))
            continue;
        // Held back rather than copied, so that it can be merged with the suppressions below into
        // a single entry.
        if (name == "LSAN_OPTIONS") {
            lsan = entry.substr(entry.find('=') + 1);
            haveLsan = true;
            continue;
        }
        out.push_back(entry);
    }
    bool callerLsan = false;
    for (const auto& kv : env) {
        out.push_back(kv.first + "=" + kv.second);
        callerLsan |= kv.first == "LSAN_OPTIONS";
    }
#ifdef GX_LSAN_SUPPRESSIONS
    bool unsetLsan = false;
    for (const auto& u : unset)
        unsetLsan |= u == "LSAN_OPTIONS";
    // A caller who sets or unsets LSAN_OPTIONS has the last word. Otherwise the inherited options
    // stay in front: "verbosity=1" becomes "verbosity=1:suppressions=...".
    if (!callerLsan && !unsetLsan) {
        std::string opts = haveLsan && !lsan.empty() ? lsan + ":" : std::string();
        // Slow unwinding keeps the callers of a driver module that is unloaded
        // before exit on the stack, where the suppressions can match them.
        opts += "suppressions=" GX_LSAN_SUPPRESSIONS ":print_suppressions=0:fast_unwind_on_malloc=0";
        out.push_back("LSAN_OPTIONS=" + opts);
    }
#else
    if (haveLsan && !callerLsan)
        out.push_back("LSAN_OPTIONS=" + lsan);
#endif
    return out;
}

std::string ProcessResult::Describe() const
{
    std::string s;
    char buf[128];
    // The order matters: a run killed at its deadline also carries a signal, and should read as a
    // timeout. Long error texts are cut to fit buf.
    if (!started)
        snprintf(buf, sizeof buf, "not started: %s", error.c_str());
    else if (timedOut)
        snprintf(buf, sizeof buf, "timed out and killed");
    else if (exited)
        snprintf(buf, sizeof buf, "exit code %d", exitCode);
    else
        snprintf(buf, sizeof buf, "killed by signal %d (%s)", signal, strsignal(signal));
    s = buf;
    s += "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
    return s;
}

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& args,
                         const ProcessOptions& options)
{
    ProcessResult r;
    std::string path = FindExecutable(executable);
    if (path.empty()) {
        r.error = "no executable " + executable;
        return r;
    }
    std::vector<std::string> envStrings = ChildEnvironment(options.env, options.unset);
    // These arrays only point into path, args and envStrings, so none of those may change before
    // the fork.
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : envStrings)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    // Close-on-exec drops these descriptors when the program starts; the copies that dup2 makes as
    // 1 and 2 do not have the flag and survive.
    int outPipe[2], errPipe[2], execPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return r.error = "pipe failed", r;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]), close(outPipe[1]);
        return r.error = "pipe failed", r;
    }
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]), close(outPipe[1]), close(errPipe[0]), close(errPipe[1]);
        return r.error = "pipe failed", r;
    }
    const char* dir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

    pid_t pid = fork();
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        setpgid(0, 0);
        // The child reads end of file from stdin instead of waiting on the terminal of the test
        // run.
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (dir && chdir(dir) != 0) {
            int e = errno;
            (void)!write(execPipe[1], &e, sizeof e);
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed twice.
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        int e = errno;
        (void)!write(execPipe[1], &e, sizeof e);
        _exit(127);
    }
    // The parent must drop its write ends, or the reads below would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    close(execPipe[1]);
    if (pid < 0) {
        close(outPipe[0]), close(errPipe[0]), close(execPipe[0]);
        r.error = std::string("fork failed: ") + strerror(errno);
        return r;
    }
    setpgid(pid, pid);  // also from here, so the kill below never misses

    int execErrno = 0;
    // Blocks until the child has called exec or failed. A successful exec closes the pipe and
    // gives 0 bytes; a failed chdir or execve sends its errno, which fills execErrno.
    ssize_t n = read(execPipe[0], &execErrno, sizeof execErrno);
    close(execPipe[0]);
    if (n == static_cast<ssize_t>(sizeof execErrno)) {
        // Reaps the failed child so that no zombie remains.
        waitpid(pid, nullptr, 0);
        close(outPipe[0]), close(errPipe[0]);
        r.error = "cannot run " + path + ": " + strerror(execErrno);
        return r;
    }
    r.started = true;

    // The time limit starts only once exec has succeeded.
    const double deadline = Now() + options.timeoutSeconds;
    double drainUntil = 0;  // after the child ended, a grandchild may hold the pipes
    bool reaped = false;
    int status = 0;
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    // Both pipes are served in one loop, because a child blocked on a full stderr would never
    // finish its stdout. poll ignores an entry whose fd is -1.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        double now = Now();
        // The negative pid kills the whole process group, so helpers that stayed in it go too.
        // Once reaped, the pid may belong to another process, hence the check.
        if (!reaped && !r.timedOut && now >= deadline) {
            kill(-pid, SIGKILL);
            r.timedOut = true;
        }
        if (reaped && now >= drainUntil)
            break;
        // Waking every 100 ms lets the deadline and the child's exit be noticed even when no
        // output arrives.
        int ready = poll(fds, 2, 100);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read as well: data may still be in the pipe, and a read of 0 is what
            // closes it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[65536];
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (!reaped && waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            // Leaves two seconds for remaining output. If a background process keeps stdout open,
            // the loop ends then; otherwise end of file ends it sooner.
            drainUntil = Now() + 2.0;
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    // The child may have closed its outputs and still be running.
    while (!reaped) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        // The deadline holds here too. After the kill the loop goes on until waitpid delivers the
        // status.
        if (!r.timedOut && Now() >= deadline) {
            kill(-pid, SIGKILL);
            r.timedOut = true;
        }
        usleep(10000);
    }
    if (WIFEXITED(status)) {
        r.exited = true;
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    return r;
}

ProcessResult RunPlayerProcess(const std::vector<std::string>& args, EnvList env, const std::string& display)
{
    ProcessOptions opt;
    opt.env = std::move(env);
    // With an empty display no entry is added, so the child inherits DISPLAY from this process if
    // it is set.
    if (!display.empty())
        opt.env.push_back({"DISPLAY", display});
    return RunProcess(GX_PLAYER_EXE, args, opt);
}

// ---- TempDir ---------------------------------------------------------------------

TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/gx-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // On failure m_path stays empty, and the destructor then removes nothing.
    if (mkdtemp(buf.data()))
        m_path = buf.data();
}

namespace {

// remove handles both files and empty directories; a nonzero result stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

TempDir::~TempDir()
{
    // FTW_DEPTH visits contents before their directory, which must be empty to be removed.
    // FTW_PHYS does not follow symbolic links, so a link is deleted and its target left alone.
    if (!m_path.empty())
        nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadFileText(const std::string& path)
{
    // A file that cannot be opened gives the same empty string as an empty file.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

bool WriteFileText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and the close must succeed too, since buffered
    // data may only reach the disk there.
    return fclose(f) == 0 && ok;
}

std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::string path = File(name);
    WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::string text = ReadFileText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t CountOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
