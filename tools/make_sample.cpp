// Writes the bundled sample gl.dat to the path given on the command line.
#include <cstdio>
#include <string>

#include "tools/SampleMotion.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n  writes the sample simulation data (gl.dat)\n",
                     argv[0]);
        return 2;
    }
    // The whole text is ready before the output is opened, so a failed solve leaves a file already
    // at that path untouched.
    const std::string text = sample::SampleText();
    if (text.empty()) {
        std::fprintf(stderr, "%s: a finger cannot reach the object in the sample motion\n",
                     argv[0]);
        return 1;
    }
    // Binary mode keeps each line end a single newline byte on every platform.
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Closing flushes what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
