#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/VideoEncoding.h"
#include "playback/RunPart.h"
#include "view/FrameRenderer.h"

// The view's picture at start-up: the GL window inside the main window of 1024 × 768, below
// its menu bar and tool bar and above its status bar, as measured on the running program.
inline constexpr int kDefaultExportWidth = 1024;
inline constexpr int kDefaultExportHeight = 697;

// Other recordings drawn in the same pictures as the first, in step with the first run's
// records: by time (each shows its record at that record's time) or by record number.
struct ExportCompare {
    std::vector<std::string> paths;
    std::vector<std::string> names;  // [0] the first run's, then the others'; empty: the file's
    bool overlay = false;            // otherwise side by side in panes
    bool byRecord = false;
    bool labels = false;  // each run's name written into its pane
};

// One headless export, everything the command line said in the export's own terms.
struct ExportJob {
    enum Kind { kPngSequence, kVideo, kScreenshot };
    Kind kind = kPngSequence;
    std::string target;    // the folder, the video file or the picture file
    std::string dataPath;  // the data file
    int width = kDefaultExportWidth;
    int height = kDefaultExportHeight;
    CameraPose camera = kInitialCamera;
    // Where the lights were placed: null for eye space, as the view puts them before its first
    // frame; a camera for a view resized later, which places them under the camera it had.
    std::optional<CameraPose> lightsUnder;
    std::optional<std::pair<long long, long long>> range;  // records, both included, 1-based
    // Instead of a range: the records of one of K equal parts of the file's records.
    std::optional<RunPart> part;
    // PNG encoders side by side; 0: one for each core the process may use.
    int threads = 0;
    // The PNG frames' deflate level (see PngEncoder); -1: the default.
    int pngCompression = -1;
    long long every = 1;  // every K-th record ...
    double fps = 0;       // ... or, when positive, frames per simulated second of value 0
    std::optional<long long> startRecord;
    std::optional<double> startTime;
    bool strict = false;  // a problem in the data is a failure, before any frame
    VideoOptions video;   // how a video is encoded
    int quality = -1;     // of a picture, 0 to 100 where its format has one; -1: the default
    std::optional<ExportCompare> compare;
};

// What is wrong with the job before any file is read, or empty: choices that contradict each
// other, a camera that cannot look, a video name without a container.
std::string ExportJobProblem(const ExportJob& job);
