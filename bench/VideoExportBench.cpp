// Video export against its two limits, side by side in one run, with no display:
//   - drawing alone: the same records drawn and read back into memory, nothing written;
//   - encoding alone: ffmpeg with the export's own arguments, fed the same pictures from memory
//     as fast as it takes them;
//   - the export itself, with the frames handed to a writer thread (the default) and written
//     from the drawing thread (one buffer), for comparison.
// Rounds interleave the four so a change in the machine's load touches all alike; the medians
// are compared. The export should reach 0.9 of the slower limit.
//
//   tactilo_video_export_bench [--size WxH] [--frames N] [--rounds R]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Median.h"
#include "export/ExportRun.h"
#include "export/VideoEncoding.h"
#include "platform/HeadlessGL.h"
#include "platform/PipedProcess.h"
#include "platform/StopSignals.h"
#include "playback/SimFrame.h"
#include "view/FrameRenderer.h"

namespace {
// Distinct pictures drawn for the encoder alone, and cycled by the export's data file.
constexpr long long kCycle = 120;

struct Options {
    int width = 1280, height = 720;
    long long frames = 360;
    int rounds = 3;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(next(), "%dx%d", &o.width, &o.height);
        else if (!std::strcmp(argv[i], "--frames"))
            o.frames = std::atoll(next());
        else if (!std::strcmp(argv[i], "--rounds"))
            o.rounds = std::atoi(next());
    }
    return o;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<SimFrame> Cycle() {
    std::vector<SimFrame> records;
    FILE* f = std::fopen(TACTILO_SAMPLE_DATA, "r");
    SimFrame r = {};
    while (f != nullptr && static_cast<long long>(records.size()) < kCycle &&
           ReadSimRecord(f, r) > 0)
        records.push_back(r);
    if (f != nullptr) std::fclose(f);
    return records;
}

// The cycle over and over, one record a frame, the time going on at 30 records a second.
std::string WriteDataFile(const std::filesystem::path& dir, const std::vector<SimFrame>& cycle,
                          long long records) {
    const std::string path = (dir / "gl.dat").string();
    std::ofstream out(path);
    for (long long k = 0; k < records; ++k) {
        const SimFrame& r = cycle[static_cast<size_t>(k % kCycle)];
        out << k / 30.0;
        for (int v = 1; v < kSimFrameValueCount; ++v) out << ' ' << r.value[v];
        out << '\n';
    }
    return path;
}

// Frames a second of drawing and reading back alone.
double DrawRate(HeadlessGL& gl, const std::vector<SimFrame>& cycle, const Options& o) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(o.width) * o.height);
    unsigned long sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < o.frames; ++i) {
        DrawFramePicture(cycle[static_cast<size_t>(i % kCycle)], kInitialCamera, o.width, o.height);
        gl.ReadPixels(pixels.data());
        sum += pixels[static_cast<size_t>(i) % pixels.size()];
    }
    const double rate = static_cast<double>(o.frames) / Seconds(start);
    return sum == 1 ? rate + 1e-9 : rate;  // the pictures are looked at
}

// Frames a second of ffmpeg alone, fed the pictures from memory.
double EncodeRate(const std::vector<std::vector<std::uint32_t>>& pictures, const Options& o,
                  const std::filesystem::path& out) {
    PipedProcess ffmpeg;
    std::string why;
    if (!ffmpeg.Start("ffmpeg", FfmpegArguments(out.string(), o.width, o.height, 30), &why)) {
        std::fprintf(stderr, "no ffmpeg: %s\n", why.c_str());
        return 0;
    }
    const std::size_t bytes = pictures[0].size() * sizeof(std::uint32_t);
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < o.frames; ++i)
        if (!ffmpeg.Write(pictures[static_cast<size_t>(i % kCycle)].data(), bytes, &why)) break;
    const int status = ffmpeg.Finish();
    const double seconds = Seconds(start);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.Output().c_str());
        return 0;
    }
    return static_cast<double>(o.frames) / seconds;
}

double ExportRate(const std::string& data, const Options& o, int buffers,
                  const std::filesystem::path& out) {
    ExportJob job;
    job.kind = ExportJob::kVideo;
    job.target = out.string();
    job.dataPath = data;
    job.width = o.width;
    job.height = o.height;
    job.range = std::pair(1LL, o.frames);
    ExportSettings settings;
    settings.progress = nullptr;
    settings.makeSink = [buffers](const ExportJob& j, const ExportPlan& plan) {
        auto sink = std::make_unique<VideoSink>(j.target, plan.frameRate);
        sink->SetBuffers(buffers);
        return std::unique_ptr<FrameSink>(std::move(sink));
    };
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = RunExport(job, settings);
    const double seconds = Seconds(start);
    if (outcome.status != ExportOutcome::kDone || outcome.written != o.frames) {
        std::fprintf(stderr, "export failed: %s\n", outcome.message.c_str());
        return 0;
    }
    return static_cast<double>(o.frames) / seconds;
}
}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const std::vector<SimFrame> cycle = Cycle();
    if (static_cast<long long>(cycle.size()) < kCycle) {
        std::fprintf(stderr, "cannot read %s\n", TACTILO_SAMPLE_DATA);
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tactilo-video-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string data = WriteDataFile(dir, cycle, o.frames);

    std::vector<std::vector<std::uint32_t>> pictures;
    {
        std::string why;
        const auto gl = HeadlessGL::Open(o.width, o.height, &why);
        if (!gl) {
            std::fprintf(stderr, "no OpenGL: %s\n", why.c_str());
            return 1;
        }
        PrepareFrameContext(nullptr);
        for (const SimFrame& r : cycle) {
            pictures.emplace_back(static_cast<size_t>(o.width) * o.height);
            DrawFramePicture(r, kInitialCamera, o.width, o.height);
            gl->ReadPixels(pictures.back().data());
        }
    }

    std::vector<double> draw, encode, pipelined, serial;
    for (int round = 0; round < o.rounds; ++round) {
        {
            std::string why;
            const auto gl = HeadlessGL::Open(o.width, o.height, &why);
            PrepareFrameContext(nullptr);
            draw.push_back(gl ? DrawRate(*gl, cycle, o) : 0);
        }
        encode.push_back(EncodeRate(pictures, o, dir / "alone.mp4"));
        pipelined.push_back(ExportRate(data, o, 3, dir / "pipelined.mp4"));
        serial.push_back(ExportRate(data, o, 1, dir / "serial.mp4"));
        std::printf("round %d: draw %.1f, encode %.1f, export %.1f, one buffer %.1f frames/s\n",
                    round + 1, draw.back(), encode.back(), pipelined.back(), serial.back());
    }
    const double limit = std::min(Median(draw), Median(encode));
    std::printf("video at %dx%d, %lld frames, medians of %d rounds:\n", o.width, o.height, o.frames,
                o.rounds);
    std::printf("drawing and read-back alone: %8.1f frames/s\n", Median(draw));
    std::printf("ffmpeg encoding alone:       %8.1f frames/s\n", Median(encode));
    std::printf("export, writer thread:       %8.1f frames/s\n", Median(pipelined));
    std::printf("export, one buffer:          %8.1f frames/s\n", Median(serial));
    if (limit > 0) {
        std::printf("ratio export/slower limit: %.3f (goal >= 0.9)\n", Median(pipelined) / limit);
        std::printf("ratio one buffer/slower limit: %.3f\n", Median(serial) / limit);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return limit > 0 ? 0 : 1;
}
