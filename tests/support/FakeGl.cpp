/*
 * Turns a call log into records that tests can query, and builds the inputs for a run on the fake
 * driver: the script text, the environment list and in-process library handles. Parse splits text
 * into lines and each line into a name and arguments; the queries then scan those records in log
 * order. A script grows as text through chained calls and reaches disk only with WriteFile.
 */
#include "support/FakeGl.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace {

// Splits "a, {b, c}, \"d, e\"" at the top-level commas.
std::vector<std::string> SplitArgs(const std::string& s)
{
    // Quotes, braces and escapes stay in the pieces. With the sample above the result is three
    // strings: a, then {b, c}, then "d, e" with its quotes.
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            cur += c;
            // The character after a backslash is copied unexamined, so an escaped quote does not
            // end the string.
            if (c == '\\' && i + 1 < s.size())
                cur += s[++i];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '{' || c == '(')
            ++depth;
        else if (c == '}' || c == ')')
            --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
            if (i + 1 < s.size() && s[i + 1] == ' ')
                ++i;
            continue;
        }
        cur += c;
    }
    // Empty input gives no arguments, but once a comma has been seen the last piece is kept even
    // if empty, so "a," gives two.
    if (!cur.empty() || !out.empty())
        out.push_back(cur);
    return out;
}

}  // namespace

FakeGlLog FakeGlLog::Load(const std::string& path) { return Parse(ReadFileText(path)); }

FakeGlLog FakeGlLog::Parse(const std::string& text)
{
    FakeGlLog log;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        FakeGlCall call;
        call.line = line;
        size_t open = line.find('(');
        // Without a parenthesis, open is npos and the whole line becomes the name.
        call.name = line.substr(0, open);
        // A line cut off before its closing parenthesis still counts as a call, only without
        // arguments. For "glFinish()" open is 8 and the size 10, so the substring has length 0.
        if (open != std::string::npos && line.size() >= open + 2 && line.back() == ')')
            call.args = SplitArgs(line.substr(open + 1, line.size() - open - 2));
        log.m_calls.push_back(std::move(call));
    }
    return log;
}

std::vector<std::string> FakeGlLog::Lines() const
{
    std::vector<std::string> out;
    for (const FakeGlCall& c : m_calls)
        out.push_back(c.line);
    return out;
}

std::vector<std::string> FakeGlLog::Names() const
{
    std::vector<std::string> out;
    for (const FakeGlCall& c : m_calls)
        out.push_back(c.name);
    return out;
}

size_t FakeGlLog::Count(const std::string& name) const
{
    size_t n = 0;
    for (const FakeGlCall& c : m_calls)
        n += c.name == name;
    return n;
}

const FakeGlCall* FakeGlLog::Find(const std::string& name, size_t nth) const
{
    // nth drops only on a name match, because && skips the decrement otherwise. The pointer refers
    // into m_calls, so the log must outlive it.
    for (const FakeGlCall& c : m_calls)
        if (c.name == name && nth-- == 0)
            return &c;
    return nullptr;
}

std::vector<FakeGlCall> FakeGlLog::All(const std::string& name) const
{
    std::vector<FakeGlCall> out;
    for (const FakeGlCall& c : m_calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

int FakeGlLog::IndexOf(const std::string& name, size_t from) const
{
    for (size_t i = from; i < m_calls.size(); ++i)
        if (m_calls[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool FakeGlLog::InOrder(const std::vector<std::string>& names) const
{
    // The search resumes one past each match, so a name listed twice needs two separate calls. An
    // empty list gives true.
    size_t from = 0;
    for (const std::string& n : names) {
        int i = IndexOf(n, from);
        if (i < 0)
            return false;
        from = static_cast<size_t>(i) + 1;
    }
    return true;
}

FakeGlScript& FakeGlScript::Set(const std::string& key, const std::string& text)
{
    // Lines are appended, never replaced, so setting a key twice leaves both lines in the script.
    m_text += key + " = " + text + "\n";
    return *this;
}

FakeGlScript& FakeGlScript::Set(const std::string& key, long long value) { return Set(key, std::to_string(value)); }

FakeGlScript& FakeGlScript::Set(const std::string& key, std::initializer_list<long long> sequence)
{
    std::string text;
    // Values are written in decimal: {0x3000, 0x3003} becomes "12288, 12291".
    for (long long v : sequence)
        text += (text.empty() ? "" : ", ") + std::to_string(v);
    return Set(key, text);
}

FakeGlScript& FakeGlScript::Comment(const std::string& text)
{
    m_text += "# " + text + "\n";
    return *this;
}

bool FakeGlScript::WriteFile(const std::string& path) const { return WriteFileText(path, m_text); }

EnvList FakeGlEnvironment(const std::string& logPath, const std::string& scriptPath, const std::string& libraryDir)
{
    EnvList env = {{"LD_LIBRARY_PATH", libraryDir}, {"GX_FAKEGL_LOG", logPath}};
    if (!scriptPath.empty())
        env.push_back({"GX_FAKEGL_SCRIPT", scriptPath});
    return env;
}

FakeGlLibs::FakeGlLibs(const std::string& dir)
{
    // A failed load leaves a null handle, which Loaded() reports. RTLD_LOCAL keeps the libraries'
    // symbols out of the global scope, so lookups go through each handle.
    m_egl = dlopen((dir + "/libEGL.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
    m_gles2 = dlopen((dir + "/libGLESv2.so.2").c_str(), RTLD_NOW | RTLD_LOCAL);
    m_gles1 = dlopen((dir + "/libGLESv1_CM.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Kept loaded: other tests of this process may still hold their entry points,
// and sanitizer reports stay symbolised.
FakeGlLibs::~FakeGlLibs() = default;

void FakeGlLibs::Reset()
{
    for (void* lib : {m_egl, m_gles2, m_gles1}) {
        if (!lib)
            continue;
        auto reset = Sym<void (*)()>(lib, "GxFakeReset");
        if (reset)
            reset();
    }
}

// The null check matters: glibc takes a null handle as RTLD_DEFAULT and would search the whole
// process instead.
void* FakeGlLibs::RawSym(void* lib, const char* name) { return lib ? dlsym(lib, name) : nullptr; }

std::string FakeGlPointer(const void* pointer)
{
    if (!pointer)
        return "NULL";
    char text[32];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}
