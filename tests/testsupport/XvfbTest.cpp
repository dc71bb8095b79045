#include "support/Xvfb.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

TEST(Xvfb, GivesADisplayThatClientsOpen)
{
    GX_START_XVFB(first);
    GX_START_XVFB(second);
    EXPECT_NE(first->Display(), second->Display());
    ASSERT_EQ(first->Display()[0], ':');
    Display* d = XOpenDisplay(first->Display().c_str());
    ASSERT_NE(d, nullptr) << first->Display();
    EXPECT_EQ(DefaultDepth(d, DefaultScreen(d)), 24);
    EXPECT_EQ(DisplayWidth(d, DefaultScreen(d)), 1024);
    XCloseDisplay(d);

    // Stopping the server reaps it. (Its display number may be taken at once
    // by a server of a test running in parallel, so the number proves nothing.)
    pid_t pid = second->Pid();
    second.reset();
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Xvfb, MissingBinaryIsReportedAsNotInstalled)
{
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent-gx-dir", 1);
    XvfbStart start = XvfbServer::Start();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(start.status, XvfbStart::kNotInstalled);
    EXPECT_EQ(start.server, nullptr);
}
