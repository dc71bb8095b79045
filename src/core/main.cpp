#include <cstdio>

int main(int argc, char** argv)
{
    printf("GANDOLEX(M) %s\n", "Running GandolexPlayback....");
    if (argc < 2) {
        printf("Usage: %s <tracefile> [--args]\n\n", argv[0]);
        return 0;
    }
    return 0;
}
