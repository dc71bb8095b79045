/*
 * Tests the configuration file in both directions: WriteConfig's exact text, and what ReadConfig
 * makes of well-formed, malformed and missing files. Results land partly in a CHostConfig and
 * partly in globals, so a Settings snapshot gathers both for one comparison. Most reading tests
 * follow one path: reset with SetUp, take a snapshot, apply the expected change to it, read the
 * text from a temporary file and compare. Console output is captured and checked too, since
 * warnings are part of the behaviour.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "core/ConfigFile.h"
#include "core/HostConfig.h"
#include "support/Process.h"

namespace {

// Everything a configuration file can change.
struct Settings
{
    // The paths are held as separate strings, so a snapshot stays as it was when SetUp or a later
    // read changes the live settings.
    std::string egl, es1, es2, es3, trace;
    int recordData, saveFrameBuffer;
    u32 startFrame, endFrame;
};

// A field added to Settings must be added here as well, or a difference in it would pass
// unnoticed.
bool operator==(const Settings& a, const Settings& b)
{
    return a.egl == b.egl && a.es1 == b.es1 && a.es2 == b.es2 && a.es3 == b.es3 && a.trace == b.trace &&
           a.recordData == b.recordData && a.saveFrameBuffer == b.saveFrameBuffer &&
           a.startFrame == b.startFrame && a.endFrame == b.endFrame;
}

// GoogleTest prints both sides of a failed comparison with this. It has to stand in the namespace
// of Settings to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Settings& s)
{
    return os << "egl '" << s.egl << "' es1 '" << s.es1 << "' es2 '" << s.es2 << "' es3 '" << s.es3
              << "' trace '" << s.trace << "' recordData " << s.recordData << " save " << s.saveFrameBuffer
              << " frames " << s.startFrame << "-" << s.endFrame;
}

// The record-side values start from their initial values in every test.
class ConfigFileTest : public ::testing::Test
{
protected:
    // Also called by the tests themselves, between the cases of a table and before reading back a
    // written file, so that no value left by an earlier read can satisfy a later check.
    void SetUp() override
    {
        m_config.m_eglPath = "egl.so";
        m_config.m_es1Path = "es1.so";
        m_config.m_es2Path = "es2.so";
        m_config.m_es3Path = "";
        g_traceFileName = "trace.dulm";
        g_recordData = 0;
        g_saveFrameBuffer = 0;
        g_startFrame = 0;
        g_endFrame = 0;
        g_configRead = 0;
    }

    Settings Current() const
    {
        return {m_config.m_eglPath.c_str(), m_config.m_es1Path.c_str(), m_config.m_es2Path.c_str(),
                m_config.m_es3Path.c_str(), g_traceFileName.c_str(), g_recordData, g_saveFrameBuffer,
                g_startFrame, g_endFrame};
    }

    // Reads the text as a configuration file; returns what was printed.
    std::string Read(const std::string& text)
    {
        // Each call reuses the same file name, so the text of the previous case is replaced.
        const std::string path = m_dir.File("gandolex.cfg");
        EXPECT_TRUE(WriteFileText(path, text));
        // Capture starts after the file is written and ends right after the read, so the returned
        // text holds just the reader's messages.
        testing::internal::CaptureStdout();
        ReadConfig(&m_config, path.c_str());
        return testing::internal::GetCapturedStdout();
    }

    CHostConfig m_config;
    TempDir m_dir;
};

TEST_F(ConfigFileTest, WrittenFileReadsBackWithRecordingSwitchedOn)
{
    m_config.m_eglPath = "/opt/gpu/lib/libEGL.so";
    m_config.m_es1Path = "/opt/gpu/lib/libGLES_CM.so";
    m_config.m_es2Path = "/opt/gpu lib/libGLESv2.so";
    g_traceFileName = "/data/traces/run 1.dulm";
    // Frames of 9 make it visible that the writer does not take them from the globals: the file is
    // expected to hold 0 and 1.
    g_startFrame = 9;
    g_endFrame = 9;
    const std::string path = m_dir.File("gandolex.cfg");

    testing::internal::CaptureStdout();
    ASSERT_TRUE(WriteConfig(&m_config, path.c_str()));
    EXPECT_EQ("GANDOLEX(M) Writing to File \n\n"
              "GANDOLEX(M) Writing to file complete, please check host library paths.\n\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ("[host]\n"
              "EglLibraryPath = /opt/gpu/lib/libEGL.so\n"
              "Es1LibraryPath = /opt/gpu/lib/libGLES_CM.so\n"
              "Es2LibraryPath = /opt/gpu lib/libGLESv2.so\n"
              "\n"
              "[record]\n"
              "TraceFile = /data/traces/run 1.dulm\n"
              "RecordData = 0\n"
              "StartFrame = 0\n"
              "EndFrame = 1\n"
              "\n",
              ReadFileText(path));

    const Settings written = Current();
    // Puts the initial paths back, so the values compared below can only have come from the file.
    SetUp();
    testing::internal::CaptureStdout();
    ReadConfig(&m_config, path.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_configRead, 1);
    // The es3 path stays empty because the written file has no line for it. Recording reads as 1
    // although the file says RecordData = 0, and the frames are the file's 0 and 1, not the 9 set
    // before.
    EXPECT_EQ(Current(), (Settings{written.egl, written.es1, written.es2, "", written.trace, 1, 0, 0, 1}));

    char cwd[255];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The reader reports the file as the working directory, a slash and the path exactly as passed
    // in.
    EXPECT_EQ("GANDOLEX(M) The current working directory is " + std::string(cwd) + "\n"
              "GANDOLEX(M) Config file found: " + cwd + "/" + path + "\n\n"
              "GANDOLEX(M) NetworkControl(I): Disabled\n"
              "GANDOLEX(M) Config File HostEglLibPath: /opt/gpu/lib/libEGL.so\n"
              "GANDOLEX(M) Config File HostEs1LibPath: /opt/gpu/lib/libGLES_CM.so\n"
              "GANDOLEX(M) Config File HostEs2LibPath: /opt/gpu lib/libGLESv2.so\n"
              "GANDOLEX(M) Config File HostEs3LibPath: \n",
              out);
}

TEST_F(ConfigFileTest, SettingLines)
{
    // "TraceFile=" takes 10 characters, which leaves 489 for the value: the line is then exactly
    // 499 long, the longest one accepted.
    const std::string longValue(499 - std::string("TraceFile=").size(), 'x');
    struct Case
    {
        const char* what;
        std::string text;
        std::function<void(Settings&)> change;  // from the settings before reading
    };
    // Each change names just the settings its text should alter; the rest must keep their initial
    // values, so an empty change means the text is ignored without a warning. An ES3 path also
    // replaces the ES2 path from three characters on. EndFrame = -1 is stored unsigned and becomes
    // 0xFFFFFFFF, and 12abc stops at the first letter and gives 12.
    const Case cases[] = {
        {"blanks around key, '=' and value", "\t Es2LibraryPath   = \t /lib/es2.so  \n",
         [](Settings& s) { s.es2 = "/lib/es2.so"; }},
        {"CR LF line ends", "[host]\r\nEs1LibraryPath = /lib/es1.so\r\n",
         [](Settings& s) { s.es1 = "/lib/es1.so"; }},
        {"only the first '=' separates", "EglLibraryPath = /a=b/egl.so",
         [](Settings& s) { s.egl = "/a=b/egl.so"; }},
        {"ES3 path of two characters", "Es3LibraryPath = ab", [](Settings& s) { s.es3 = "ab"; }},
        {"ES3 path of three characters is the ES2 path too", "Es3LibraryPath = abc",
         [](Settings& s) { s.es3 = "abc"; s.es2 = "abc"; }},
        {"RecordData = 0 switches recording on", "RecordData = 0", [](Settings& s) { s.recordData = 1; }},
        {"SaveFrameBuffer 1", "SaveFrameBuffer = 1", [](Settings& s) { s.saveFrameBuffer = 1; }},
        {"SaveFrameBuffer yes", "SaveFrameBuffer = yes", [](Settings& s) { s.saveFrameBuffer = 1; }},
        {"SaveFrameBuffer empty", "SaveFrameBuffer =", [](Settings& s) { s.saveFrameBuffer = 1; }},
        {"SaveFrameBuffer 0 after 1", "SaveFrameBuffer = 1\nSaveFrameBuffer = 0",
         [](Settings& s) { s.saveFrameBuffer = 0; }},
        {"the last occurrence wins", "StartFrame = 4\nEndFrame = 8\nStartFrame = 5",
         [](Settings& s) { s.startFrame = 5; s.endFrame = 8; }},
        {"frames read as atoi", "StartFrame = 12abc\nEndFrame = -1",
         [](Settings& s) { s.startFrame = 12; s.endFrame = 0xFFFFFFFFu; }},
        {"comments", "#EglLibraryPath = x\n'EglLibraryPath = x\n\n   \n", [](Settings&) {}},
        {"keys compare case-sensitively", "egllibrarypath = x\nEGLLIBRARYPATH = x", [](Settings&) {}},
        {"a tab ends a key", "EglLibraryPath\t= x", [](Settings&) {}},
        {"any section holds any key", "[elsewhere]\nTraceFile = t.dulm\n[record]\nEglLibraryPath = e.so",
         [](Settings& s) { s.trace = "t.dulm"; s.egl = "e.so"; }},
        {"a value of blanks becomes empty", "TraceFile =    ", [](Settings& s) { s.trace = ""; }},
        {"last line without a line feed", "StartFrame = 3\nEndFrame = 6", [](Settings& s) {
             s.startFrame = 3;
             s.endFrame = 6;
         }},
        {"a line of 499 characters", "TraceFile=" + longValue + "\n", [&](Settings& s) { s.trace = longValue; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values are built from the freshly reset settings, so this has to come
        // before the snapshot.
        SetUp();
        Settings expected = Current();
        c.change(expected);
        const std::string out = Read(c.text);
        EXPECT_EQ(Current(), expected);
        // A line that is merely ignored, such as a comment or an unknown key, must not be reported
        // as malformed.
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }
}

// A line the reader cannot use is reported and passed over; the lines around it still count.
TEST_F(ConfigFileTest, MalformedLinesAreReportedAndSkipped)
{
    const std::string longLine = "TraceFile = /" + std::string(600, 'x') + "/t.dulm";
    struct Case
    {
        const char* what;
        std::string line;
        const char* warning;
    };
    // The 490 characters after the 10 of "TraceFile=" make a line of 500, one more than is
    // accepted. The text with a zero byte needs its length of 15 given, because a std::string
    // built from the literal alone would end at that byte.
    const Case cases[] = {
        {"a line over 499 characters", longLine,
         "GANDOLEX(W) WARNING: Config file line 2 ignored: longer than 499 characters\n"},
        {"a line of 500 characters", "TraceFile=" + std::string(490, 'x'),
         "GANDOLEX(W) WARNING: Config file line 2 ignored: longer than 499 characters\n"},
        {"no '='", "EglLibraryPath /lib/egl.so",
         "GANDOLEX(W) WARNING: Config file line 2 ignored: neither a comment, a section header nor a setting\n"},
        {"a header without ']'", "[record",
         "GANDOLEX(W) WARNING: Config file line 2 ignored: a section header without ']'\n"},
        {"a zero byte", std::string("TraceFile = a\0b", 15),
         "GANDOLEX(W) WARNING: Config file line 2 ignored: holds a zero byte\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Settings expected = Current();
        expected.startFrame = 2;
        expected.endFrame = 7;
        const std::string out = Read("StartFrame = 2\n" + c.line + "\nEndFrame = 7\n");
        EXPECT_EQ(Current(), expected);
        EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    }
}

TEST(ConfigFileDeathTest, MissingFileEndsTheProcess)
{
    // In this style the child process starts the test program anew and runs just this test,
    // instead of continuing from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again from the start, so the name is fixed.
    const std::string path = "gx-no-such-config.cfg";
    // The exit is expected because the file is absent, so a file of this name in the working
    // directory would make the test meaningless.
    ASSERT_NE(access(path.c_str(), F_OK), 0);
    // The messages go to standard output; the death test watches standard error.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            CHostConfig config;
            ReadConfig(&config, path.c_str());
        },
        ::testing::ExitedWithCode(255),
        "GANDOLEX\\(W\\) WARNING: Config file not found: [^\n]*/" + path +
            "\n\n"
            "GANDOLEX\\(W\\) WARNING: Recording Aborted\\.Exit\n");
}

// Covers two points of failure: the file cannot be opened, and the file opens but its contents
// cannot be stored.
TEST(ConfigFileWriteTest, FailedWritesReturnFalse)
{
    CHostConfig config;
    TempDir dir;
    testing::internal::CaptureStdout();
    // The parent directory does not exist, so opening fails. The opening message has been printed
    // by then, and the completion message must not follow.
    EXPECT_FALSE(WriteConfig(&config, dir.File("missing-dir/gandolex.cfg").c_str()));
    EXPECT_EQ("GANDOLEX(M) Writing to File \n\n", testing::internal::GetCapturedStdout());

    // Opens, but every write fails once flushed.
    testing::internal::CaptureStdout();
    // Output to this device is buffered without error until the flush, so the writer has to check
    // the stream after flushing or closing to notice the failure.
    EXPECT_FALSE(WriteConfig(&config, "/dev/full"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GANDOLEX(W) ERROR: Writing to file failed: /dev/full"), std::string::npos) << out;
    // Success must not be announced before the result of the flush is known.
    EXPECT_EQ(out.find("complete"), std::string::npos) << out;
}

}  // namespace
