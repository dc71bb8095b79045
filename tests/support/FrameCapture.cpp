/*
 * Finds captured frame files in a directory, decodes them from PAM into RGBA bytes and answers
 * questions about their pixels. LoadCapturedFrames takes the sorted paths from ListCapturedFrames
 * and passes each to LoadCapturedFrame, which checks the header and data size before it fills a
 * frame. The pixel queries rely on those checks: rgba must hold exactly width * height * 4 bytes.
 */
#include "support/FrameCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sstream>

Rgba CapturedFrame::Pixel(int x, int y) const
{
    // Coordinates outside the frame give transparent black, which a test cannot tell from a real
    // pixel of that value.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return Rgba{0, 0, 0, 0};
    // Rows are packed without padding: in a frame 64 wide, pixel (2, 1) starts at byte (64 + 2) *
    // 4 = 264.
    const u8* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

bool CapturedFrame::IsUniform(const Rgba& color, int tolerance) const
{
    // A frame without pixels matches no colour, so a default-constructed frame cannot pass as
    // uniform.
    if (rgba.empty())
        return false;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (std::abs(static_cast<int>(rgba[i]) - static_cast<int>(color[i % 4])) > tolerance)
            return false;
    return true;
}

std::vector<std::string> ListCapturedFrames(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // Prefix and suffix take 10 characters, so a longer name has something between them.
            if (n.size() > 10 && n.compare(0, 6, "frame_") == 0 && n.compare(n.size() - 4, 4, ".pam") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    // Numbers are zero-padded to 4 digits; wider ones sort by length first.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (std::string& n : names)
        n = dir + "/" + n;
    return names;
}

bool LoadCapturedFrame(const std::string& path, CapturedFrame& frame, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    // An unreadable file comes back as empty text and fails the signature check below.
    std::string data = ReadFileText(path);
    size_t end = data.find("ENDHDR\n");
    if (data.compare(0, 3, "P7\n") != 0 || end == std::string::npos)
        return fail("not a PAM file");
    std::istringstream header(data.substr(3, end - 3));
    std::string key;
    int width = 0, height = 0, depth = 0, maxval = 0;
    while (header >> key) {
        if (key == "WIDTH")
            header >> width;
        else if (key == "HEIGHT")
            header >> height;
        else if (key == "DEPTH")
            header >> depth;
        else if (key == "MAXVAL")
            header >> maxval;
        else
            header >> key;  // TUPLTYPE's value
    }
    if (width <= 0 || height <= 0 || depth != 4 || maxval != 255)
        return fail("unexpected PAM header");
    size_t bytes = static_cast<size_t>(width) * height * 4;
    size_t start = end + 7;
    // The subtraction cannot wrap, since the 7 bytes of the end marker were found in data. A 2x1
    // frame needs exactly 8 bytes here.
    if (data.size() - start != bytes)
        return fail("pixel data has the wrong size");
    // The frame is written only after every check, so a failed load leaves the caller's object as
    // it was.
    frame.path = path;
    frame.width = width;
    frame.height = height;
    frame.rgba.assign(data.begin() + start, data.end());
    return true;
}

std::vector<CapturedFrame> LoadCapturedFrames(const std::string& dir)
{
    std::vector<CapturedFrame> frames;
    for (const std::string& p : ListCapturedFrames(dir)) {
        CapturedFrame f;
        // Skipped files close the gap, so an index here need not match the number in the file
        // name.
        if (LoadCapturedFrame(p, f))
            frames.push_back(std::move(f));
    }
    return frames;
}

EnvList CaptureEnvironment(const std::string& outDir)
{
    // On the real driver LeakSanitizer's tracer now and then crashes while it
    // stops the driver's threads at exit, failing a run that did nothing
    // wrong. Leak checking stays on in the runs on the fake driver, which play
    // the same code; memory errors are caught here as everywhere.
    return {{"LD_LIBRARY_PATH", GX_CAPTURE_DIR}, {"GX_CAPTURE_OUT", outDir}, {"LSAN_OPTIONS", "detect_leaks=0"}};
}
