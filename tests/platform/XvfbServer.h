#pragma once

// One Xvfb per test process, started with -displayfd on first use and stopped
// at exit. The X connection of the player is process-wide, so every test of
// the process must talk to the same server.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class CXvfbServer
{
public:
    static bool Installed() { return access("/usr/bin/Xvfb", X_OK) == 0; }

    // DISPLAY of the running server; "" when it could not be started.
    static const std::string& Display()
    {
        static CXvfbServer server;
        return server.m_display;
    }

private:
    CXvfbServer()
    {
        if (!Installed())
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                  "tcp", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        for (;;) {
            pollfd p = {fds[0], POLLIN, 0};
            char c;
            if (poll(&p, 1, 10000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            m_display = ":" + number;
            setenv("DISPLAY", m_display.c_str(), 1);
        }
    }
    ~CXvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t m_pid = -1;
    std::string m_display;
};

#define GX_REQUIRE_XVFB()                                            \
    do {                                                             \
        if (!CXvfbServer::Installed())                               \
            GTEST_SKIP() << "Xvfb is not installed";                 \
        ASSERT_FALSE(CXvfbServer::Display().empty()) << "Xvfb did not start"; \
    } while (0)
