#pragma once

#include <string>
#include <vector>

// The ffmpeg arguments that turn raw frames of width × height pixels 0xffRRGGBB (in this
// machine's byte order) on its input into the video
// file `output`, at frameRate frames a second. MP4, MOV, M4V and Matroska get H.264 in the
// 4:2:0 colour every player plays, with an odd side padded by one row or column of the white
// background (4:2:0 needs even sides); MP4 and MOV get their index at the front so playing can
// start before the whole file is loaded. Other extensions get what ffmpeg chooses for them.
std::vector<std::string> FfmpegArguments(const std::string& output, int width, int height,
                                         double frameRate);

// ffmpeg reads a frame rate as a decimal; six significant digits, in the C locale.
std::string FrameRateText(double frameRate);
