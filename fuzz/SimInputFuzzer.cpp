// libFuzzer entry point: arbitrary bytes as gl.dat through the record reader, the scene (drawn
// into the recording gl stand-in) and the panel texts. A failed check aborts, so libFuzzer keeps
// the input. Run it from the build tree, for instance:
//   tactilo_sim_input_fuzzer -max_len=65536 new-inputs/ ../tests/reliability/corpus/
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "SimInputCheck.h"

namespace {
// gl.dat is read from the current directory: each input is written into a scratch directory of
// its own, and the directory libFuzzer was started in (its corpus paths may be relative) is
// restored after every input.
int g_scratch = -1;
int g_home = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/tactilo-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    g_home = ::open(".", O_RDONLY | O_DIRECTORY);
    g_scratch = dir ? ::open(dir, O_RDONLY | O_DIRECTORY) : -1;
    if (g_home < 0 || g_scratch < 0) {
        std::fprintf(stderr, "tactilo fuzzer: cannot make a scratch directory\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::fchdir(g_scratch) != 0) std::abort();
    const reliability::SimInputResult result = reliability::CheckSimInput(data, size);
    if (::fchdir(g_home) != 0) std::abort();
    if (!result.failure.empty()) {
        std::fprintf(stderr, "tactilo fuzzer: %s\n", result.failure.c_str());
        std::abort();
    }
    return 0;
}
