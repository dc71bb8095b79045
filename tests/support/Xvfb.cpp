/*
 * Runs an Xvfb child process and ties its lifetime to an object. Start creates a temporary log,
 * forks, and reads the display number the server reports over a pipe. On success the pid, display
 * name and log path pass to an XvfbServer, whose destructor ends the child and deletes the log.
 * Every failure comes back as a status with an error text, which XvfbTest::SetUp turns into a
 * skipped or failed test.
 */
#include "support/Xvfb.h"

#include "support/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Seconds on the steady clock, so deadlines are not moved by changes to the wall clock.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the child for up to `seconds`; true when it was reaped.
bool WaitFor(pid_t pid, double seconds)
{
    double end = Now() + seconds;
    do {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as gone.
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        usleep(10000);
    } while (Now() < end);
    return false;
}

}  // namespace

XvfbServer::XvfbServer(pid_t pid, std::string display, std::string logPath)
    : m_pid(pid), m_display(std::move(display)), m_logPath(std::move(logPath))
{
}

XvfbServer::~XvfbServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting also reaps the child, so no zombie stays behind in the test process.
        if (!WaitFor(m_pid, 5)) {
            kill(m_pid, SIGKILL);
            WaitFor(m_pid, 5);
        }
    }
    if (!m_logPath.empty())
        unlink(m_logPath.c_str());
}

XvfbStart XvfbServer::Start(double timeoutSeconds)
{
    XvfbStart result;
    std::string exe = FindExecutable("Xvfb");
    if (exe.empty()) {
        result.status = XvfbStart::kNotInstalled;
        result.error = "Xvfb is not installed (apt-get install xvfb)";
        return result;
    }

    const char* tmp = getenv("TMPDIR");
    std::string logTemplate = std::string(tmp && *tmp ? tmp : "/tmp") + "/gx-xvfb-XXXXXX";
    // mkostemp replaces the six X characters in place, so it needs a writable, NUL-terminated
    // buffer. From then on logPath holds the real file name.
    std::vector<char> logPath(logTemplate.begin(), logTemplate.end());
    logPath.push_back('\0');
    int logFd = mkostemp(logPath.data(), O_CLOEXEC);
    if (logFd < 0) {
        result.error = std::string("cannot create the Xvfb log: ") + strerror(errno);
        return result;
    }
    int fds[2];
    // Both ends start as close-on-exec, so unrelated children do not inherit the write end and
    // hold it open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        close(logFd);
        unlink(logPath.data());
        result.error = "pipe failed";
        return result;
    }
    std::string fdText = std::to_string(fds[1]);
    // -noreset: by default the server resets when its last client leaves, and
    // a client that connects during the reset is dropped; runs of a test
    // connect one after another.
    std::vector<std::string> args = {exe,  "-displayfd", fdText, "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset"};
    // These pointers refer to the strings inside args, so args must stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent is still alive.
    pid_t parent = getpid();

    pid_t pid = fork();
    if (pid == 0) {
        // Dies with the test process, so an aborted test leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; the child has
        // then been reparented and leaves by itself.
        if (getppid() != parent)
            _exit(1);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        // Server output goes to the log, which Start quotes when startup fails. The dup2 copies
        // are not close-on-exec, so they survive execv.
        dup2(logFd, 1);
        dup2(logFd, 2);
        fcntl(fds[1], F_SETFD, 0);  // the one descriptor Xvfb must inherit
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and closes the pipe, which the parent sees as end of file.
        _exit(127);
    }
    // The parent has to drop its own write end, or the read below would never see end of file when
    // Xvfb dies and the loop would run to the deadline.
    close(fds[1]);
    close(logFd);
    if (pid < 0) {
        close(fds[0]);
        unlink(logPath.data());
        result.error = std::string("fork failed: ") + strerror(errno);
        return result;
    }

    // Xvfb writes "N\n" to the descriptor once it accepts connections.
    std::string number;
    bool done = false;
    double deadline = Now() + timeoutSeconds;
    while (!done && Now() < deadline) {
        struct pollfd p = {fds[0], POLLIN, 0};
        // Polling in slices of 100 ms lets the loop recheck the deadline while the server is
        // silent.
        int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n')
                done = true;
            else
                number += c;
        } else if (n == 0 || errno != EINTR) {
            break;  // Xvfb closed it: it failed to start
        }
    }
    close(fds[0]);

    // The newline is required, so a number cut off by an early exit is not taken for a display.
    // "12\n" gives "12" and later the display ":12".
    bool valid = done && !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    if (!valid) {
        kill(pid, SIGKILL);
        WaitFor(pid, 5);
        // The log must be read before it is unlinked.
        result.error = "Xvfb did not start: " + ReadFileText(logPath.data());
        unlink(logPath.data());
        return result;
    }
    result.status = XvfbStart::kStarted;
    // The new object takes over the child and the log file; from here its destructor cleans up
    // both.
    result.server.reset(new XvfbServer(pid, ":" + number, logPath.data()));
    return result;
}

const XvfbStart& XvfbServer::Shared()
{
    static XvfbStart shared = Start();
    return shared;
}

void XvfbTest::SetUp()
{
    XvfbStart start = XvfbServer::Start();
    // Both macros return from SetUp, so the move below runs only for a started server, and
    // googletest does not run the test body after a skip or fatal failure here.
    if (start.status == XvfbStart::kNotInstalled)
        GTEST_SKIP() << start.error;
    ASSERT_EQ(start.status, XvfbStart::kStarted) << start.error;
    m_xvfb = std::move(start.server);
}
