#pragma once

#include <cstddef>
#include <string>

// One input of the gl.dat fuzz: the bytes become gl.dat in the current directory and go through
// the record reader, the scene (drawn into the recording gl stand-in) and the panel texts, one
// record at a time as playback takes them.
namespace reliability {

// Reads stop when a read no longer moves the stream (the end of the file, or a character no
// number can begin with, which every later read stops at too), or after this many.
inline constexpr int kMaxReadsPerInput = 1024;

struct SimInputResult {
    int reads = 0;
    std::string failure;  // empty when every check held
};

SimInputResult CheckSimInput(const unsigned char* data, std::size_t size);

}  // namespace reliability
