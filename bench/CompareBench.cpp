// Two recordings side by side against one at half the picture size: frames a second of each,
// drawn headless by the view's renderer with the software rasteriser on the same number of
// threads, repetitions interleaved so both meet the same machine.
//   tactilo_compare_bench [--size WxH] [--seconds S] [--reps N] [--threads N]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/HeadlessGL.h"
#include "playback/Run.h"
#include "view/CompareRenderer.h"
#include "view/FrameRenderer.h"

namespace {

struct Options {
    int width = 1024, height = 697;
    double seconds = 1.0;
    int reps = 9;
    int threads = 4;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height);
        else if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--threads"))
            o.threads = std::atoi(argv[i + 1]);
    }
    return o;
}

// Plays on for `seconds`: each frame the next record of each run, drawn and finished as a
// swap would. Frames a second.
double Play(std::vector<Run*>& runs, long long& next, double seconds, int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    long long frames = 0;
    std::vector<SimFrame> records(runs.size());
    std::vector<const SimFrame*> pointers;
    for (SimFrame& r : records) pointers.push_back(&r);
    double elapsed = 0;
    while (elapsed < seconds) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const long long k = 1 + (next % runs[i]->Count());
            records[i] = runs[i]->Record(k).value_or(SimFrame{});
        }
        ++next;
        if (runs.size() == 1) {
            // A view of its own at this size: nothing beyond it is cleared.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, width, height);
            DrawFramePicture(records[0], kInitialCamera, width, height);
            glDisable(GL_SCISSOR_TEST);
        } else {
            DrawRunsPicture(pointers, RunsLayout::kSide, kInitialCamera, width, height);
        }
        glFinish();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / elapsed;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    setenv("LP_NUM_THREADS", std::to_string(o.threads).c_str(), 1);
    std::string why;
    const std::unique_ptr<HeadlessGL> gl = HeadlessGL::Open(o.width, o.height, &why);
    if (!gl) {
        std::fprintf(stderr, "no OpenGL: %s\n", why.c_str());
        return 1;
    }
    PrepareFrameContext();
    Run first(TACTILO_SAMPLE_DATA), second(TACTILO_SAMPLE_DATA);
    if (first.Count() == 0) {
        std::fprintf(stderr, "%s\n", first.Problem().c_str());
        return 1;
    }
    std::vector<Run*> one = {&first}, two = {&first, &second};
    long long nextOne = 0, nextTwo = 0;
    Play(one, nextOne, 0.3, o.width / 2, o.height);  // warm-up
    Play(two, nextTwo, 0.3, o.width, o.height);
    std::vector<double> alone, whole, sideBySide, ratios, wholeRatios;
    for (int r = 0; r < o.reps; ++r) {
        alone.push_back(Play(one, nextOne, o.seconds, o.width / 2, o.height));
        sideBySide.push_back(Play(two, nextTwo, o.seconds, o.width, o.height));
        whole.push_back(Play(one, nextOne, o.seconds, o.width, o.height));
        ratios.push_back(sideBySide.back() / alone.back());
        wholeRatios.push_back(sideBySide.back() / whole.back());
    }
    std::printf("LP_NUM_THREADS %d, %d repetitions of %.1f s, interleaved\n", o.threads, o.reps,
                o.seconds);
    std::printf("one recording at %dx%d:      %.1f frames/s (median; %.1f to %.1f)\n", o.width / 2,
                o.height, Median(alone), *std::min_element(alone.begin(), alone.end()),
                *std::max_element(alone.begin(), alone.end()));
    std::printf("two side by side at %dx%d:  %.1f frames/s (median; %.1f to %.1f)\n", o.width,
                o.height, Median(sideBySide),
                *std::min_element(sideBySide.begin(), sideBySide.end()),
                *std::max_element(sideBySide.begin(), sideBySide.end()));
    std::printf("one recording at %dx%d:     %.1f frames/s (median; %.1f to %.1f)\n", o.width,
                o.height, Median(whole), *std::min_element(whole.begin(), whole.end()),
                *std::max_element(whole.begin(), whole.end()));
    std::printf(
        "ratio side by side / one at half size: %.3f (median of the repetitions' ratios; "
        "wanted at least 0.9)\n",
        Median(ratios));
    std::printf("ratio side by side / one in the same picture: %.3f\n", Median(wholeRatios));
    return 0;
}
