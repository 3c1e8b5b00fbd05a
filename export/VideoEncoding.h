#pragma once

#include <optional>
#include <string>
#include <vector>

// How the video is encoded, as the command line asked; empty: the defaults below.
struct VideoOptions {
    std::string codec;       // libx264, libx265 or libvpx-vp9
    std::string preset;      // x264/x265 speed preset
    std::optional<int> crf;  // constant quality
    std::string pixFmt;      // the encoder's pixel format
    bool Any() const { return !codec.empty() || !preset.empty() || crf || !pixFmt.empty(); }
};

// The codecs a video may ask for by name.
inline constexpr const char* kVideoCodecs[] = {"libx264", "libx265", "libvpx-vp9"};

// The encoder the options and the target's extension come to: the one asked for, libx264 for
// the containers H.264 goes in by default, empty for what ffmpeg chooses.
std::string VideoCodecFor(const VideoOptions& options, const std::string& output);

// What is wrong with the options for this target, or empty: a preset the codec does not have,
// a quality out of its range, quality options for a format whose encoder is not named.
std::string VideoOptionsProblem(const VideoOptions& options, const std::string& target);

// What the ffmpeg program at hand cannot do of the options (asked of ffmpeg itself: the encoder
// is there, it takes the pixel format), or empty.
std::string VideoEncoderProblem(const VideoOptions& options, const std::string& target,
                                const std::string& program = "ffmpeg");

// The ffmpeg arguments that turn raw frames of width × height pixels 0xffRRGGBB (in this
// machine's byte order) on its input into the video
// file `output`, at frameRate frames a second. MP4, MOV, M4V and Matroska get H.264 in the
// 4:2:0 colour every player plays, with an odd side padded by one row or column of the white
// background (4:2:0 needs even sides); MP4 and MOV get their index at the front so playing can
// start before the whole file is loaded. Other extensions get what ffmpeg chooses for them.
std::vector<std::string> FfmpegArguments(const std::string& output, int width, int height,
                                         double frameRate, const VideoOptions& options = {});

// ffmpeg reads a frame rate as a decimal; six significant digits, in the C locale.
std::string FrameRateText(double frameRate);
