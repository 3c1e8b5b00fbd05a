#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/CameraFile.h"
#include "playback/RunPart.h"
#include "playback/TimeOrigin.h"

// The replay options: which recording, where and how it plays.
struct ReplayOptions {
    std::string dataPath;        // empty: gl.dat in the working directory
    bool showBar = false;        // the replay bar: --replay, or any replay option given
    std::optional<double> rate;  // real-time pacing, a multiple of the recording's time
    bool loop = false;
    bool follow = false;
    bool autoplay = false;
    bool quitAtEnd = false;
    std::optional<long long> startRecord;  // 1-based
    std::optional<double> startTime;       // seconds of value 0
    std::optional<double> until;           // seconds of value 0
    bool strict = false;                   // a data problem is an error
};

// Headless export: what to write and how the pictures are taken.
struct ExportOptions {
    enum Kind { kNone, kPng, kVideo, kScreenshot };
    Kind kind = kNone;
    std::string target;  // the folder, the video file or the picture file
    int width = 0;       // 0: the view's default picture size
    int height = 0;
    std::optional<std::array<long long, 2>> range;  // records A to B, both included, 1-based
    std::optional<RunPart> part;                    // part I of K equal parts of the records
    int threads = 0;                                // PNG encoders; 0: not given
    int pngCompression = -1;                        // PNG deflate level; -1: not given
    long long every = 0;                            // every K-th record; 0: not given
    double fps = 0;                                 // frames per simulated second; 0: not given
    // The start camera of an export, and of the window (see StartCamera).
    std::optional<std::array<double, 3>> center;
    std::optional<std::array<double, 3>> eye;
    std::optional<double> fovy;
    // How a video is encoded: empty for the defaults.
    std::string codec;
    std::string preset;
    std::optional<int> crf;
    std::string pixFmt;
    int quality = -1;  // --quality: of the picture --screenshot-to writes; -1: not given
};

// The plot and value docks.
struct PlotOptions {
    std::vector<std::string> values;  // --plot: value indices or the panel's quantity names
    std::vector<int> chosen;          // the values they name, in order, each once
    // Each --plot is a pane of its own, over one time axis; chosen holds them all.
    std::vector<std::vector<int>> panes;
    std::vector<int> xy;      // --plot-xy X,Y: a pane of Y against X; empty without it
    bool showValues = false;  // --values
    TimeOrigin timeOrigin = TimeOrigin::kAuto;  // --time-origin
};

// The camera options beyond --center, --eye and --fovy (which ExportOptions keeps).
struct CameraOptions {
    std::string file;                // --camera: named views, the first one the start camera
    std::vector<NamedCamera> views;  // as read from it
};

// Other recordings shown beside the first (--data, or ./gl.dat), in step with it.
struct CompareOptions {
    enum Layout { kSide, kOverlay };
    static constexpr int kMaxOthers = 3;
    std::vector<std::string> paths;  // --compare, in order
    // Each run's name: [0] the first run's, [n] the n-th --compare's; empty: its file's.
    std::vector<std::string> names;
    Layout layout = kSide;
    bool byRecord = false;  // --sync record
    bool plotDiff = false;
    bool labels = false;  // run names in an export's picture
};

// Contacts: the tolerance, the view's trails and markers, the report without a window.
struct AnalysisOptions {
    std::string report;                    // --report FILE (.json, .csv, or - for JSON on stdout)
    std::optional<double> tolerance;       // --contact-tolerance, in the record's length unit
    std::optional<double> toleranceShare;  // --contact-tolerance N%: of the object's side
    bool contacts = false;                 // --contacts: markers and penetration spans in the view
    int trails = 0;                        // --trails N: the last N records' paths; 0: none
    bool shown = false;                    // an option of these asks for analysis in the view
};

// What the command line asks for, by the usual rules of a Linux program: options first, then
// at most one file, which is opened as the document.
struct CommandLineInfo {
    enum Action { kRun, kHelp, kVersion, kError };
    Action action = kRun;
    std::string fileName;     // empty: a new, empty document
    std::string error;        // kError only
    bool suggestHelp = true;  // kError: whether --help would tell how to do it right
    ReplayOptions replay;
    ExportOptions exporting;
    PlotOptions plot;
    AnalysisOptions analysis;
    CompareOptions compare;
    CameraOptions camera;
};

// The camera a window or an export starts with: the first view of --camera, else the view's
// initial camera, with whatever --center, --eye and --fovy say in its place.
CameraPose StartCamera(const CommandLineInfo& info);

// args without the program name. Help and version win over anything else; Qt's own options
// must have been taken out before a file or a mistake can be told apart.
CommandLineInfo ParseCommandLine(std::span<const std::string> args);

// args without the options Qt's application object takes for itself (-platform NAME,
// -display NAME, ...), for reading the command line before that object exists.
std::vector<std::string> WithoutQtOptions(std::span<const std::string> args);

// Options of ours whose names Qt's application object would take as its own when written with
// two dashes (name, without the dashes, "sync" or "name=x"): they are kept from it.
bool IsOwnOptionQtTakes(const std::string& name);

std::string HelpText();
std::string VersionText();
