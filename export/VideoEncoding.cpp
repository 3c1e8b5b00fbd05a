#include "export/VideoEncoding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace {
// 0xffRRGGBB words as bytes: B, G, R, 0xff on a little-endian machine.
constexpr const char* kNativePixels = std::endian::native == std::endian::little ? "bgr0" : "0rgb";

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

std::string FrameRateText(double frameRate) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, frameRate, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::vector<std::string> FfmpegArguments(const std::string& output, int width, int height,
                                         double frameRate) {
    // clang-format off
    std::vector<std::string> args = {
        // -xerror: an error while writing (a full disk) ends it with a failure, not 0.
        "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-xerror",
        "-f", "rawvideo", "-pixel_format", kNativePixels,
        "-video_size", std::to_string(width) + "x" + std::to_string(height),
        "-framerate", FrameRateText(frameRate), "-i", "pipe:0"};
    // clang-format on
    const std::string ext = LowerExtension(output);
    const bool h264 = ext == ".mp4" || ext == ".mov" || ext == ".m4v" || ext == ".mkv";
    if (h264) {
        args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
        if (width % 2 != 0 || height % 2 != 0)
            args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2:color=white"});
        if (ext != ".mkv") args.insert(args.end(), {"-movflags", "+faststart"});
    }
    // As a file: URL, so no name is taken for an option or another protocol.
    args.push_back("file:" + std::filesystem::absolute(output).string());
    return args;
}
