// The camera on the command line: --center, --eye and --fovy for the window too, --camera with
// a file of named views, and what is told when either is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/CameraFile.h"
#include "app/CommandLine.h"

namespace {

// Gives each test a folder of its own for camera files and removes it afterwards.
class CameraOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to the literal, because mkdtemp writes the folder's real name
        // over the X's.
        char pattern[] = "/tmp/tactilo-camera-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removing a file needs rights on its folder, not on the file, so one that a test made
    // unreadable goes as well.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned. That lets the case table below call Write in the
        // middle of an argument list.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static CommandLineInfo Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

    std::string dir;
};

// Compares without a tolerance: numbers from the command line or a file must arrive as exactly the
// double the literal gives.
void ExpectPose(const CameraPose& p, Vec3 center, Vec3 eye, double fovy) {
    EXPECT_EQ(p.center.x, center.x);
    EXPECT_EQ(p.center.y, center.y);
    EXPECT_EQ(p.center.z, center.z);
    EXPECT_EQ(p.eye.x, eye.x);
    EXPECT_EQ(p.eye.y, eye.y);
    EXPECT_EQ(p.eye.z, eye.z);
    EXPECT_EQ(p.fovy, fovy);
}

TEST_F(CameraOptions, TheCameraOptionsSetTheWindowsStartCameraAndMakeAnAnalysisWindow) {
    const CommandLineInfo info = Parse({"--center", "1,2,3", "--eye", "4,5,6.5", "--fovy", "33"});
    ASSERT_EQ(info.action, CommandLineInfo::kRun) << info.error;
    // No analysis option is given, so the camera options alone bring up the bar.
    EXPECT_TRUE(info.replay.showBar);
    ExpectPose(StartCamera(info), {1, 2, 3}, {4, 5, 6.5}, 33);
    // One of them alone: the rest from the initial camera.
    const CommandLineInfo eyeOnly = Parse({"--eye=3,0,12"});
    ASSERT_EQ(eyeOnly.action, CommandLineInfo::kRun) << eyeOnly.error;
    // Only the eye is replaced. The centre (0, -1, 0) and the angle 20 are those of the initial
    // camera, as the check without options below shows.
    ExpectPose(StartCamera(eyeOnly), {0, -1, 0}, {3, 0, 12}, 20);
    // Without them: the initial camera, and no analysis window.
    const CommandLineInfo plain = Parse({});
    EXPECT_FALSE(plain.replay.showBar);
    ExpectPose(StartCamera(plain), {0, -1, 0}, {10, -2, 20}, 20);
}

TEST_F(CameraOptions, ACameraFileGivesNamedViewsTheFirstOneTheStartCamera) {
    // The comment and the empty line give no view. The second view has leading blanks, a tab after
    // its name, trailing blanks, a CR before the newline and its options in another order, and
    // must read like the first.
    const std::string path = Write("views.txt",
                                   "# figures of the paper\n"
                                   "\n"
                                   "fig-2 --center 0,-1,0 --eye 4,2,9 --fovy 12\n"
                                   "  side\t--eye 22,-1,0 --fovy 25 --center 0,-1,0  \r\n");
    const CommandLineInfo info = Parse({"--camera", path});
    ASSERT_EQ(info.action, CommandLineInfo::kRun) << info.error;
    EXPECT_TRUE(info.replay.showBar);
    ASSERT_EQ(info.camera.views.size(), 2u);
    EXPECT_EQ(info.camera.views[0].name, "fig-2");
    // The name comes without the blanks in front of it.
    EXPECT_EQ(info.camera.views[1].name, "side");
    ExpectPose(info.camera.views[1].pose, {0, -1, 0}, {22, -1, 0}, 25);
    ExpectPose(StartCamera(info), {0, -1, 0}, {4, 2, 9}, 12);
    // The options given beside it win over its first view, one by one.
    const CommandLineInfo both = Parse({"--camera", path, "--fovy", "40"});
    ASSERT_EQ(both.action, CommandLineInfo::kRun) << both.error;
    // Centre and eye are still those of fig-2, and only the angle 20 or 12 that would have applied
    // gives way to 40.
    ExpectPose(StartCamera(both), {0, -1, 0}, {4, 2, 9}, 40);
    // An export takes it as well.
    const CommandLineInfo exporting = Parse({"--camera", path, "--screenshot-to", "a.png"});
    ASSERT_EQ(exporting.action, CommandLineInfo::kRun) << exporting.error;
    ExpectPose(StartCamera(exporting), {0, -1, 0}, {4, 2, 9}, 12);
}

TEST_F(CameraOptions, AFileWrittenBackReadsAsTheSameViews) {
    std::vector<NamedCamera> views = {{"a", {{0.1, 1.0 / 3, -7}, {1e-5, 2, 3e10}, 17.25}},
                                      {"b", {{0, 0, 0}, {1, 1, 1}, 90}}};
    KeepNamedCamera(views, {"a", {{1, 1, 1}, {2, 2, 2}, 10}});  // replaces, keeps the place
    // An unknown name is added at the end, so two views, one replaced and one added, make three.
    KeepNamedCamera(views, {"c", {{0, 0, 0}, {0, 0, 5}, 30}});
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].name, "a");
    const std::string path = Write("back.txt", CameraFileText(views));
    std::vector<NamedCamera> read;
    // An empty string means success; otherwise it is the message to show.
    ASSERT_EQ(ReadCameraFile(path, &read), "");
    // Fatal if it fails, since the loop uses one index for both vectors.
    ASSERT_EQ(read.size(), views.size());
    for (size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(read[k].name, views[k].name);
        ExpectPose(read[k].pose, views[k].pose.center, views[k].pose.eye, views[k].pose.fovy);
    }
}

TEST_F(CameraOptions, BadCameraInputIsOneLineThatSaysWhereAndWhy) {
    const std::string good = "a --center 0,0,0 --eye 0,0,5 --fovy 20\n";
    const std::string unreadable = Write("secret.txt", good);
    chmod(unreadable.c_str(), 0);
    // Root may read a file whatever its mode, so the permission case at the end is left out for
    // root.
    const bool root = geteuid() == 0;
    // Where whole is false only the start of the message is fixed, and its remaining words may
    // change without breaking the test.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string says;  // the whole message, or its start
        bool whole;
    } cases[] = {
        {"missing",
         {"--camera", dir + "/none.txt"},
         "cannot read the camera file '" + dir + "/none.txt': No such file or directory",
         true},
        {"a folder",
         {"--camera", dir},
         "cannot read the camera file '" + dir + "': not a regular file",
         true},
        {"malformed line",
         {"--camera", Write("bad.txt", good + "\nb --center 0,0,0 --eye\n")},
         dir + "/bad.txt:3: expected NAME --center X,Y,Z --eye X,Y,Z --fovy D",
         true},
        {"two numbers",
         {"--camera", Write("two.txt", "a --center 0,0 --eye 0,0,5 --fovy 20\n")},
         dir + "/two.txt:1: --center needs three numbers X,Y,Z, not '0,0'",
         true},
        {"not finite",
         {"--camera", Write("inf.txt", good + "b --center 0,nan,0 --eye 0,0,5 --fovy 20\n")},
         dir + "/inf.txt:2: --center needs finite numbers",
         true},
        {"infinite fovy",
         {"--camera", Write("fov.txt", "a --center 0,0,0 --eye 0,0,5 --fovy inf\n")},
         dir + "/fov.txt:1: --fovy needs a finite number",
         true},
        {"eye at the centre",
         {"--camera", Write("same.txt", "a --center 1,2,3 --eye 1,2,3 --fovy 20\n")},
         dir + "/same.txt:1: the eye is at the look-at point: --eye and --center must differ",
         true},
        {"a name only",
         {"--camera", Write("name.txt", "lonely\n")},
         dir + "/name.txt:1: expected",
         false},
        {"no view",
         {"--camera", Write("empty.txt", "# nothing\n")},
         "the camera file '" + dir + "/empty.txt' holds no view",
         true},
        {"eye at the centre on the command line",
         {"--center", "1,2,3", "--eye", "1,2,3"},
         "the eye is at the look-at point: --eye and --center must differ",
         true},
        {"straight down on the command line",
         {"--center", "0,0,0", "--eye", "0,9,0"},
         "the camera cannot look straight up or down",
         false},
        {"eye at the file's centre",
         {"--camera", Write("c.txt", good), "--eye", "0,0,0"},
         "the eye is at the look-at point",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case has a valid file and a valid option that clash only once joined: the
        // file's centre is 0,0,0 and --eye is the same point. The check therefore has to look at
        // the camera after the options have replaced the file's values.
        const CommandLineInfo info = Parse(c.args);
        ASSERT_EQ(info.action, CommandLineInfo::kError);
        EXPECT_EQ(info.error.find('\n'), std::string::npos) << info.error;
        if (c.whole)
            EXPECT_EQ(info.error, c.says);
        else
            EXPECT_EQ(info.error.rfind(c.says, 0), 0u) << info.error;
    }
    if (!root) {
        const CommandLineInfo info = Parse({"--camera", unreadable});
        ASSERT_EQ(info.action, CommandLineInfo::kError);
        EXPECT_EQ(info.error,
                  "cannot read the camera file '" + unreadable + "': Permission denied");
        // The command line itself was well formed, so the message does not point to the help.
        EXPECT_FALSE(info.suggestHelp);
    }
}

TEST_F(CameraOptions, HelpNamesTheCameraOptions) {
    const std::string help = HelpText();
    // The text must hold each option together with its argument's form, not just its name.
    for (const char* option : {"--center X,Y,Z", "--eye X,Y,Z", "--fovy D", "--camera FILE"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
