// Headless export speed and memory, all in this one run, with no display:
//   - frames per second of the export path (plan, read, draw, read back, hand over) at
//     1280 × 720 against a bare loop drawing the same records into the same kind of offscreen
//     buffer, with the pictures thrown away and with PNG encoding;
//   - peak resident memory after exporting a small and a large number of frames (10^4, 10^5),
//     measured before anything larger runs, so a growth would show.
//
//   tactilo_export_bench [--size WxH] [--frames N] [--png-frames N] [--memory-size WxH]
//                        [--memory-small N] [--memory-large N] [--no-memory]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/ExportRun.h"
#include "platform/HeadlessGL.h"
#include "playback/SimFrame.h"
#include "view/FrameRenderer.h"

namespace {
struct Options {
    int width = 1280, height = 720;
    long long frames = 1500;
    long long pngFrames = 150;
    int memoryWidth = 320, memoryHeight = 240;
    long long memorySmall = 10000;
    long long memoryLarge = 100000;
    bool memory = true;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(next(), "%dx%d", &o.width, &o.height);
        else if (!std::strcmp(argv[i], "--frames"))
            o.frames = std::atoll(next());
        else if (!std::strcmp(argv[i], "--png-frames"))
            o.pngFrames = std::atoll(next());
        else if (!std::strcmp(argv[i], "--memory-size"))
            std::sscanf(next(), "%dx%d", &o.memoryWidth, &o.memoryHeight);
        else if (!std::strcmp(argv[i], "--memory-small"))
            o.memorySmall = std::atoll(next());
        else if (!std::strcmp(argv[i], "--memory-large"))
            o.memoryLarge = std::atoll(next());
        else if (!std::strcmp(argv[i], "--no-memory"))
            o.memory = false;
    }
    return o;
}

// The bundled sample's records over and over, the time going on: `records` records.
std::vector<SimFrame> SampleRecords() {
    std::vector<SimFrame> records;
    FILE* f = std::fopen(TACTILO_SAMPLE_DATA, "r");
    if (f == nullptr) return records;
    SimFrame r = {};
    while (ReadSimRecord(f, r) > 0) records.push_back(r);
    std::fclose(f);
    return records;
}

std::string WriteDataFile(const std::filesystem::path& dir, const std::vector<SimFrame>& sample,
                          long long records) {
    const std::string path = (dir / ("gl-" + std::to_string(records) + ".dat")).string();
    std::ofstream out(path);
    for (long long k = 0; k < records; ++k) {
        const SimFrame& r = sample[static_cast<size_t>(k) % sample.size()];
        out << k * 0.01;
        for (int v = 1; v < kSimFrameValueCount; ++v) out << ' ' << r.value[v];
        out << '\n';
    }
    return path;
}

// Takes the pictures and throws them away, reading one byte of each.
class DiscardSink : public FrameSink {
public:
    bool Begin(int, int, std::string*) override { return true; }
    bool Write(long long, const std::uint32_t* pixels, std::string*) override {
        m_sum += pixels[0];
        return true;
    }
    bool Finish(std::string*) override { return true; }

private:
    unsigned long m_sum = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakResidentKiB() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Frames a second of the export path, or 0 when it failed.
double ExportRate(const std::string& data, int width, int height, long long frames, bool png,
                  const std::filesystem::path& out) {
    ExportJob job;
    job.kind = ExportJob::kPngSequence;
    job.target = out.string();
    job.dataPath = data;
    job.width = width;
    job.height = height;
    job.range = std::pair(1LL, frames);
    ExportSettings settings;
    settings.progress = nullptr;
    if (!png)
        settings.makeSink = [](const ExportJob&, const ExportPlan&) {
            return std::make_unique<DiscardSink>();
        };
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = RunExport(job, settings);
    const double seconds = Seconds(start);
    if (outcome.status != ExportOutcome::kDone || outcome.written != frames) {
        std::fprintf(stderr, "export failed: %s\n", outcome.message.c_str());
        return 0;
    }
    return static_cast<double>(frames) / seconds;
}

// Frames a second of drawing alone: the same records, the same size, the same kind of buffer,
// each frame finished.
double BareRate(const std::vector<SimFrame>& records, int width, int height, long long frames) {
    std::string why;
    const auto gl = HeadlessGL::Open(width, height, &why);
    if (!gl) {
        std::fprintf(stderr, "no OpenGL: %s\n", why.c_str());
        return 0;
    }
    PrepareFrameContext(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < frames; ++i) {
        DrawFramePicture(records[static_cast<size_t>(i) % records.size()], kInitialCamera, width,
                         height);
        gl->Finish();
    }
    return static_cast<double>(frames) / Seconds(start);
}
}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const std::vector<SimFrame> sample = SampleRecords();
    if (sample.empty()) {
        std::fprintf(stderr, "cannot read %s\n", TACTILO_SAMPLE_DATA);
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tactilo-export-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    int status = 0;
    if (o.memory) {
        // First, before any larger picture raises the peak.
        const std::string data = WriteDataFile(dir, sample, o.memoryLarge);
        std::printf("memory: exporting at %dx%d, pictures thrown away\n", o.memoryWidth,
                    o.memoryHeight);
        const long before = PeakResidentKiB();
        const bool small =
            ExportRate(data, o.memoryWidth, o.memoryHeight, o.memorySmall, false, dir) > 0;
        const long afterSmall = PeakResidentKiB();
        const bool large =
            ExportRate(data, o.memoryWidth, o.memoryHeight, o.memoryLarge, false, dir) > 0;
        const long afterLarge = PeakResidentKiB();
        if (!small || !large) status = 1;
        std::printf("peak resident memory before: %ld KiB\n", before);
        std::printf("peak resident memory after %lld frames: %ld KiB\n", o.memorySmall, afterSmall);
        std::printf("peak resident memory after %lld frames: %ld KiB\n", o.memoryLarge, afterLarge);
        std::printf("peak ratio large/small: %.3f\n",
                    static_cast<double>(afterLarge) / static_cast<double>(afterSmall));
    }

    const std::string data = WriteDataFile(dir, sample, std::max<long long>(o.frames, o.pngFrames));
    std::printf("frame rate at %dx%d, %lld frames (PNG: %lld)\n", o.width, o.height, o.frames,
                o.pngFrames);
    const double bare = BareRate(sample, o.width, o.height, o.frames);
    const double exported = ExportRate(data, o.width, o.height, o.frames, false, dir / "none");
    const double png = ExportRate(data, o.width, o.height, o.pngFrames, true, dir / "png");
    std::printf("bare offscreen loop:          %8.1f frames/s\n", bare);
    std::printf("export, pictures thrown away: %8.1f frames/s\n", exported);
    std::printf("export to PNG files:          %8.1f frames/s\n", png);
    if (bare > 0) {
        std::printf("ratio export/bare without encoding: %.3f (goal >= 0.8)\n", exported / bare);
        std::printf("ratio export/bare with PNG encoding: %.3f\n", png / bare);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (bare <= 0 || exported <= 0 || png <= 0) status = 1;
    return status;
}
