#pragma once

#include <string>

#include "export/ExportJob.h"

// Whether an export's target can take what the export writes, looked at before the data file is
// read and before any picture is drawn.
struct TargetCheck {
    enum Result {
        kFine,
        kBadName,   // the name asks for a format there is none for: a mistake in the options
        kUnusable,  // the folder cannot be made or written into
    };
    Result result = kFine;
    std::string why;
};

// Checks that the folder the export writes into (the PNG folder, or the folder of the video or
// picture file) is there or can be made, and can be written into, and that a file's extension
// names a format: a picture format the image writer has, a container ffmpeg knows for a video.
TargetCheck CheckExportTarget(const ExportJob& job);
// Makes the folder of a video or picture file where it is missing, once the export is sure to
// write it; false with the reason.
bool MakeTargetFolder(const ExportJob& job, std::string* why);

// The image writer's format for a picture file by its extension ("png", "jpeg", "bmp", ...),
// empty when there is none.
std::string PictureFormatFor(const std::string& path);

// The video containers an export writes through ffmpeg, by extension without the dot.
bool KnownVideoContainer(const std::string& extension);
