#pragma once

#include <cstdlib>

#include "support/Xvfb.h"

// The player's X connection is process-wide and follows DISPLAY, so every
// real-window test of a binary uses the one shared server. Skips when Xvfb is
// not installed; fails when it is but does not start.
#define GX_USE_SHARED_XVFB()                                                    \
    do {                                                                        \
        const XvfbStart& gx_shared_ = XvfbServer::Shared();                     \
        if (gx_shared_.status == XvfbStart::kNotInstalled)                      \
            GTEST_SKIP() << gx_shared_.error;                                   \
        ASSERT_EQ(gx_shared_.status, XvfbStart::kStarted) << gx_shared_.error;  \
        setenv("DISPLAY", gx_shared_.server->Display().c_str(), 1);             \
    } while (0)
