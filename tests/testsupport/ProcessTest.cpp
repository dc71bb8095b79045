/*
 * Runs real child processes through RunProcess and checks the ProcessResult that comes back.
 * ProcessOptions carries environment changes and a time limit in; captured output, exit status,
 * signal, timeout and start failure come out in separate fields, so the cases provoke these
 * outcomes one after another.
 */
#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

TEST(RunProcess, CapturesStreamsStatusAndEnvironment)
{
    setenv("GX_TEST_INHERITED", "kept", 1);
    setenv("GX_TEST_OVERRIDDEN", "old", 1);
    setenv("GX_TEST_REMOVED", "gone", 1);
    ProcessOptions opt;
    opt.env = {{"GX_TEST_OVERRIDDEN", "new"}, {"GX_TEST_ADDED", "a b"}};
    opt.unset = {"GX_TEST_REMOVED"};
    // The shell's -unset default applies only when the variable is absent; a variable left behind
    // with an empty value would print nothing and fail the match.
    ProcessResult r = RunProcess(
        "sh",
        {"-c", "echo out:$GX_TEST_INHERITED:$GX_TEST_OVERRIDDEN:$GX_TEST_ADDED:${GX_TEST_REMOVED-unset}; "
               "echo err >&2; echo \"$LSAN_OPTIONS\"; exit 3"},
        opt);
    ASSERT_TRUE(r.started) << r.Describe();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "out:kept:new:a b:unset");
    EXPECT_NE(r.out.find("suppressions=" GX_LSAN_SUPPRESSIONS), std::string::npos) << r.out;
}

TEST(RunProcess, SignalsTimeoutsAndMissingExecutables)
{
    // $$ is the shell's own pid, so the direct child dies by the signal instead of exiting with a
    // code.
    ProcessResult killed = RunProcess("sh", {"-c", "kill -SEGV $$"});
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGSEGV);

    ProcessOptions opt;
    opt.timeoutSeconds = 0.3;
    // The grandchild holds the pipes too; the whole group is killed.
    ProcessResult slow = RunProcess("sh", {"-c", "sleep 30 & sleep 30"}, opt);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.Succeeded());

    ProcessResult missing = RunProcess("/nonexistent/gx-no-such-program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());

    // Large output on both streams is read without blocking the child.
    ProcessResult big = RunProcess("sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"});
    EXPECT_TRUE(big.Succeeded()) << big.error;
    EXPECT_EQ(big.out.size(), 300000u);
    EXPECT_EQ(big.err.size(), 200000u);
}
