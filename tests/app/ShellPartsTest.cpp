// The shell's plain parts: command line, print layout, string table, resources,
// recent-file list and the document's file operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <set>

#include "app/CommandLine.h"
#include "app/DocumentFile.h"
#include "app/FrameSize.h"
#include "app/RecentFileList.h"
#include "playback/RecordValues.h"
#include "res/CommandIds.h"
#include "res/MainFrameResources.h"
#include "res/Strings.h"
#include "view/PrintLayout.h"

namespace {

// A file name is expected only from a run: in the row run.dat --help the name is dropped. After
// "--" even --help and -x.dat count as file names, and so does a lone "-". No arguments at all
// start the program, while one empty argument is an error.
TEST(CommandLine, TellsWhatToDo) {
    using A = CommandLineInfo::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        std::string file;
    } cases[] = {
        {{}, A::kRun, ""},
        {{"run.dat"}, A::kRun, "run.dat"},
        {{"--help"}, A::kHelp, ""},
        {{"-h"}, A::kHelp, ""},
        {{"--version"}, A::kVersion, ""},
        {{"-v"}, A::kVersion, ""},
        {{"run.dat", "--help"}, A::kHelp, ""},
        {{"-platform", "xcb", "--version"}, A::kVersion, ""},
        {{"--", "--help"}, A::kRun, "--help"},
        {{"--", "-x.dat"}, A::kRun, "-x.dat"},
        {{"-"}, A::kRun, "-"},
        {{"--frobnicate"}, A::kError, ""},
        {{"a.dat", "b.dat"}, A::kError, ""},
        {{""}, A::kError, ""},
    };
    for (const auto& c : cases) {
        const CommandLineInfo info = ParseCommandLine(c.args);
        // Brackets keep the arguments apart in a failure message: an empty argument shows as "[]",
        // no arguments as nothing.
        std::string joined;
        for (const auto& a : c.args) joined += "[" + a + "]";
        EXPECT_EQ(info.action, c.action) << joined;
        EXPECT_EQ(info.fileName, c.file) << joined;
        // The error text and the action must agree: text exactly when the action is kError, none
        // for help, version or a run.
        EXPECT_EQ(info.error.empty(), c.action != A::kError) << joined;
    }
}

TEST(CommandLine, ReadsTheReplayExportAndPlotOptions) {
    const std::vector<std::string> args = {
        "--data",        "run/gl.dat", "--rate=2.5", "--loop",   "--follow",
        "--start-time",  "3.25",       "--autoplay", "--until",  "12",
        "--quit-at-end", "--plot",     "3,4,time",   "--values", "doc"};
    const CommandLineInfo info = ParseCommandLine(args);
    ASSERT_EQ(info.action, CommandLineInfo::kRun) << info.error;
    EXPECT_EQ(info.fileName, "doc");
    EXPECT_EQ(info.replay.dataPath, "run/gl.dat");
    // No option names the bar; the replay options bring it out. The end of this test shows that
    // --time-origin alone does so too, and that a bare file name does not.
    EXPECT_TRUE(info.replay.showBar);
    // 2.5, 3.25 and 12 are exact in binary, so the doubles here can be compared with EXPECT_EQ
    // instead of a tolerance.
    EXPECT_EQ(info.replay.rate, 2.5);
    EXPECT_TRUE(info.replay.loop && info.replay.follow && info.replay.autoplay);
    EXPECT_TRUE(info.replay.quitAtEnd);
    EXPECT_EQ(info.replay.startTime, 3.25);
    EXPECT_EQ(info.replay.until, 12.0);
    // The words are kept here as they were typed. Their indices go to plot.chosen, where time
    // becomes 0; PlotNamesTheValuesByIndexOrName checks that.
    EXPECT_EQ(info.plot.values, (std::vector<std::string>{"3", "4", "time"}));
    EXPECT_TRUE(info.plot.showValues);
    // Replay and plot options must not switch on an export by themselves.
    EXPECT_EQ(info.exporting.kind, ExportOptions::kNone);

    const std::vector<std::string> exportArgs = {
        "-d",    "x.dat", "--export-video", "out.mp4",  "--size", "1280x720", "--range", "10:20",
        "--fps", "50",    "--center",       "0,-1.5,0", "--eye",  "1,2,3",    "--fovy",  "30"};
    const CommandLineInfo e = ParseCommandLine(exportArgs);
    ASSERT_EQ(e.action, CommandLineInfo::kRun) << e.error;
    EXPECT_EQ(e.exporting.kind, ExportOptions::kVideo);
    EXPECT_EQ(e.exporting.target, "out.mp4");
    EXPECT_EQ(e.exporting.width, 1280);
    EXPECT_EQ(e.exporting.height, 720);
    // Both ends belong to the range: 7:7 further down is one record, so 10:20 is eleven.
    EXPECT_EQ(e.exporting.range, (std::array<long long, 2>{10, 20}));
    EXPECT_EQ(e.exporting.fps, 50.0);
    EXPECT_EQ(e.exporting.center, (std::array<double, 3>{0, -1.5, 0}));
    EXPECT_EQ(e.exporting.eye, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(e.exporting.fovy, 30.0);
    // -d is the short form of --data, and the data path lands in the replay options even when the
    // run is an export.
    EXPECT_EQ(e.replay.dataPath, "x.dat");
    const CommandLineInfo part = ParseCommandLine(
        std::vector<std::string>{"--export-png", "frames", "--part", "3/8", "--every", "2"});
    ASSERT_EQ(part.action, CommandLineInfo::kRun) << part.error;
    // The next two lines look inside part, so the test has to stop here when it is not set.
    ASSERT_TRUE(part.exporting.part);
    // Parts count from 1, so 3/8 is stored as 3 and not as 2. RefusesBadValuesAndCombinations has
    // the limits: 0/4 and 5/4 are both errors.
    EXPECT_EQ(part.exporting.part->index, 3);
    EXPECT_EQ(part.exporting.part->count, 8);

    // A range of one record, and the options this run's own checks add.
    const CommandLineInfo one =
        ParseCommandLine(std::vector<std::string>{"--export-png", "frames", "--range", "7:7"});
    ASSERT_EQ(one.action, CommandLineInfo::kRun) << one.error;
    EXPECT_EQ(one.exporting.range, (std::array<long long, 2>{7, 7}));
    const CommandLineInfo jpeg =
        ParseCommandLine(std::vector<std::string>{"--screenshot-to", "s.jpg", "--quality", "0"});
    ASSERT_EQ(jpeg.action, CommandLineInfo::kRun) << jpeg.error;
    // 0 is a real quality, the lowest one taken, and must not be read as "not given". -1 and 101
    // are refused in the next test.
    EXPECT_EQ(jpeg.exporting.quality, 0);
    // Both pairs deduce to a const char* and a TimeOrigin, although the two words differ in
    // length. The braced list needs that, since its elements must have one type.
    for (const auto& [word, origin] :
         {std::pair{"first", TimeOrigin::kFirst}, std::pair{"zero", TimeOrigin::kZero}}) {
        const CommandLineInfo o =
            ParseCommandLine(std::vector<std::string>{"--plot", "3", "--time-origin", word});
        ASSERT_EQ(o.action, CommandLineInfo::kRun) << o.error;
        EXPECT_EQ(o.plot.timeOrigin, origin) << word;
    }
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--plot", "3"}).plot.timeOrigin,
              TimeOrigin::kAuto);
    // The option makes sense without --plot as well: alone it is accepted and counts as a replay
    // option.
    EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"--time-origin", "zero"}).replay.showBar);

    // Without any of them the program is the plain viewer.
    const CommandLineInfo plain = ParseCommandLine(std::vector<std::string>{"doc"});
    EXPECT_FALSE(plain.replay.showBar);
    EXPECT_TRUE(plain.replay.dataPath.empty());
}

// Each row must be refused as a whole, either for one value (missing, out of range, in the wrong
// form) or for options that do not go together. A new option needs its rows here as well as in the
// tests of what is accepted.
TEST(CommandLine, RefusesBadValuesAndCombinations) {
    // Some rows sit right at a limit. --until must be later than --start-time, so 5 with 5 fails
    // like 4.999 with 5. Plot indices end at 20, so 21 fails. An opening angle of 180 is already
    // too wide. --quality goes with a JPEG screenshot, so it fails alone and with --export-png.
    const std::vector<std::vector<std::string>> cases = {
        {"--rate", "0"},
        {"--rate", "-1"},
        {"--rate", "1,5"},
        {"--rate", "nan"},
        {"--rate"},
        {"--loop=yes"},
        {"--start-record", "0"},
        {"--start-record", "2.5"},
        {"--data", ""},
        {"--start-record", "3", "--start-time", "1"},
        {"--start-time", "5", "--until", "5"},
        {"--start-time", "5", "--until", "4.999"},
        {"--screenshot-to", "s.jpg", "--quality", "101"},
        {"--screenshot-to", "s.jpg", "--quality", "-1"},
        {"--export-png", "d", "--quality", "50"},
        {"--quality", "50"},
        {"--time-origin", "start"},
        {"--export-png", "d", "--time-origin", "zero"},
        {"--screenshot-to", "a.png", "--size", "0x10"},
        {"--screenshot-to", "a.png", "--size", "640"},
        {"--export-png", "d", "--range", "5:4"},
        {"--export-png", "d", "--part", "0/4"},
        {"--export-png", "d", "--part", "5/4"},
        {"--export-png", "d", "--part", "1:4"},
        {"--part", "1/4"},
        {"--export-png", "d", "--every", "2", "--fps", "10"},
        {"--export-png", "d", "--center", "1,2"},
        {"--export-png", "d", "--fovy", "180"},
        {"--export-png", "d", "--export-video", "v.mp4"},
        {"--export-png", "d", "--follow"},
        {"--export-png", "d", "--plot", "3"},
        {"--size", "640x480"},
        {"--plot", "3,,4"},
        {"--plot", "21"},
        {"--plot", "-1"},
        {"--plot", "3,speed"},
        {"--plot", "3.0"},
        {"--plot", ""},
        {"-x"},
    };
    for (const auto& args : cases) {
        const CommandLineInfo info = ParseCommandLine(args);
        std::string joined;
        for (const auto& a : args) joined += "[" + a + "]";
        EXPECT_EQ(info.action, CommandLineInfo::kError) << joined;
        EXPECT_FALSE(info.error.empty()) << joined;
        // The reason has to stay on one line: ScriptedRunProgram looks for all of it in the first
        // line on stderr, and a line break would push part of it out.
        EXPECT_EQ(info.error.find('\n'), std::string::npos) << joined;
    }
}

// By itself kAuto moves the origin once the first time is a million seconds or more from zero, on
// either side: 999999 still gives 0, 1e6 gives 1e6 and -2e6 gives -2e6. kFirst takes any finite
// first time, kZero none. A first time that is NaN or infinite gives 0, even under kFirst, so the
// axis keeps a usable origin.
TEST(TimeOrigin, TheFirstRecordsTimeWhenItIsFarFromZeroOrWhenAsked) {
    const struct {
        TimeOrigin origin;
        double first;
        double expected;
    } cases[] = {
        {TimeOrigin::kAuto, 0, 0},
        {TimeOrigin::kAuto, 100, 0},
        {TimeOrigin::kAuto, 999999, 0},
        {TimeOrigin::kAuto, 1e6, 1e6},
        {TimeOrigin::kAuto, 1700000000, 1700000000},
        {TimeOrigin::kAuto, -2e6, -2e6},
        {TimeOrigin::kFirst, 100, 100},
        {TimeOrigin::kFirst, -3, -3},
        {TimeOrigin::kZero, 1700000000, 0},
        {TimeOrigin::kAuto, NAN, 0},
        {TimeOrigin::kFirst, INFINITY, 0},
    };
    // Each expected value is 0 or the first time itself, nothing computed, so exact comparison is
    // right even for large times.
    for (const auto& c : cases)
        EXPECT_EQ(TimeAxisOrigin(c.origin, c.first), c.expected) << int(c.origin) << " " << c.first;
}

// Names and numbers share one numbering, from time at 0 to radius at 20, so moving a value in the
// record breaks these rows. The two can be mixed: in 3,angle,3 all three words mean value 3, and
// the result holds it once.
TEST(CommandLine, PlotNamesTheValuesByIndexOrName) {
    const struct {
        const char* list;
        std::vector<int> chosen;
    } cases[] = {
        {"3,4,8", {3, 4, 8}},
        {"time,x,y,angle", {0, 1, 2, 3}},
        {"Xobj,YOBJ,orientation", {1, 2, 3}},  // the Information panel's names, any case
        {"f1j1,f1j4,f2j1,f2j3", {4, 7, 8, 10}},
        {"f1l1,f2l3,side,spacing,radius", {11, 17, 18, 19, 20}},
        {"0,20", {0, 20}},
        {"3,angle,3", {3}},  // each value once
    };
    for (const auto& c : cases) {
        const CommandLineInfo info = ParseCommandLine(std::vector<std::string>{"--plot", c.list});
        // A refused list ends the whole test here, so the rows after it are not tried until it is
        // mended.
        ASSERT_EQ(info.action, CommandLineInfo::kRun) << c.list << ": " << info.error;
        EXPECT_EQ(info.plot.chosen, c.chosen) << c.list;
    }
    const CommandLineInfo bad = ParseCommandLine(std::vector<std::string>{"--plot", "3,speed"});
    // The message must quote the word that was not understood, speed, so that the user can find it
    // in a longer list.
    EXPECT_NE(bad.error.find("'speed'"), std::string::npos) << bad.error;
    // The help names every value --plot takes.
    for (int v = 0; v < kSimFrameValueCount; ++v)
        EXPECT_NE(HelpText().find(std::string(" ") + RecordValue(v).name), std::string::npos) << v;
}

// What goes depends on the form of each option: -platform takes the word after it along,
// -display=:1 carries its value in the same word, and -reverse has none, so doc.dat behind it must
// stay. From "--" on nothing is taken out, which is why -style survives there.
TEST(CommandLine, QtOptionsAreTakenOutBeforeTheApplicationExists) {
    const std::vector<std::string> args = {"-platform", "xcb",     "-display=:1", "--loop",
                                           "-reverse",  "doc.dat", "--",          "-style"};
    EXPECT_EQ(WithoutQtOptions(args),
              (std::vector<std::string>{"--loop", "doc.dat", "--", "-style"}));
}

TEST(CommandLine, HelpAndVersionTexts) {
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the words, without searching the rest.
    EXPECT_EQ(HelpText().rfind("Usage: tactilo", 0), 0u);
    EXPECT_NE(HelpText().find("--version"), std::string::npos);
    // The text brings its own line end, so whoever prints it must not add another.
    EXPECT_EQ(VersionText(), std::string("tactilo ") + TACTILO_VERSION + "\n");
}

// The smaller of the two scales decides. For 800x600 on 8000x10000 these are 10 and 16.7: the
// picture becomes 8000x6000, and the 4000 left over are halved into y = 2000. For 1x1000 on
// 500x500 the width would be 0.5; it is raised to 1, and x is 499 / 2 = 249 in whole numbers. A
// picture or page without a positive size gives an empty rectangle.
TEST(PrintLayout, FitsThePictureCentredWithItsProportions) {
    const struct {
        int pw, ph, w, h;
        PrintRect fit;
    } cases[] = {
        {800, 600, 8000, 10000, {0, 2000, 8000, 6000}},  // wide picture, tall page
        {600, 800, 10000, 8000, {2000, 0, 6000, 8000}},  // tall picture, wide page
        {400, 400, 1000, 1000, {0, 0, 1000, 1000}},      // same proportions
        {1, 1000, 500, 500, {249, 0, 1, 500}},           // never thinner than a pixel
        {0, 600, 1000, 1000, {0, 0, 0, 0}},
        {800, 600, 1000, -5, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PrintRect r = FitPictureToPage(c.pw, c.ph, c.w, c.h);
        EXPECT_EQ(r.x, c.fit.x) << c.pw << "x" << c.ph << " on " << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.fit.y) << c.pw << "x" << c.ph << " on " << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.fit.width) << c.pw << "x" << c.ph << " on " << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.fit.height) << c.pw << "x" << c.ph << " on " << c.w << "x" << c.h;
    }
}

// A picture within the cap keeps its size and is not enlarged. Otherwise both sides shrink by the
// same factor: 8000x6000 with 2048 gives 6000 * 2048 / 8000 = 1536. The result is rounded, so 3000
// of 3000x9000 becomes 683 and not 682. The short side stays at least 1, as for 10000x1, but an
// empty target gives 0x0.
TEST(PrintLayout, RenderSizeIsCappedOnTheLongerSide) {
    const struct {
        PrintRect target;
        int maxSide;
        int w, h;
    } cases[] = {
        {{0, 0, 1000, 500}, 2048, 1000, 500},  {{0, 0, 8000, 6000}, 2048, 2048, 1536},
        {{0, 0, 3000, 9000}, 2048, 683, 2048}, {{0, 0, 10000, 1}, 2048, 2048, 1},
        {{0, 0, 0, 10}, 2048, 0, 0},
    };
    for (const auto& c : cases) {
        const PrintRect r = PictureRenderSize(c.target, c.maxSide);
        EXPECT_EQ(r.width, c.w) << c.target.width << "x" << c.target.height;
        EXPECT_EQ(r.height, c.h) << c.target.width << "x" << c.target.height;
    }
}

// Width and height are limited separately, so the proportions may change: on 1920x700 the width
// stays 1024 and the height drops to 700. The minimum is applied after the screen's limit and wins
// over it, as 200x100 shows. A default QSize is -1x-1 and stands for no screen; it must not be
// taken for a tiny one.
TEST(FrameSize, StartsAtItsSizeWhereItFitsAndWithinTheScreenElsewhere) {
    const QSize wanted(1024, 768);
    const QSize minimum(300, 200);
    const struct {
        QSize available;
        QSize expected;
    } cases[] = {
        {{1280, 994}, {1024, 768}},  // a common desktop, panel taken off
        {{1024, 768}, {1024, 768}},  // exactly
        {{800, 600}, {800, 600}},    // a small screen
        {{640, 512}, {640, 512}},    // 1280 × 1024 scaled by two
        {{1920, 700}, {1024, 700}},  // wide but short: only the height gives
        {{200, 100}, {300, 200}},    // never below the window's minimum
        {{}, {1024, 768}},           // no screen known
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InitialFrameSize(wanted, c.available, minimum), c.expected)
            << c.available.width() << "x" << c.available.height();
    }
}

// The texts are compared byte for byte, half-width katakana included, so an editor that turns them
// into full-width ones breaks these rows. A command may have a prompt without a tool tip, or
// neither; both then come back empty. The sixteenth recent-file entry, kFileMruFile1 + 15, must
// still have its prompt.
TEST(Strings, PromptsAndToolTips) {
    const struct {
        int id;
        std::string_view prompt, tip;
    } cases[] = {
        {cmd::kFileNew, "新規にﾌｧｲﾙを作成", "新規ﾌｧｲﾙ"},
        {cmd::kFileSaveAs, "作業中のﾌｧｲﾙを新しい名前で保存", "名前をつけて保存"},
        {cmd::kAppAbout, "About version information", ""},
        {cmd::kStartSimulation, "Start simulation", ""},
        {cmd::kViewRotation, "", ""},
        {cmd::kRotateInitialState, "", ""},
        {cmd::kFileMruFile1 + 15, "指定のﾌｧｲﾙを開く", ""},
        {res::kIdleMessage, "ﾚﾃﾞｨ", ""},
        {res::kIndicatorKana, "ｶﾅ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(res::Prompt(c.id), c.prompt) << c.id;
        EXPECT_EQ(res::ToolTip(c.id), c.tip) << c.id;
    }
    // An id without a string gives an empty text and no failure, so callers need no check of their
    // own.
    EXPECT_EQ(res::LoadString(99999), "");
    EXPECT_EQ(res::LoadString(res::kAppName), "Pinzet");
}

// The fields are found by position, and empty ones keep their place: were they skipped, Pinzet
// would slide from 2 to 1. The cast relies on DocStringIndex counting from 0 to 6 without gaps.
TEST(Strings, DocumentTemplateFields) {
    const std::string_view fields[] = {"Tactilo",        "", "Pinzet", "", "", "Pinzet.Document",
                                       "Pinzet Document"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(res::DocTemplateString(static_cast<res::DocStringIndex>(i)), fields[i]) << i;
}

TEST(Resources, EveryCommandHasItsTextAndEveryKeyItsCommand) {
    std::set<int> menuIds;
    // The lambda calls itself for submenus, so it needs a declared type: with auto it could not be
    // named inside its own body. It captures walk by reference, which is filled in by the time the
    // first call is made.
    std::function<void(std::span<const res::MenuItem>)> walk = [&](auto items) {
        for (const auto& item : items) {
            if (item.kind == res::MenuItem::kPopup) walk(item.items);
            if (item.kind == res::MenuItem::kCommand) {
                // insert tells in second whether the id was new, so a command listed in two menus
                // is caught here, even across submenus.
                EXPECT_TRUE(menuIds.insert(item.id).second) << "twice in the menu: " << item.id;
                EXPECT_FALSE(item.text.empty()) << item.id;
            }
        }
    };
    walk(res::MainMenu());
    // The number has to be changed together with the menu. It also catches a walk that misses a
    // submenu, which the checks inside the lambda would not notice.
    EXPECT_EQ(menuIds.size(), 25u);
    // Changing panes is done from the keyboard without a menu entry, so those two ids are let
    // through. Any other shortcut must belong to a menu command.
    for (const auto& accel : res::MainAccelerators())
        EXPECT_TRUE(menuIds.count(accel.id) || accel.id == cmd::kNextPane ||
                    accel.id == cmd::kPrevPane)
            << accel.keys;
    int buttons = 0;
    for (int id : res::MainToolBarButtons())
        if (id != 0) {
            ++buttons;
            EXPECT_TRUE(menuIds.count(id)) << id;
        }
    // There must be as many buttons as pictures, so a button added without a picture, or the
    // reverse, fails here.
    EXPECT_EQ(buttons, res::kToolBarImageCount);
}

// Google Test makes a new object for each test, so each one gets an empty folder of its own,
// removed with the object. RecentFileListTest and DocumentFileTest are both aliases of this class:
// a change here reaches both.
class TempFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Gives a path inside the folder and creates nothing, which the tests use for files that must
    // not exist.
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The bytes are on disk once the call is over, because QFile closes the file when f goes out
    // of scope. The check is an EXPECT, since an ASSERT cannot be used in a function that returns
    // a value.
    QString Make(const QString& name, const QByteArray& bytes = "x") const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
};

using RecentFileListTest = TempFiles;

TEST_F(RecentFileListTest, KeepsTheLatestFirstWithoutDuplicates) {
    // Room for four, so adding the fifth path pushes out a, the oldest.
    CRecentFileList list(4);
    const QString a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d"), e = Make("e");
    for (const QString& p : {a, b, c, d, e}) list.Add(p);
    EXPECT_EQ(list.Entries(), QStringList({e, d, c, b}));
    // Another spelling of a path already listed: it must be recognised as c and moved to the
    // front, not added as a fifth.
    list.Add(dir.path() + "/./c");
    EXPECT_EQ(list.Entries(), QStringList({c, e, d, b}));
    // Positions count from 0, so this takes out e, the second entry.
    list.Remove(1);
    EXPECT_EQ(list.Entries(), QStringList({c, d, b}));
    // A position past the end changes nothing.
    list.Remove(7);
    EXPECT_EQ(list.Count(), 3);
    // A file that is gone stays listed: only a failed open takes an entry out.
    QFile::remove(d);
    EXPECT_EQ(list.Entries(), QStringList({c, d, b}));
}

// Only File3 survives the reading. File1 holds two values instead of one path, File2 is relative,
// File4 repeats File3, and File5 and File9 lie beyond a list of four. Were b taken from any of
// them, the list would not be just a.
TEST_F(RecentFileListTest, ReadsOnlyUsableEntriesAndWritesACleanSection) {
    const QString a = Make("a"), b = Make("b");
    QSettings settings(Path("profile.ini"), QSettings::IniFormat);
    settings.beginGroup("Recent File List");
    settings.setValue("File1", QStringList({a, b}));
    settings.setValue("File2", QString("relative/name"));
    settings.setValue("File3", a);
    settings.setValue("File4", a);
    settings.setValue("File5", b);  // beyond the list's size
    settings.setValue("File9", b);
    settings.endGroup();
    CRecentFileList list(4);
    list.ReadList(settings);
    EXPECT_EQ(list.Entries(), QStringList({a}));

    list.Add(b);
    list.WriteList(settings);
    // Brings the changes into the file before a second QSettings object looks at it.
    settings.sync();
    QSettings again(Path("profile.ini"), QSettings::IniFormat);
    again.beginGroup("Recent File List");
    // Old keys must go as well: had File3 to File9 stayed behind, the next reading would find
    // entries that are no longer in the list.
    EXPECT_EQ(again.childKeys(), QStringList({"File1", "File2"}));
    EXPECT_EQ(again.value("File1").toString(), b);
}

// The path is judged by its text alone: it must be absolute, not empty, not too long and without a
// zero character. 5000 characters are more than the 4096 Linux allows for a path, and a zero
// character would cut the path short in system calls.
TEST_F(RecentFileListTest, UsableEntries) {
    const QString file = Make("f");
    EXPECT_TRUE(CRecentFileList::IsUsableEntry(file));
    EXPECT_FALSE(CRecentFileList::IsUsableEntry(""));
    EXPECT_FALSE(CRecentFileList::IsUsableEntry("f"));
    EXPECT_FALSE(CRecentFileList::IsUsableEntry("/" + QString(5000, 'x')));
    EXPECT_FALSE(CRecentFileList::IsUsableEntry(file + QChar(0)));
    // What is at the path is for opening it to find out.
    EXPECT_TRUE(CRecentFileList::IsUsableEntry(Path("gone")));
    EXPECT_TRUE(CRecentFileList::IsUsableEntry("/media/usb-stick/run.dat"));
    // A folder and a device pass here too. A folder is turned away later, by
    // CheckDocumentReadable.
    EXPECT_TRUE(CRecentFileList::IsUsableEntry(dir.path()));
    EXPECT_TRUE(CRecentFileList::IsUsableEntry("/dev/null"));
}

// Were entries dropped because their file is absent, one start with the stick unplugged would lose
// them for good. So they must come through both the reading and the writing, in their old order.
TEST_F(RecentFileListTest, EntriesOfFilesNotThereNowAreReadAndWrittenBack) {
    const QString a = Make("a");
    const QString away = "/media/usb-stick-not-mounted/run.dat";
    QSettings settings(Path("profile.ini"), QSettings::IniFormat);
    settings.beginGroup("Recent File List");
    settings.setValue("File1", away);
    settings.setValue("File2", a);
    settings.setValue("File3", Path("gone"));
    settings.endGroup();
    CRecentFileList list(4);
    list.ReadList(settings);
    EXPECT_EQ(list.Entries(), QStringList({away, a, Path("gone")}));
    list.WriteList(settings);
    settings.sync();
    QSettings again(Path("profile.ini"), QSettings::IniFormat);
    EXPECT_EQ(again.value("Recent File List/File1").toString(), away);
    EXPECT_EQ(again.value("Recent File List/File3").toString(), Path("gone"));
}

// The number counts from 1, and the & before it makes it the menu's shortcut key. An & in the name
// is doubled, or the menu would take it for another shortcut. A file in the current folder shows
// its name alone, any other its shortened path. There the doubling comes after the shortening, so
// the added characters do not count towards the 30.
TEST_F(RecentFileListTest, MenuTexts) {
    CRecentFileList list(4);
    const QString here = Make("R&D.dat");
    list.Add(here);
    EXPECT_EQ(list.MenuText(0, dir.path()), "&1 R&&D.dat");
    EXPECT_EQ(list.MenuText(0, "/somewhere/else"),
              "&1 " + AbbreviatePath(here, 30).replace("&", "&&"));
}

TEST(AbbreviatePath, ShortensLeadingFoldersFirst) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/ana/run.dat", "/home/ana/run.dat"},
        {"/home/ana/experiments/2024/march/run.dat", "/.../2024/march/run.dat"},
        {"/home/ana/experiments/2024/march/hand-over-object.dat", "/.../hand-over-object.dat"},
        {"/a/an-extremely-long-file-name-of-a-run.dat", "an-extremely-long-file-name-of-a-run.dat"},
        {"relative/folders/that/are/long/run.dat", ".../that/are/long/run.dat"},
    };
    for (const auto& c : cases) {
        const QString shown = AbbreviatePath(c.path, 30);
        EXPECT_EQ(shown.toStdString(), c.shown) << c.path;
    }
}

using DocumentFileTest = TempFiles;

// A regular file passes; a missing path, a folder and a pipe do not, and the reason comes back
// through the pointer.
TEST_F(DocumentFileTest, OpeningChecksReadabilityAndReadsNothing) {
    QString why;
    EXPECT_TRUE(CheckDocumentReadable(Make("data", "1 2 3"), &why));
    EXPECT_FALSE(CheckDocumentReadable(Path("gone"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(CheckDocumentReadable(dir.path(), &why));
    // A pipe is never opened: opening it would wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    EXPECT_FALSE(CheckDocumentReadable(Path("pipe"), &why));
    // The variable has been used by the calls before, so the full text is compared: an old reason
    // left in it would not match.
    EXPECT_EQ(why, "not a regular file");
}

// The second argument says that replacing was agreed. Without it the call may create a file but
// must leave alone whatever is already at the path; the sizes show that, 8 being the length of
// "precious".
TEST_F(DocumentFileTest, SavingNeverEmptiesAFileUnlessReplacingWasAgreed) {
    QString why;
    const QString fresh = Path("fresh.pzt");
    EXPECT_EQ(WriteEmptyDocument(fresh, false, &why), SaveOutcome::kWritten);
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(QFileInfo(fresh).size(), 0);

    const QString kept = Make("kept.dat", "precious");
    EXPECT_EQ(WriteEmptyDocument(kept, false, &why), SaveOutcome::kFailed);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(QFileInfo(kept).size(), 8);

    // A link to a file is a file that exists, whether or not its target does.
    const QString target = Make("target.dat", "precious");
    ASSERT_TRUE(QFile::link(target, Path("link")));
    EXPECT_EQ(WriteEmptyDocument(Path("link"), false, &why), SaveOutcome::kFailed);
    EXPECT_EQ(QFileInfo(target).size(), 8);
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling")));
    EXPECT_EQ(WriteEmptyDocument(Path("dangling"), false, &why), SaveOutcome::kFailed);
    // Writing through the dangling link would have created its target, so the target must still be
    // missing.
    EXPECT_FALSE(QFileInfo::exists(Path("nowhere")));

    // The same file that was refused above is emptied once replacing is agreed, so the refusal
    // came from the flag and not from the file.
    EXPECT_EQ(WriteEmptyDocument(kept, true, &why), SaveOutcome::kWritten);
    EXPECT_EQ(QFileInfo(kept).size(), 0);
    // A missing folder is not created on the way; the call fails.
    EXPECT_EQ(WriteEmptyDocument(Path("no folder/x.pzt"), false, &why), SaveOutcome::kFailed);
}

}  // namespace
