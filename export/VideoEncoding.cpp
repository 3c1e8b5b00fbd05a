/*
 * Turns the encoding options into an ffmpeg command line and reports options that cannot work.
 * VideoCodecFor settles the encoder from the named codec or the target's extension, and both
 * checks and FfmpegArguments build on its answer. VideoOptionsProblem judges the options without
 * starting a process, while VideoEncoderProblem runs the ffmpeg program and reads its help text.
 * FfmpegArguments itself rejects nothing and passes the options on as given.
 */
#include "export/VideoEncoding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "platform/PipedProcess.h"

namespace {
// 0xffRRGGBB words as bytes: B, G, R, 0xff on a little-endian machine.
constexpr const char* kNativePixels = std::endian::native == std::endian::little ? "bgr0" : "0rgb";

// The dot stays in the result: "Clip.MP4" gives ".mp4", and a name without an extension gives an
// empty string.
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

std::string FrameRateText(double frameRate) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, frameRate, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so result.ptr marks the end. Trailing zeros are
    // dropped: 30000/1001 becomes "29.97".
    return std::string(text, result.ptr);
}

// ffmpeg applies options to the next file named, so the description of the raw frames must stand
// before -i and the encoding options between the input and the output.
std::vector<std::string> FfmpegArguments(const std::string& output, int width, int height,
                                         double frameRate, const VideoOptions& options) {
    // clang-format off
    std::vector<std::string> args = {
        // -xerror: an error while writing (a full disk) ends it with a failure, not 0.
        "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-xerror",
        "-f", "rawvideo", "-pixel_format", kNativePixels,
        "-video_size", std::to_string(width) + "x" + std::to_string(height),
        "-framerate", FrameRateText(frameRate), "-i", "pipe:0"};
    // clang-format on
    const std::string ext = LowerExtension(output);
    const std::string codec = VideoCodecFor(options, output);
    // With no codec settled, ffmpeg picks one itself and pixFmt, preset and crf are left out;
    // VideoOptionsProblem reports that combination.
    if (!codec.empty()) {
        const std::string pixFmt = options.pixFmt.empty() ? "yuv420p" : options.pixFmt;
        args.insert(args.end(), {"-c:v", codec, "-pix_fmt", pixFmt});
        if (!options.preset.empty()) args.insert(args.end(), {"-preset", options.preset});
        if (options.crf) {
            args.insert(args.end(), {"-crf", std::to_string(*options.crf)});
            // Constant quality in VP9 needs its bit rate unbounded.
            if (codec == "libvpx-vp9") args.insert(args.end(), {"-b:v", "0"});
        }
        // 4:2:0 and 4:2:2 need an even width, 4:2:0 an even height too.
        const bool subsampled = pixFmt.find("420") != std::string::npos ||
                                pixFmt.find("422") != std::string::npos ||
                                pixFmt.find("nv12") != std::string::npos;
        // A 641 x 479 frame is padded to 642 x 480; a side that is already even keeps its size.
        if (subsampled && (width % 2 != 0 || height % 2 != 0))
            args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2:color=white"});
        if (ext == ".mp4" || ext == ".mov" || ext == ".m4v")
            args.insert(args.end(), {"-movflags", "+faststart"});
    }
    // As a file: URL, so no name is taken for an option or another protocol.
    args.push_back("file:" + std::filesystem::absolute(output).string());
    return args;
}

namespace {
bool IsH264Container(const std::string& ext) {
    return ext == ".mp4" || ext == ".mov" || ext == ".m4v" || ext == ".mkv";
}

constexpr const char* kX26xPresets[] = {"ultrafast", "superfast", "veryfast", "faster",
                                        "fast",      "medium",    "slow",     "slower",
                                        "veryslow",  "placebo"};
}  // namespace

std::string VideoCodecFor(const VideoOptions& options, const std::string& output) {
    if (!options.codec.empty()) return options.codec;
    return IsH264Container(LowerExtension(output)) ? "libx264" : std::string();
}

std::string VideoOptionsProblem(const VideoOptions& options, const std::string& target) {
    if (!options.Any()) return {};
    const std::string codec = VideoCodecFor(options, target);
    // Naming a codec makes VideoCodecFor return it, so this is reached only when another option
    // was set without one.
    if (codec.empty())
        return "--crf, --preset and --pix-fmt need --codec for a " + LowerExtension(target) +
               " file";
    if (!options.preset.empty()) {
        if (codec == "libvpx-vp9")
            return "--preset is for libx264 and libx265; libvpx-vp9 has none";
        bool known = false;
        for (const char* p : kX26xPresets) known = known || options.preset == p;
        if (!known)
            return "--preset " + options.preset +
                   " is not one of ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                   "slower, veryslow, placebo";
    }
    if (options.crf) {
        // A crf of 60 therefore passes for libvpx-vp9 and fails for libx264.
        const int highest = codec == "libvpx-vp9" ? 63 : 51;
        if (*options.crf < 0 || *options.crf > highest)
            return "--crf " + std::to_string(*options.crf) + " is out of " + codec +
                   "'s range 0 to " + std::to_string(highest);
    }
    return {};
}

std::string VideoEncoderProblem(const VideoOptions& options, const std::string& target,
                                const std::string& program) {
    const std::string codec = VideoCodecFor(options, target);
    if (codec.empty()) return {};
    PipedProcess ffmpeg;
    std::string why;
    if (!ffmpeg.Start(program, {"-hide_banner", "-nostdin", "-h", "encoder=" + codec}, &why))
        return "cannot make the video: " + why;
    const int status = ffmpeg.Finish();
    const std::string said = ffmpeg.Output();
    const std::size_t formats = said.find("Supported pixel formats:");
    // A zero exit status is not enough: the help text must also name the encoder.
    if (status != 0 || said.find("is not recognized") != std::string::npos ||
        said.find("Encoder " + codec) == std::string::npos)
        return "this ffmpeg has no " + codec + " encoder";
    if (!options.pixFmt.empty()) {
        // When the heading was not found, formats is npos and this search gives npos too; the
        // format then goes unchecked.
        const std::size_t end = said.find('\n', formats);
        const std::string list =
            formats == std::string::npos
                ? std::string()
                : said.substr(formats + 24, end == std::string::npos ? end : end - formats - 24);
        // The spaces on both sides make only whole names match, so "yuv420" is not found inside
        // "yuv420p".
        if (formats != std::string::npos &&
            (" " + list + " ").find(" " + options.pixFmt + " ") == std::string::npos) {
            std::string shown = list;
            while (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
            return codec + " does not take --pix-fmt " + options.pixFmt + " (it takes " + shown +
                   ")";
        }
    }
    return {};
}
