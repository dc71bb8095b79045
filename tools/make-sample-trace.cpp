// Writes the bundled sample trace: make-sample-trace [path], by default
// examples/sample.trace under the current directory.
#include <cstdio>

#include "gles2/SampleScene.h"

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "examples/sample.trace";
    if (!sample::Scene().WriteFile(path)) {
        std::fprintf(stderr, "make-sample-trace: cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %d frames\n", path, sample::kFrames);
    return 0;
}
