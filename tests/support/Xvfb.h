#pragma once
// A private X server for real-driver tests:
//   Xvfb -displayfd <fd> -screen 0 1024x768x24 -nolisten tcp -noreset
// The server picks a free display number itself, so tests run in parallel.
//
//   TEST(Egl, Window) {
//       GX_START_XVFB(xvfb);                       // skips when Xvfb is absent
//       ProcessOptions opt;
//       opt.env = {{"DISPLAY", xvfb->Display()}};
//       ...
//   }
//
//   class MyTest : public XvfbTest {};             // one server per test
//   TEST_F(MyTest, X) { XOpenDisplay(Display().c_str()); }
//
// A missing Xvfb binary skips the test; any other failure to start fails it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/types.h>

class XvfbServer;

struct XvfbStart {
    enum Status { kStarted, kNotInstalled, kFailed };
    Status status = kFailed;
    std::unique_ptr<XvfbServer> server;  // set when kStarted
    std::string error;                   // why, otherwise
};

class XvfbServer {
public:
    // Starts a server and waits (up to timeoutSeconds) until it accepts clients.
    static XvfbStart Start(double timeoutSeconds = 20);
    // One server for the whole test binary, started on first use and stopped
    // at exit; the result of the first attempt is kept.
    static const XvfbStart& Shared();

    ~XvfbServer();  // stops the server (SIGTERM, then SIGKILL)
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return m_display; }  // ":N"
    pid_t Pid() const { return m_pid; }

private:
    XvfbServer(pid_t pid, std::string display, std::string logPath);
    pid_t m_pid;
    std::string m_display;
    std::string m_logPath;
};

// Declares `std::unique_ptr<XvfbServer> var` holding a new server, or skips /
// fails the current test. Use in a test body or SetUp.
#define GX_START_XVFB(var)                                                  \
    std::unique_ptr<XvfbServer> var;                                        \
    do {                                                                    \
        XvfbStart gx_start_ = XvfbServer::Start();                          \
        if (gx_start_.status == XvfbStart::kNotInstalled)                   \
            GTEST_SKIP() << gx_start_.error;                                \
        ASSERT_EQ(gx_start_.status, XvfbStart::kStarted) << gx_start_.error; \
        var = std::move(gx_start_.server);                                  \
    } while (0)

// Fixture with one server per test.
class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override;
    const std::string& Display() const { return m_xvfb->Display(); }
    std::unique_ptr<XvfbServer> m_xvfb;
};
