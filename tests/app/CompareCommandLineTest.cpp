// The options that add recordings to compare: what they set, which run each name goes to, and
// the mistakes told in one line.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// Shows the arguments of a failed case. The brackets keep an empty argument visible: "--compare"
// with an empty path becomes [--compare][].
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += "[" + a + "]";
    return joined;
}

TEST(CompareCommandLine, ReadsTheRecordingsNamesLayoutAndStep) {
    const std::vector<std::string> args = {
        "--data", "a/gl.dat",    "--name", "before", "--compare", "b/gl.dat", "--compare",
        "c.dat",  "--name=late", "--sync", "record", "--layout",  "overlay",  "--plot-diff"};
    const CommandLineInfo info = ParseCommandLine(args);
    ASSERT_EQ(info.action, CommandLineInfo::kRun) << info.error;
    // The recording from --data is not among these paths, but it does have the first place in the
    // names, so names[i + 1] belongs to paths[i] and there is one name more than there are paths.
    EXPECT_EQ(info.compare.paths, (std::vector<std::string>{"b/gl.dat", "c.dat"}));
    // The name after c.dat is c.dat's; b/gl.dat keeps its own.
    EXPECT_EQ(info.compare.names, (std::vector<std::string>{"before", "", "late"}));
    // A name goes to the recording given last before it: "before" to a/gl.dat, "late" to c.dat.
    // The empty string marks a run that was given none.
    EXPECT_EQ(info.compare.layout, CompareOptions::kOverlay);
    EXPECT_TRUE(info.compare.byRecord);
    EXPECT_TRUE(info.compare.plotDiff);
    EXPECT_TRUE(info.replay.showBar);  // comparing is analysis

    const CommandLineInfo side = ParseCommandLine(std::vector<std::string>{"--compare", "b.dat"});
    // Without --layout and --sync the panes stand side by side and the runs are matched by time.
    EXPECT_EQ(side.compare.layout, CompareOptions::kSide);
    EXPECT_FALSE(side.compare.byRecord);

    const std::vector<std::string> exporting = {
        "--compare", "b.dat", "--labels", "--export-png", "frames", "--start-time", "1"};
    const CommandLineInfo e = ParseCommandLine(exporting);
    ASSERT_EQ(e.action, CommandLineInfo::kRun) << e.error;
    // Labels are accepted here because an export is asked for; the same option without one is
    // among the mistakes below.
    EXPECT_TRUE(e.compare.labels);
    EXPECT_EQ(e.exporting.kind, ExportOptions::kPng);
}

TEST(CompareCommandLine, RefusesMistakesInOneLine) {
    // Each case holds one mistake. The first has four --compare options which, with the main
    // recording, make five runs, one more than allowed. The last two give --follow before and
    // after --compare, so the refusal must not depend on the order.
    const std::vector<std::vector<std::string>> cases = {
        {"--compare", "a", "--compare", "b", "--compare", "c", "--compare", "d"},  // five runs
        {"--compare", ""},
        {"--compare"},
        {"--layout", "side"},  // nothing to compare
        {"--compare", "a", "--layout", "grid"},
        {"--compare", "a", "--sync", "frame"},
        {"--compare", "a", "--sync", "record", "--sync", "both"},
        {"--compare", "a", "--name", "x", "--name", "y"},  // two names for one run
        {"--compare", "a", "--name", ""},
        {"--compare", "a", "--labels"},  // labels are for an export
        {"--compare", "a", "--plot-diff", "--screenshot-to", "p.png"},
        {"--compare", "a", "--plot-diff=yes"},
        {"--compare", "a", "--follow"},  // the places are counted once
        {"--follow", "--compare", "a"},
    };
    for (const auto& args : cases) {
        const CommandLineInfo info = ParseCommandLine(args);
        EXPECT_EQ(info.action, CommandLineInfo::kError) << Joined(args);
        // A refusal without a reason would leave the user with nothing to go on, so the error
        // state alone is not enough.
        EXPECT_FALSE(info.error.empty()) << Joined(args);
        EXPECT_EQ(info.error.find('\n'), std::string::npos) << Joined(args);
    }
    const std::vector<std::string> five = {"--compare", "a", "--compare", "b",
                                           "--compare", "c", "--compare", "d"};
    // The message has to state the limit itself, not only that there are too many.
    EXPECT_NE(ParseCommandLine(five).error.find("four"), std::string::npos);
    const std::vector<std::string> following = {"--follow", "--compare", "a"};
    EXPECT_NE(ParseCommandLine(following).error.find("--follow"), std::string::npos);
}

TEST(CompareCommandLine, NameIsOursAndTheSingleDashNameQts) {
    const std::vector<std::string> args = {"--name",    "before", "-name",        "tactilo-class",
                                           "--compare", "b.dat",  "--name=after", "--sync",
                                           "record",    "-sync"};
    // Ten arguments go in and seven come out. -name goes together with its value "tactilo-class",
    // while -sync goes alone as it takes none. The spellings with two dashes stay, values
    // included, whether joined by "=" or not.
    EXPECT_EQ(WithoutQtOptions(args),
              (std::vector<std::string>{"--name", "before", "--compare", "b.dat", "--name=after",
                                        "--sync", "record"}));
    EXPECT_NE(HelpText().find("--compare PATH"), std::string::npos);
    EXPECT_NE(HelpText().find("--layout side|overlay"), std::string::npos);
}

}  // namespace
