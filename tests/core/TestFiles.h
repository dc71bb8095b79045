#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// A private temp directory for the files one test writes; removed afterwards.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/gx-core-XXXXXX";
        const char* dir = mkdtemp(pattern);
        m_path = dir ? dir : "";
    }
    ~TempDir()
    {
        for (const std::string& f : m_files)
            unlink(f.c_str());
        rmdir(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::string path = Path(name);
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            if (!bytes.empty())
                fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }

    std::string Path(const std::string& name)
    {
        std::string path = m_path + "/" + name;
        m_files.push_back(path);
        return path;
    }

    static std::vector<unsigned char> ReadAll(const std::string& path)
    {
        std::vector<unsigned char> bytes;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f)
            return bytes;
        int c;
        while ((c = fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        fclose(f);
        return bytes;
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// Bytes 0..size-1 where byte i holds i * 7 + 3 (mod 256): any misplaced copy shows.
inline std::vector<unsigned char> Pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}
