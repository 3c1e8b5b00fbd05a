/*
 * Turns the arguments into one CommandLineInfo and builds the help from the same table that drives
 * the parsing. In Options() each entry has a setter that stores a value or returns the text of
 * what was expected. ParseCommandLine looks options up there, runs their setters and remembers
 * them, then has CheckCombination judge them together before it reads a camera file. StartCamera
 * lays --center, --eye and --fovy over that file's first view. Qt's options are unknown to the
 * table, so WithoutQtOptions has to take them out before ParseCommandLine gets the arguments.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/SafeFile.h"
#include "playback/RecordValues.h"
#include "view/CameraController.h"

namespace {

// HelpText uses a group's number as the index into its headings, so a change of order here has to
// be made there too. ParseCommandLine and CheckCombination also go by the group to decide what an
// option switches on and what it may stand with.
enum class Group { kReplay, kExport, kPlot, kCompare, kAnalysis, kCamera };

// One option: its names, the value it takes (empty: none), its line in the help and what it
// sets. A setter returns an error text, empty when the value is good.
struct Option {
    // Without the two dashes. FindLong compares it whole, so a shortened --auto is unknown and
    // does not mean --autoplay.
    const char* longName;
    // 0 when there is no one-letter form.
    char shortName;
    // Null marks a flag: ParseCommandLine then refuses a form like --loop=1 and hands the setter
    // an empty string.
    const char* valueName;
    Group group;
    const char* help;
    // Called each time the option is given, in command-line order, so where a setter just assigns,
    // the last one wins. A returned text is the end of a sentence: ParseCommandLine puts it after
    // "expected ".
    std::function<std::string(CommandLineInfo&, const std::string&)> set;
};

// The whole text must be used up, so "2s" fails, and from_chars skips no spaces and takes no
// leading plus, so " 2" and "+2" fail too. It does read "inf" and "nan", which the finite test
// then turns away.
bool ParseDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

// 9223372036854775808 is one more than a long long holds and gives false, just as "12x" does. The
// --every setter asks IsWholeNumber to tell the two apart.
bool ParseInteger(const std::string& text, long long* out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

// Digits only, with an optional sign: a whole number, whatever its size.
bool IsWholeNumber(const std::string& text) {
    // A sign moves the first digit to place 1. The size test then refuses an empty text and a bare
    // "-", in which find_first_not_of would find nothing wrong.
    const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// "X,Y,Z" with three finite numbers.
bool ParseTriple(const std::string& text, std::array<double, 3>* out) {
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        // The first two numbers end at a comma and the third takes the rest. "1,2,3,4" hands "3,4"
        // to ParseDouble, which fails at the comma, so a fourth number needs no test of its own.
        const size_t comma = k < 2 ? text.find(',', start) : text.size();
        if (comma == std::string::npos) return false;
        if (!ParseDouble(text.substr(start, comma - start), &(*out)[k])) return false;
        start = comma + 1;
    }
    return true;
}

// `into` is set only by a good value, and zero is refused along with the negative numbers. The
// text returned otherwise completes the message about the option.
std::string Positive(const std::string& v, std::optional<double>& into) {
    double d = 0;
    if (!ParseDouble(v, &d) || d <= 0) return "a positive number";
    into = d;
    return {};
}

// Negative numbers pass, so --start-time -1.5 is taken.
std::string Finite(const std::string& v, std::optional<double>& into) {
    double d = 0;
    if (!ParseDouble(v, &d)) return "a number";
    into = d;
    return {};
}

// Parsed into a local first: ParseTriple may have stored one or two numbers before it fails, and
// `into` must not be left with half a point.
std::string Point(const std::string& v, std::optional<std::array<double, 3>>& into) {
    std::array<double, 3> p{};
    if (!ParseTriple(v, &p)) return "three numbers X,Y,Z";
    into = p;
    return {};
}

// what: the kind of target the export needs, said when none is given.
std::string ExportTo(CommandLineInfo& i, ExportOptions::Kind kind, const std::string& target,
                     const char* what) {
    // An empty target can come from "--export-png=" or an empty argument. CheckCombination takes a
    // set kind as a sign that something is exported, so the kind is not set without a target.
    if (target.empty()) return what;
    i.exporting.kind = kind;
    i.exporting.target = target;
    return {};
}

// The largest width or height --size takes. It also keeps that setter's casts from long long to
// int in range.
constexpr int kMaxPictureSide = 16384;
// A trail longer than this is read again too slowly after every jump.
constexpr long long kMaxTrail = 100000;

// --name names the run given last before it: the first run until a --compare comes.
std::string NameRun(CommandLineInfo& i, const std::string& name) {
    if (name.empty()) return "a name";
    std::vector<std::string>& names = i.compare.names;
    // The number of --compare paths so far is the run's number: 0 for the first recording, 1 after
    // one --compare. For "--compare b --name B" names becomes {"", "B"}, the empty text standing
    // for a run without a name. When later runs are unnamed, names stays shorter than the list of
    // runs.
    const std::size_t run = i.compare.paths.size();
    if (names.size() <= run) names.resize(run + 1);
    // A name is already here when a second --name follows without a --compare between.
    if (!names[run].empty()) return "one name for each recording";
    names[run] = name;
    return {};
}

// Built on the first call and kept to the end of the program, so the pointers that FindLong and
// FindShort return stay valid. Within a group the help follows this order. A new entry is parsed
// and listed without further code, but its group decides how CheckCombination treats it.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"data", 'd', "PATH", Group::kReplay, "read the records from PATH instead of ./gl.dat",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v.empty()) return "a path";
             i.replay.dataPath = v;
             return {};
         }},
        {"replay", 0, nullptr, Group::kReplay, "show the replay bar",
         [](CommandLineInfo&, const std::string&) { return std::string(); }},
        {"rate", 0, "R", Group::kReplay, "play at R times real time (value 0 is the time)",
         [](CommandLineInfo& i, const std::string& v) { return Positive(v, i.replay.rate); }},
        {"loop", 0, nullptr, Group::kReplay, "after the last record go on from the first",
         [](CommandLineInfo& i, const std::string&) {
             i.replay.loop = true;
             return std::string();
         }},
        {"follow", 0, nullptr, Group::kReplay,
         "show new records as a file still being written grows",
         [](CommandLineInfo& i, const std::string&) {
             i.replay.follow = true;
             return std::string();
         }},
        {"start-record", 0, "K", Group::kReplay, "start at record K (1 is the first)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long k = 0;
             if (!ParseInteger(v, &k) || k < 1) return "a record number from 1";
             i.replay.startRecord = k;
             return {};
         }},
        {"start-time", 0, "T", Group::kReplay, "start at the first record whose time is T or later",
         [](CommandLineInfo& i, const std::string& v) { return Finite(v, i.replay.startTime); }},
        {"autoplay", 0, nullptr, Group::kReplay, "start playing at once",
         [](CommandLineInfo& i, const std::string&) {
             i.replay.autoplay = true;
             return std::string();
         }},
        {"until", 0, "T", Group::kReplay,
         "stop playing at the first record whose time is T or later",
         [](CommandLineInfo& i, const std::string& v) { return Finite(v, i.replay.until); }},
        {"quit-at-end", 0, nullptr, Group::kReplay, "end the program when playing stops at the end",
         [](CommandLineInfo& i, const std::string&) {
             i.replay.quitAtEnd = true;
             return std::string();
         }},
        {"strict", 0, nullptr, Group::kReplay,
         "take a problem in the data as an error (status 1, before any frame)",
         [](CommandLineInfo& i, const std::string&) {
             i.replay.strict = true;
             return std::string();
         }},
        {"export-png", 0, "DIR", Group::kExport,
         "write one PNG per record into DIR, without a window",
         [](CommandLineInfo& i, const std::string& v) {
             return ExportTo(i, ExportOptions::kPng, v, "a folder");
         }},
        {"export-video", 0, "FILE", Group::kExport,
         "write a video with ffmpeg (H.264 in MP4, or what FILE's extension asks)",
         [](CommandLineInfo& i, const std::string& v) {
             return ExportTo(i, ExportOptions::kVideo, v, "a file name");
         }},
        {"screenshot-to", 0, "FILE", Group::kExport,
         "write the start record's picture, without a window: PNG, JPEG or the format "
         "FILE's extension names",
         [](CommandLineInfo& i, const std::string& v) {
             return ExportTo(i, ExportOptions::kScreenshot, v, "a file name");
         }},
        {"quality", 0, "Q", Group::kExport,
         "quality of the --screenshot-to picture, 0 to 100 (JPEG: 90 when not given)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long q = 0;
             // As only 0 to 100 get through, a negative quality can stand for "not given", which
             // is how CheckCombination reads it.
             if (!ParseInteger(v, &q) || q < 0 || q > 100) return "a whole number from 0 to 100";
             i.exporting.quality = static_cast<int>(q);
             return {};
         }},
        {"size", 0, "WxH", Group::kExport, "picture size of an export in pixels",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             // "1920x1080" splits at the first 'x' into 1920 and 1080; a second 'x' would stay in
             // the height and make ParseInteger fail. The npos test has to come first, since x + 1
             // would otherwise wrap round to 0.
             const size_t x = v.find('x');
             long long w = 0, h = 0;
             if (x == std::string::npos || !ParseInteger(v.substr(0, x), &w) ||
                 !ParseInteger(v.substr(x + 1), &h) || w < 1 || h < 1 || w > kMaxPictureSide ||
                 h > kMaxPictureSide)
                 return "WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxPictureSide);
             i.exporting.width = static_cast<int>(w);
             i.exporting.height = static_cast<int>(h);
             return {};
         }},
        {"range", 0, "A:B", Group::kExport, "export records A to B only (both included)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             const size_t colon = v.find(':');
             long long a = 0, b = 0;
             // a >= 1 and b >= a together also keep b from being below 1. "5:5" is one record.
             // Whether the recording reaches that far is not known here.
             if (colon == std::string::npos || !ParseInteger(v.substr(0, colon), &a) ||
                 !ParseInteger(v.substr(colon + 1), &b) || a < 1 || b < a)
                 return "FIRST:LAST with 1 <= FIRST <= LAST";
             i.exporting.range = std::array<long long, 2>{a, b};
             return {};
         }},
        {"part", 0, "I/K", Group::kExport,
         "export or report part I of K equal parts of the records (instead of --range)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             // Read into a local, so a bad I/K leaves the options alone; ParseRunPart's text is
             // passed on as what was expected.
             RunPart part;
             if (std::string e = ParseRunPart(v, &part); !e.empty()) return e;
             i.exporting.part = part;
             return {};
         }},
        {"threads", 0, "N", Group::kExport,
         "encode PNG frames on N threads (default: one for each core)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long n = 0;
             if (!ParseInteger(v, &n) || n < 1 || n > 1024) return "a whole number from 1 to 1024";
             i.exporting.threads = static_cast<int>(n);
             return {};
         }},
        {"png-compression", 0, "L", Group::kExport,
         "PNG frames' compression, 0 (none) to 12 (smallest, slowest; default 6)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long l = 0;
             if (!ParseInteger(v, &l) || l < 0 || l > 12) return "a whole number from 0 to 12";
             i.exporting.pngCompression = static_cast<int>(l);
             return {};
         }},
        {"every", 0, "K", Group::kExport, "export every K-th record",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long k = 0;
             // A number of twenty nines does not fit a long long, so ParseInteger fails although
             // the text is a whole number. The message then names the upper limit, where "0", "-3"
             // and "abc" get the plain one.
             if (!ParseInteger(v, &k) || k < 1)
                 return IsWholeNumber(v) && v[0] != '-' && v != "0"
                            ? "a whole number from 1 to " + std::to_string(LLONG_MAX) +
                                  " (this one is too large)"
                            : "a whole number from 1";
             i.exporting.every = k;
             return {};
         }},
        {"fps", 0, "F", Group::kExport, "export F frames per simulated second (value 0's time)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             // Positive fills an optional, but fps is a plain number in which 0 means "not given",
             // so the value goes through f. Once Positive has returned an empty text, f is sure to
             // hold one.
             std::optional<double> f;
             if (std::string e = Positive(v, f); !e.empty()) return e;
             i.exporting.fps = *f;
             return {};
         }},
        {"codec", 0, "NAME", Group::kExport, "a video's encoder: libx264, libx265 or libvpx-vp9",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v != "libx264" && v != "libx265" && v != "libvpx-vp9")
                 return "libx264, libx265 or libvpx-vp9";
             i.exporting.codec = v;
             return {};
         }},
        {"crf", 0, "Q", Group::kExport, "a video's constant quality (lower is better; x264: 23)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long q = 0;
             if (!ParseInteger(v, &q) || q < 0 || q > 63) return "a whole number from 0 to 63";
             i.exporting.crf = static_cast<int>(q);
             return {};
         }},
        {"preset", 0, "NAME", Group::kExport,
         "a video's speed preset for libx264 and libx265 (ultrafast ... veryslow)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             // The characters are checked, not a list of presets: "medium" passes, "Medium" and
             // "-1" do not.
             if (v.empty() ||
                 v.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
                 return "a preset name such as fast, medium or slow";
             i.exporting.preset = v;
             return {};
         }},
        {"pix-fmt", 0, "NAME", Group::kExport, "a video's pixel format (default yuv420p)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v.empty() ||
                 v.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
                 return "a pixel format name such as yuv420p or yuv444p";
             i.exporting.pixFmt = v;
             return {};
         }},
        {"center", 0, "X,Y,Z", Group::kCamera, "the point the camera looks at",
         [](CommandLineInfo& i, const std::string& v) { return Point(v, i.exporting.center); }},
        {"eye", 0, "X,Y,Z", Group::kCamera, "where the camera stands",
         [](CommandLineInfo& i, const std::string& v) { return Point(v, i.exporting.eye); }},
        {"fovy", 0, "D", Group::kCamera, "vertical field of view of the camera, degrees",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             double d = 0;
             // Both ends are left out: at 0 degrees the view has no height, and at 180 the tangent
             // of half the angle has no finite value.
             if (!ParseDouble(v, &d) || d <= 0 || d >= 180) return "degrees between 0 and 180";
             i.exporting.fovy = d;
             return {};
         }},
        {"camera", 0, "FILE", Group::kCamera,
         "named views, one a line; the first is the start camera",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v.empty()) return "a file name";
             // The file is not read yet. ParseCommandLine does that once, after the combination
             // has passed, so of several --camera options the last one counts.
             i.camera.file = v;
             return {};
         }},
        {"plot", 0, "LIST", Group::kPlot,
         "plot values over time (indices 0-20 or names, comma-separated)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             std::vector<std::string> items;
             size_t start = 0;
             // The <= lets an empty item at the end be seen: for "3," start becomes 2, equal to
             // the size, and the item is empty, which is an error. The same holds for an empty
             // list. After a proper last item start is size + 1 and the loop ends.
             while (start <= v.size()) {
                 const size_t comma = std::min(v.find(',', start), v.size());
                 const std::string item = v.substr(start, comma - start);
                 if (item.empty()) return "a list of value indices or names";
                 items.push_back(item);
                 start = comma + 1;
             }
             // The whole list is checked before any of it is stored, so one bad item leaves no
             // half-made pane behind.
             for (const std::string& item : items) {
                 if (!FindRecordValue(item))
                     return "value indices 0-20 or names (see --help); '" + item + "' is neither";
             }
             // Each --plot adds a pane with its own list. `chosen` is worked out anew from the
             // values of every --plot so far, so "--plot 1 --plot 2" gives two panes and one
             // choice made from both.
             i.plot.values.insert(i.plot.values.end(), items.begin(), items.end());
             i.plot.panes.push_back(ChooseRecordValues(items, nullptr).value());
             i.plot.chosen = ChooseRecordValues(i.plot.values, nullptr).value();
             return {};
         }},
        {"plot-xy", 0, "X,Y", Group::kPlot,
         "plot one value against another (indices or names), the shown record a dot",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             const size_t comma = v.find(',');
             // Exactly one comma is wanted: "1" and "1,2,3" stop here, while "1," goes on and is
             // refused for its empty second item.
             if (comma == std::string::npos || v.find(',', comma + 1) != std::string::npos)
                 return "two values, X,Y (indices 0-20 or names)";
             const std::vector<std::string> items = {v.substr(0, comma), v.substr(comma + 1)};
             for (const std::string& item : items) {
                 if (item.empty() || !FindRecordValue(item))
                     return "value indices 0-20 or names (see --help); '" + item + "' is neither";
             }
             // The two are chosen one at a time, so that X stays first and Y second whatever order
             // a choice from both might have.
             const std::optional<std::vector<int>> x = ChooseRecordValues({items[0]}, nullptr);
             const std::optional<std::vector<int>> y = ChooseRecordValues({items[1]}, nullptr);
             i.plot.xy = {x.value().at(0), y.value().at(0)};
             return {};
         }},
        {"time-origin", 0, "first|zero", Group::kPlot,
         "the plot's time axis counts from the first record's time or from zero (default: "
         "the first record's when it is 10^6 s or more)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v == "first")
                 i.plot.timeOrigin = TimeOrigin::kFirst;
             else if (v == "zero")
                 i.plot.timeOrigin = TimeOrigin::kZero;
             else
                 return "first or zero";
             i.replay.showBar = true;  // the plot comes with the replay, as --plot's does
             return {};
         }},
        {"values", 0, nullptr, Group::kPlot, "show all values of the current record",
         [](CommandLineInfo& i, const std::string&) {
             i.plot.showValues = true;
             return std::string();
         }},
        {"report", 0, "FILE", Group::kAnalysis,
         "write the contacts report (.json or .csv; - for JSON on stdout), no window",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             const auto endsWith = [&](const char* ext) {
                 const std::string e = ext;
                 // A name that is nothing but the extension, such as ".csv", is refused, which is
                 // why equal sizes fail too. The comparison ignores case, so "RUN.CSV" passes.
                 if (v.size() <= e.size()) return false;
                 std::string tail = v.substr(v.size() - e.size());
                 for (char& c : tail)
                     c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                 return tail == e;
             };
             if (v != "-" && !endsWith(".json") && !endsWith(".csv"))
                 return "a file name ending in .json or .csv, or - for standard output";
             i.analysis.report = v;
             return {};
         }},
        {"contact-tolerance", 0, "T", Group::kAnalysis,
         "a fingertip touches within T of the object (T% of its side; default 1%)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             // With a percent sign at the end the rest is the number: "2%" is stored as the share
             // 0.02, while "2" is a length of 2.
             const bool share = !v.empty() && v.back() == '%';
             double d = 0;
             if (!ParseDouble(share ? v.substr(0, v.size() - 1) : v, &d) || d < 0)
                 return "a length of 0 or more, or a share of the side such as 2%";
             // A length and a share exclude each other. Clearing both first lets the last
             // --contact-tolerance win, whichever form the earlier one had.
             i.analysis.tolerance.reset();
             i.analysis.toleranceShare.reset();
             if (share)
                 i.analysis.toleranceShare = d / 100.0;
             else
                 i.analysis.tolerance = d;
             return {};
         }},
        {"contacts", 0, nullptr, Group::kAnalysis,
         "mark the fingertips' contacts in the view and where they reach in on the replay bar",
         [](CommandLineInfo& i, const std::string&) {
             i.analysis.contacts = true;
             return std::string();
         }},
        {"trails", 0, "N", Group::kAnalysis,
         "draw the fingertips' and the object's paths over the last N records shown",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             long long n = 0;
             if (!ParseInteger(v, &n) || n < 2 || n > kMaxTrail)
                 return "a whole number from 2 to " + std::to_string(kMaxTrail);
             // kMaxTrail keeps the cast in range. Asking for trails turns the contact marks on as
             // well, as --contacts would.
             i.analysis.trails = static_cast<int>(n);
             i.analysis.contacts = true;
             return {};
         }},
        {"compare", 0, "PATH", Group::kCompare,
         "show the recording in PATH beside the first, in step (up to three times)",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v.empty()) return "a path";
             // The order of the paths matters: NameRun counts them to find the run a --name
             // belongs to. The limit on their number is checked later, in CheckCombination.
             i.compare.paths.push_back(v);
             return {};
         }},
        {"name", 0, "NAME", Group::kCompare,
         "name the recording given last before it (the first one before any --compare)", NameRun},
        {"layout", 0, "side|overlay", Group::kCompare,
         "recordings side by side in panes, or drawn over the first one",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v != "side" && v != "overlay") return "side or overlay";
             i.compare.layout = v == "side" ? CompareOptions::kSide : CompareOptions::kOverlay;
             return {};
         }},
        {"sync", 0, "time|record", Group::kCompare,
         "keep the recordings in step by time (value 0) or by record number",
         [](CommandLineInfo& i, const std::string& v) -> std::string {
             if (v != "time" && v != "record") return "time or record";
             // Set either way, so a later "--sync time" undoes an earlier "--sync record".
             i.compare.byRecord = v == "record";
             return {};
         }},
        {"plot-diff", 0, nullptr, Group::kCompare,
         "plot each value's difference of every recording to the first",
         [](CommandLineInfo& i, const std::string&) {
             i.compare.plotDiff = true;
             return std::string();
         }},
        {"labels", 0, nullptr, Group::kCompare,
         "write each recording's name into an exported picture",
         [](CommandLineInfo& i, const std::string&) {
             i.compare.labels = true;
             return std::string();
         }},
    };
    return options;
}

// Takes the name without its dashes and without "=value"; null means there is no such option, and
// the caller makes the message.
const Option* FindLong(const std::string& name) {
    for (const Option& o : Options())
        if (name == o.longName) return &o;
    return nullptr;
}

// The test for 0 keeps an entry without a short form from ever matching.
const Option* FindShort(char name) {
    for (const Option& o : Options())
        if (o.shortName != 0 && o.shortName == name) return &o;
    return nullptr;
}

// Starts from a fresh CommandLineInfo, so nothing that earlier options had set comes along with an
// error. OneLine is applied here, for each message that goes through this function.
CommandLineInfo Error(std::string text) {
    CommandLineInfo info;
    info.action = CommandLineInfo::kError;
    info.error = OneLine(text);
    return info;
}

// Options that make sense only together with others.
std::string CheckCombination(const CommandLineInfo& info, const std::vector<const Option*>& seen) {
    // The checks run in order and the first that fails gives the message, so a later one may rely
    // on those before it. `info` tells what ended up set, `seen` which options were really given,
    // repeats included.
    const bool exporting = info.exporting.kind != ExportOptions::kNone;
    const bool reporting = !info.analysis.report.empty();
    // Counted from the options given, because `kind` keeps only the last of them. Giving the same
    // one twice counts as two and is refused as well.
    int kinds = 0;
    for (const Option* o : seen) {
        const std::string name = o->longName;
        if (name == "export-png" || name == "export-video" || name == "screenshot-to") ++kinds;
    }
    if (kinds > 1) return "choose one of --export-png, --export-video and --screenshot-to";
    if (info.exporting.quality >= 0 && info.exporting.kind != ExportOptions::kScreenshot)
        return "--quality is for --screenshot-to";
    // 0 stands for "not given" in both; their setters let no 0 through.
    if (info.exporting.every != 0 && info.exporting.fps != 0)
        return "--every and --fps cannot be used together";
    if (info.replay.startRecord && info.replay.startTime)
        return "--start-record and --start-time cannot be used together";
    // Equal times are refused too: with both at 5, the first record shown would already be the one
    // to stop at.
    if (info.replay.startTime && info.replay.until && *info.replay.until <= *info.replay.startTime)
        return "--until must be later than --start-time: playing would stop where it starts";
    // paths leaves out the first recording, so the limit is on the others.
    if (info.compare.paths.size() > CompareOptions::kMaxOthers)
        return "at most four recordings: the first and three --compare";
    // The runs' places are counted once, when they are read; a growing file would add none.
    if (info.replay.follow && !info.compare.paths.empty())
        return "--follow cannot be used with --compare: compared recordings are read as they stand";
    // The comparing options need a second recording, except --compare, which brings it, and
    // --name, which can name the first recording alone.
    for (const Option* o : seen) {
        const std::string name = o->longName;
        if (o->group == Group::kCompare && name != "compare" && name != "name" &&
            info.compare.paths.empty())
            return "--" + name + " is for comparing recordings (--compare PATH)";
        if (name == "labels" && !exporting)
            return "--labels is for --export-png, --export-video and --screenshot-to";
        if (name == "plot-diff" && exporting) return "--plot-diff cannot be used with an export";
    }
    if (!info.analysis.report.empty()) {
        // A report reads whole recordings without a window: nothing else of a run applies.
        if (exporting) return "--report cannot be used with an export";
        // This lists what fits, not what does not, so a new option is refused with --report until
        // it is added here.
        for (const Option* o : seen) {
            const std::string name = o->longName;
            const bool fits = name == "report" || name == "data" || name == "contact-tolerance" ||
                              name == "compare" || name == "name" || name == "strict" ||
                              name == "part";
            if (!fits) return "--" + name + " cannot be used with --report";
        }
    }
    for (const Option* o : seen) {
        const std::string name = o->longName;
        // The options of the replay group that still mean something without a window: which file,
        // where to start, and how strict to be. The rest of the group is refused with an export
        // below.
        const bool startOrData =
            name == "data" || name == "start-record" || name == "start-time" || name == "strict";
        // --part is in the export group but also divides a report, hence the exception. Camera
        // options are in a group of their own and pass with a window as well as with an export.
        if (o->group == Group::kExport && !exporting && !(name == "part" && reporting))
            return "--" + name + " is for --export-png, --export-video and --screenshot-to";
        if (exporting && (o->group == Group::kPlot || o->group == Group::kAnalysis ||
                          (o->group == Group::kReplay && !startOrData)))
            return "--" + name + " cannot be used with an export";
    }
    return {};
}

// The names --plot takes, wrapped to the help's width.
std::string ValueNamesNote() {
    std::string note, line = "  value names:";
    std::string names = RecordValueNames();
    size_t start = 0;
    while (start < names.size()) {
        const size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, comma - start);
        // The 1 is the space before the name, so a name goes to a new line when the current one
        // would pass 78 columns. The three spaces that start a new line and that one space indent
        // it by four.
        if (line.size() + 1 + name.size() > 78) {
            note += line + "\n";
            line = "   ";
        }
        line += " " + name;
        start = comma + 1;
    }
    return note + line + "\n";
}

}  // namespace

// Takes the name without dashes, with or without a value: "name" and "name=left" match, but
// "names" does not, since the character after the match is neither the end nor '='.
bool IsOwnOptionQtTakes(const std::string& name) {
    for (const char* own : {"name", "sync"}) {
        const std::size_t n = std::strlen(own);
        if (name.compare(0, n, own) == 0 && (name.size() == n || name[n] == '=')) return true;
    }
    return false;
}

// Returns the arguments in their order, less Qt's options and their values: {"-platform",
// "offscreen", "--data", "run.dat"} becomes {"--data", "run.dat"}.
std::vector<std::string> WithoutQtOptions(std::span<const std::string> args) {
    // The options QGuiApplication and QApplication take, with whether they take a value.
    static const struct {
        const char* name;
        // True when the option takes a value, which may be the next argument or follow an '='.
        bool value;
    } qtOptions[] = {{"platform", true},      {"platformpluginpath", true},
                     {"platformtheme", true}, {"plugin", true},
                     {"qmljsdebugger", true}, {"qwindowgeometry", true},
                     {"geometry", true},      {"qwindowtitle", true},
                     {"title", true},         {"qwindowicon", true},
                     {"icon", true},          {"display", true},
                     {"name", true},          {"style", true},
                     {"stylesheet", true},    {"session", true},
                     {"reverse", false},      {"widgetcount", false},
                     {"nograb", false},       {"dograb", false},
                     {"sync", false},         {"visual", true},
                     {"ncols", true},         {"cmap", false},
                     {"qwindowscreen", true}};
    std::vector<std::string> out;
    for (size_t n = 0; n < args.size(); ++n) {
        const std::string& arg = args[n];
        if (arg == "--") {
            // After "--" nothing is an option, so the rest is copied as it stands. The "--" goes
            // with it, because ParseCommandLine has to see it to treat the rest as file names.
            out.insert(out.end(), args.begin() + static_cast<long>(n), args.end());
            break;
        }
        bool taken = false;
        if (arg.size() > 1 && arg[0] == '-') {
            // Qt's options are matched with one dash or two, so both are cut off here.
            const std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
            // --name and --sync are the recordings' options; Qt's are the single-dash forms.
            if (arg[1] == '-' && IsOwnOptionQtTakes(name)) {
                out.push_back(arg);
                // The value is copied together with its option, so a recording named "-title" is
                // not taken for an option of Qt's in the next round.
                if (name.find('=') == std::string::npos && n + 1 < args.size())
                    out.push_back(args[++n]);
                continue;
            }
            for (const auto& q : qtOptions) {
                if (name == q.name) {
                    taken = true;
                    // Steps over a value given as its own argument, as in "-style fusion"; the
                    // loop's ++n then moves on to the next one. At the end of the arguments this
                    // just ends the loop.
                    if (q.value) ++n;
                    break;
                }
                // rfind from place 0 tests the beginning only, so "platform=offscreen" matches
                // "platform=". The value is in the same argument and nothing more is skipped.
                if (q.value && name.rfind(std::string(q.name) + "=", 0) == 0) {
                    taken = true;
                    break;
                }
            }
        }
        if (!taken) out.push_back(arg);
    }
    return out;
}

// Works in one pass over the arguments after a first look for help and version. An error ends it
// at once, so a result with kRun has passed each check made here.
CommandLineInfo ParseCommandLine(std::span<const std::string> args) {
    // Help and the version answer whatever else is there, options Qt takes included.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        CommandLineInfo answer;
        if (arg == "-h" || arg == "--help") answer.action = CommandLineInfo::kHelp;
        if (arg == "-v" || arg == "--version") answer.action = CommandLineInfo::kVersion;
        if (answer.action != CommandLineInfo::kRun) return answer;
    }
    CommandLineInfo info;
    std::vector<const Option*> seen;
    // Turned off by the first "--"; from then on even an argument that starts with a dash is a
    // file name.
    bool options = true;
    for (size_t n = 0; n < args.size(); ++n) {
        const std::string& arg = args[n];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            const bool isLong = arg[1] == '-';
            const size_t equals = isLong ? arg.find('=') : std::string::npos;
            // For "--rate=2" equals is 6, and substr(2, 4) gives "rate". Without an '=' the count
            // is close to the largest size_t, and substr takes the rest of the text.
            const std::string name = isLong ? arg.substr(2, equals - 2) : arg.substr(1);
            // Short options cannot be joined to each other or to a value: "-dfile" has a name of
            // five characters and is unknown.
            const Option* option = isLong             ? FindLong(name)
                                   : name.size() == 1 ? FindShort(name[0])
                                                      : nullptr;
            if (option == nullptr) return Error("unknown option '" + PrintableName(arg) + "'");
            std::string value;
            if (option->valueName == nullptr) {
                // "--loop=" is refused too, as the '=' is what counts here and not the text after
                // it.
                if (equals != std::string::npos)
                    return Error("--" + std::string(option->longName) + " takes no value");
            } else if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (n + 1 < args.size()) {
                // The next argument is the value whatever it looks like, so "--start-time -5" and
                // "--report -" work without an '='.
                value = args[++n];
            } else {
                return Error("--" + std::string(option->longName) + " needs a value (" +
                             option->valueName + ")");
            }
            if (std::string wanted = option->set(info, value); !wanted.empty())
                return Error("invalid value '" + PrintableName(value) + "' for --" +
                             option->longName + ": expected " + wanted);
            // The camera options bring up the replay bar too; export and plot options do not do it
            // here. The setter of --time-origin does so for itself.
            if (option->group == Group::kReplay || option->group == Group::kCompare ||
                option->group == Group::kCamera)
                info.replay.showBar = true;
            // --report is left out because it runs without a window; the other analysis options
            // are shown in one.
            if (option->group == Group::kAnalysis && std::string(option->longName) != "report") {
                info.analysis.shown = true;
                info.replay.showBar = true;
            }
            // Remembered after the setter has accepted the value, for CheckCombination, which
            // cannot see from `info` that an option like --replay was given.
            seen.push_back(option);
        } else if (!info.fileName.empty()) {
            return Error("only one file can be opened");
        } else if (arg.empty()) {
            // An empty name has to be an error: an empty fileName stands for "no file yet" in the
            // test above.
            return Error("the file name is empty");
        } else {
            info.fileName = arg;
        }
    }
    // Done before the camera file is read, so a wrong call is reported as such even when that file
    // is bad as well.
    if (std::string e = CheckCombination(info, seen); !e.empty()) return Error(e);
    if (!info.camera.file.empty()) {
        // What is wrong is in the file, not in how the program was called.
        std::string e = ReadCameraFile(info.camera.file, &info.camera.views);
        // A file of blank lines and comments reads without an error but leaves nothing to start
        // from.
        if (e.empty() && info.camera.views.empty())
            e = "the camera file '" + PrintableName(info.camera.file) + "' holds no view";
        if (!e.empty()) {
            CommandLineInfo error = Error(e);
            error.suggestHelp = false;
            return error;
        }
    }
    // The export tells its own camera problems; the window's are told here.
    if (info.exporting.kind == ExportOptions::kNone) {
        // Each view of the file was checked when it was read, but --center, --eye or --fovy may
        // have replaced part of the first one, so the combined camera is checked again.
        if (std::string e = CameraPoseProblem(StartCamera(info)); !e.empty()) return Error(e);
    }
    return info;
}

std::string HelpText() {
    std::string text =
        "Usage: tactilo [OPTION]... [FILE]\n"
        "Replays the robot-hand simulation in gl.dat, read from the directory tactilo is\n"
        "started in. FILE, if given, is opened as the document, as File > Open does;\n"
        "its content is not read.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n";
    // In the order of Group's values, not in the order printed, as they are looked up by the
    // group's number.
    const char* headings[] = {"\nReplay (shows the replay bar):\n",
                              "\nExport without a window (no display needed):\n",
                              "\nPlots and values:\n",
                              "\nComparing recordings:\n",
                              "\nContacts (reports need no window and no display):\n",
                              "\nCamera (of the window, or of an export):\n"};
    for (Group group : {Group::kReplay, Group::kCamera, Group::kExport, Group::kPlot,
                        Group::kCompare, Group::kAnalysis}) {
        text += headings[static_cast<int>(group)];
        for (const Option& o : Options()) {
            if (o.group != group) continue;
            // "  -d, " is six characters wide, and so are the spaces that stand in for it, so the
            // long names line up.
            std::string names = o.shortName ? std::string("  -") + o.shortName + ", " : "      ";
            names += std::string("--") + o.longName;
            if (o.valueName) names += std::string(" ") + o.valueName;
            // Pads to column 24 but leaves at least two spaces: "      --loop" has 12 characters
            // and becomes 24, while "      --contact-tolerance T" has 27 and becomes 29, which
            // moves its help text to the right.
            names.resize(std::max<size_t>(names.size() + 2, 24), ' ');
            text += names + o.help + "\n";
        }
        if (group == Group::kPlot) text += ValueNamesNote();
    }
    text +=
        "\n"
        "Qt's own options (for example -platform or -display) are accepted as well.\n"
        "The recent-file list is kept in\n"
        "~/.config/Local AppWizard-Generated Applications/Pinzet.conf.\n";
    return text;
}

// Three layers, each over the one before: the built-in camera, the first view of the camera file
// in its place, and then single parts from the options. With a file and --fovy 20, for example,
// the center and eye stay the file's.
CameraPose StartCamera(const CommandLineInfo& info) {
    CameraPose pose = info.camera.views.empty() ? kInitialCamera : info.camera.views.front().pose;
    const ExportOptions& o = info.exporting;
    if (o.center) pose.center = {(*o.center)[0], (*o.center)[1], (*o.center)[2]};
    if (o.eye) pose.eye = {(*o.eye)[0], (*o.eye)[1], (*o.eye)[2]};
    if (o.fovy) pose.fovy = *o.fovy;
    return pose;
}

std::string VersionText() {
    return std::string("tactilo ") + TACTILO_VERSION + "\n";
}
