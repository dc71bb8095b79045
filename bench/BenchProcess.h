#pragma once
// Runs a benchmark's child program: its time from start to exit and its peak
// resident memory. Started with posix_spawn, so the child's peak does not
// count a copy of the benchmark.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/Process.h"

namespace bench {

struct Run
{
    double seconds = 0;
    double peakMiB = 0;
    int status = -1;
};

// Runs a program with stdout to `out` (or /dev/null) and stderr to /dev/null;
// its time from start to exit and its peak resident memory.
inline Run Measure(const std::string& exe, const std::vector<std::string>& args, const EnvList& env,
            const std::string& out = "/dev/null")
{
    std::vector<std::string> envStrings = ChildEnvironment(env);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = args;
    argStrings.insert(argStrings.begin(), exe);
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // The previous run's output goes before the clock starts: truncating a
    // large log would count as the child's time.
    if (out != "/dev/null")
        unlink(out.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace bench
