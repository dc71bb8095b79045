#include "core/LogLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lines written through stdout, buffered in `mode` with 256 bytes, into a
// file: what the file holds once stdout is flushed. The buffer stays
// stdout's afterwards, so it outlives the test.
template <typename Body>
std::string ThroughStdout(int mode, Body body)
{
    static char buffer[256];
    fflush(stdout);
    char path[] = "/tmp/loglineXXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    setvbuf(stdout, buffer, mode, sizeof buffer);
    body();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    if (FILE* f = fopen(path, "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        fclose(f);
    }
    close(fd);
    unlink(path);
    return text;
}

void WriteLine(std::vector<char>& kept, size_t expected, const std::string& text)
{
    CLineWriter line(kept, expected);
    line.Add(text.data(), text.size());
    line.Write();
}

// A line is built in stdout's buffer when it has room, in the kept buffer
// when not, and moves there when it outgrows the room it began in: the text
// comes out whole and in order whichever way it went. A line-buffered stdout
// (a terminal) has no room to build in.
TEST(LogLine, LinesComeOutWholeWhereverTheyAreBuilt)
{
    const std::string shortLine(40, 'a');
    const std::string longLine = std::string(300, 'b') + "\n";
    std::string expected = "start\n" + shortLine + longLine + shortLine;
    for (int i = 0; i < 20; ++i)
        expected += std::to_string(i) + ";";
    for (int mode : {_IOFBF, _IOLBF}) {
        std::vector<char> kept(16);
        const std::string out = ThroughStdout(mode, [&] {
            fputs("start\n", stdout);       // stdout's buffer is in use
            WriteLine(kept, 64, shortLine);  // built in place
            WriteLine(kept, 64, longLine);   // begun in place, outgrows it
            WriteLine(kept, 512, shortLine); // more than the buffer holds
            for (int i = 0; i < 20; ++i)     // the buffer fills and drains
                WriteLine(kept, 32, std::to_string(i) + ";");
        });
        EXPECT_EQ(expected, out) << (mode == _IOFBF ? "fully buffered" : "line-buffered");
    }
}

} // namespace
