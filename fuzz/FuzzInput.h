#pragma once
// What the fuzz targets share: each input as a trace file in memory, and a
// console kept quiet (the players' and the reader's lines are not what is
// being tested; GX_FUZZ_VERBOSE=1 keeps them, unbuffered, to follow a finding).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

class CFuzzInput
{
public:
    // False when the console cannot be quietened.
    bool Open()
    {
        m_file = memfd_create("trace", 0);
        m_path = "/proc/self/fd/" + std::to_string(m_file);
        const char* verbose = getenv("GX_FUZZ_VERBOSE");
        if (verbose && *verbose == '1') {
            setvbuf(stdout, nullptr, _IONBF, 0);
            return true;
        }
        if (!freopen("/dev/null", "w", stdout))
            return false;
        std::cerr.rdbuf(m_discard.rdbuf());
        return true;
    }
    // The input as the whole file; false when it cannot be written.
    bool Write(const uint8_t* data, size_t size)
    {
        m_discard.str("");
        return ftruncate(m_file, 0) == 0 && (!size || pwrite(m_file, data, size, 0) == static_cast<ssize_t>(size));
    }
    const char* Path() const { return m_path.c_str(); }

    // The read window for an input: a small one makes reads cross window
    // refills; either is small enough that poisoning it per pass under the
    // address sanitizer takes little of the time.
    static unsigned Window(const uint8_t* data, size_t size)
    {
        return size && (data[size - 1] & 1) ? 4096u : (1u << 20);
    }

private:
    int m_file = -1;
    std::string m_path;
    std::ostringstream m_discard;
};
