// Headless export speed and memory, all in this one run, with no display:
//   - at each --size (1280 × 720 and 1920 × 1080 unless given), frames per second of the export
//     path against its limits, measured side by side, repetitions interleaved, medians:
//     drawing alone (a bare loop of the same records into the same kind of offscreen buffer),
//     drawing with read-back, ffmpeg encoding alone (the video sink fed pictures drawn before,
//     the same arguments), and the exports: pictures thrown away, video, PNG on one thread and
//     on --threads N (default: the usable cores). A video's limit is the slower of drawing with
//     read-back and encoding alone; a PNG export's is drawing with read-back;
//   - peak resident memory after exporting a small and a large number of frames (10^4, 10^5),
//     measured before anything larger runs, so a growth would show.
//
//   tactilo_export_bench [--size WxH]... [--frames N] [--png-frames N] [--reps N] [--threads N]...
//                        [--memory-size WxH] [--memory-small N] [--memory-large N]
//                        [--no-memory] [--png-only]
// Each --threads N adds a PNG export on N threads; --png-only leaves out ffmpeg, the video and
// the one-thread PNG export, whose runs take the longest.
#include <sys/resource.h>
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
#include "export/PngEncoder.h"
#include "platform/Cores.h"
#include "platform/HeadlessGL.h"
#include "playback/SimFrame.h"
#include "view/FrameRenderer.h"

namespace {
struct Options {
    std::vector<std::pair<int, int>> sizes;
    long long frames = 300;
    long long pngFrames = 300;
    int reps = 3;
    std::vector<int> threads;  // empty: the usable cores
    int memoryWidth = 320, memoryHeight = 240;
    long long memorySmall = 10000;
    long long memoryLarge = 100000;
    bool memory = true;
    bool pngOnly = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size")) {
            int w = 0, h = 0;
            if (std::sscanf(next(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
                o.sizes.emplace_back(w, h);
        } else if (!std::strcmp(argv[i], "--reps"))
            o.reps = std::max(1, std::atoi(next()));
        else if (!std::strcmp(argv[i], "--threads"))
            o.threads.push_back(std::max(1, std::atoi(next())));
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
        else if (!std::strcmp(argv[i], "--png-only"))
            o.pngOnly = true;
    }
    if (o.sizes.empty()) o.sizes = {{1280, 720}, {1920, 1080}};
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

enum class Output { kDiscard, kPng, kVideo };

// Frames a second of the export path, or 0 when it failed.
double ExportRate(const std::string& data, int width, int height, long long frames, bool png,
                  const std::filesystem::path& out, int threads = 1,
                  Output output = Output::kDiscard) {
    if (png) output = Output::kPng;
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    ExportJob job;
    job.kind = output == Output::kVideo ? ExportJob::kVideo : ExportJob::kPngSequence;
    job.threads = output == Output::kPng ? threads : 0;
    job.target = out.string();
    job.dataPath = data;
    job.width = width;
    job.height = height;
    job.range = std::pair(1LL, frames);
    ExportSettings settings;
    settings.progress = nullptr;
    if (output == Output::kDiscard)
        settings.makeSink = [](const ExportJob&, const ExportPlan&) {
            return std::make_unique<DiscardSink>();
        };
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = RunExport(job, settings);
    const double seconds = Seconds(start);
    std::filesystem::remove_all(out, ec);
    if (outcome.status != ExportOutcome::kDone || outcome.written != frames) {
        std::fprintf(stderr, "export failed: %s\n", outcome.message.c_str());
        return 0;
    }
    return static_cast<double>(frames) / seconds;
}

// Frames a second of drawing alone: the same records, the same size, the same kind of buffer,
// each frame finished, or read back when readBack.
double BareRate(const std::vector<SimFrame>& records, int width, int height, long long frames,
                bool readBack = false) {
    std::string why;
    const auto gl = HeadlessGL::Open(width, height, &why);
    if (!gl) {
        std::fprintf(stderr, "no OpenGL: %s\n", why.c_str());
        return 0;
    }
    PrepareFrameContext(nullptr);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < frames; ++i) {
        DrawFramePicture(records[static_cast<size_t>(i) % records.size()], kInitialCamera, width,
                         height);
        if (readBack)
            gl->ReadPixels(pixels.data());
        else
            gl->Finish();
    }
    return static_cast<double>(frames) / Seconds(start);
}

// The pictures of the first `count` records, drawn before anything is timed.
std::vector<std::vector<std::uint32_t>> Pictures(const std::vector<SimFrame>& records, int width,
                                                 int height, int count) {
    std::vector<std::vector<std::uint32_t>> pictures;
    std::string why;
    const auto gl = HeadlessGL::Open(width, height, &why);
    if (!gl) return pictures;
    PrepareFrameContext(nullptr);
    for (int i = 0; i < count; ++i) {
        DrawFramePicture(records[static_cast<size_t>(i) % records.size()], kInitialCamera, width,
                         height);
        pictures.emplace_back(static_cast<size_t>(width) * height);
        gl->ReadPixels(pictures.back().data());
    }
    return pictures;
}

// Frames a second of ffmpeg encoding alone: the video sink, with the export's arguments, fed
// pictures drawn before, as fast as it takes them.
double EncodeRate(const std::vector<std::vector<std::uint32_t>>& pictures, int width, int height,
                  long long frames, const std::filesystem::path& out) {
    if (pictures.empty()) return 0;
    VideoSink sink(out.string(), 100);
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    bool ok = sink.Begin(width, height, &why);
    for (long long i = 0; ok && i < frames; ++i)
        ok = sink.Write(i + 1, pictures[static_cast<size_t>(i) % pictures.size()].data(), &why);
    ok = ok && sink.Finish(&why);
    const double seconds = Seconds(start);
    std::error_code ec;
    std::filesystem::remove(out, ec);
    if (!ok) {
        std::fprintf(stderr, "encoding failed: %s\n", why.c_str());
        return 0;
    }
    return static_cast<double>(frames) / seconds;
}

// Pictures a second one PNG encoder makes of pictures drawn before, nothing written.
double PngEncodeRate(const std::vector<std::vector<std::uint32_t>>& pictures, int width, int height,
                     long long frames) {
    if (pictures.empty()) return 0;
    PngEncoder encoder;
    QByteArray png;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < frames; ++i)
        if (!encoder.Encode(pictures[static_cast<size_t>(i) % pictures.size()].data(), width,
                            height, &png, &why))
            return 0;
    return static_cast<double>(frames) / Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    // The software rasteriser draws with as many threads in every loop.
    setenv("LP_NUM_THREADS", "4", 0);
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
    const std::vector<int> threads =
        o.threads.empty() ? std::vector<int>{UsableCores()} : o.threads;
    for (const auto& [width, height] : o.sizes) {
        std::printf(
            "\nframe rate at %dx%d, %lld frames (PNG: %lld), medians of %d interleaved "
            "repetitions, LP_NUM_THREADS=%s\n",
            width, height, o.frames, o.pngFrames, o.reps, std::getenv("LP_NUM_THREADS"));
        const auto pictures = Pictures(sample, width, height, 60);
        std::vector<double> bare, readBack, encode, thrown, video, png1, pngAlone;
        std::vector<std::vector<double>> pngN(threads.size());
        for (int r = 0; r < o.reps; ++r) {
            bare.push_back(BareRate(sample, width, height, o.frames));
            readBack.push_back(BareRate(sample, width, height, o.frames, true));
            if (!o.pngOnly)
                encode.push_back(EncodeRate(pictures, width, height, o.frames, dir / "alone.mp4"));
            thrown.push_back(ExportRate(data, width, height, o.frames, false, dir / "none"));
            pngAlone.push_back(
                PngEncodeRate(pictures, width, height, std::min(o.pngFrames, 200LL)));
            if (!o.pngOnly) {
                video.push_back(ExportRate(data, width, height, o.frames, false, dir / "export.mp4",
                                           0, Output::kVideo));
                png1.push_back(ExportRate(data, width, height, o.pngFrames, true, dir / "png1", 1));
            }
            for (size_t k = 0; k < threads.size(); ++k)
                pngN[k].push_back(
                    ExportRate(data, width, height, o.pngFrames, true, dir / "pngN", threads[k]));
        }
        const double b = Median(bare), rb = Median(readBack), t = Median(thrown);
        std::printf("bare offscreen loop:              %8.1f frames/s\n", b);
        std::printf("bare loop with read-back:         %8.1f frames/s\n", rb);
        std::printf("export, pictures thrown away:     %8.1f frames/s\n", t);
        std::printf("PNG encoding alone, 1 thread:     %8.1f frames/s\n", Median(pngAlone));
        if (b <= 0 || rb <= 0 || t <= 0) status = 1;
        if (!o.pngOnly) {
            const double e = Median(encode), v = Median(video), p1 = Median(png1);
            std::printf("ffmpeg encoding alone:            %8.1f frames/s\n", e);
            std::printf("export to video:                  %8.1f frames/s\n", v);
            std::printf("export to PNG files, 1 thread:    %8.1f frames/s\n", p1);
            if (e <= 0 || v <= 0 || p1 <= 0) status = 1;
            if (b > 0 && rb > 0 && e > 0) {
                std::printf("ratio export/bare without encoding:            %.3f (goal >= 0.8)\n",
                            t / b);
                std::printf("ratio video/slower of read-back and encoding:  %.3f (goal >= 0.9)\n",
                            v / std::min(rb, e));
            }
        }
        for (size_t k = 0; k < threads.size(); ++k) {
            const double pn = Median(pngN[k]);
            std::printf("export to PNG files, %2d threads:  %8.1f frames/s\n", threads[k], pn);
            if (pn <= 0) status = 1;
            if (b <= 0 || rb <= 0) continue;
            std::printf("ratio PNG on %d threads/bare with read-back:   %.3f (goal >= 0.8)\n",
                        threads[k], pn / rb);
            std::printf("ratio PNG on %d threads/bare loop:             %.3f\n", threads[k],
                        pn / b);
            if (!o.pngOnly && Median(png1) > 0)
                std::printf("ratio PNG on %d threads/PNG on 1 thread:       %.3f\n", threads[k],
                            pn / Median(png1));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
