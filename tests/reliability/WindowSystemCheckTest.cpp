// What the start-up check reads from the command line and the environment, and what it decides,
// with stand-ins for what the system offers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/WindowSystemCheck.h"

namespace {
// The pointers lead into the strings' own buffers, so args must outlive the result and stay
// unchanged in the meantime. No null pointer is added at the end; a test that needs one appends
// it.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (std::string& a : args) out.push_back(a.data());
    return out;
}

// Only display ":0", the compositor when said so, and the devices named.
struct Offered {
    bool wayland = false;
    std::vector<std::string> devices;
    bool drm = false;
    // Each probe writes here before it answers, so a probe that failed is listed too.
    std::vector<std::string> asked;  // what was probed, in order
};

Offered Compositor() {
    Offered o;
    o.wayland = true;
    return o;
}
Offered Device(const std::string& path) {
    Offered o;
    o.devices = {path};
    return o;
}
Offered DrmCard() {
    Offered o;
    o.drm = true;
    return o;
}

// The returned probes hold offered by reference: it must live as long as they are used, and after
// the check its asked list shows what they were called with.
WindowSystemProbes Probes(Offered& offered) {
    return {
        [&](const std::string& display, std::string* why) {
            offered.asked.push_back("x " + display);
            if (display == ":0") return true;
            *why = "cannot connect to display \"" + display + "\"";
            return false;
        },
        [&](std::string* why) {
            offered.asked.push_back("wayland");
            if (!offered.wayland) *why = "no compositor";
            return offered.wayland;
        },
        [&](const std::string& device, std::string* why) {
            offered.asked.push_back("device " + device);
            for (const std::string& d : offered.devices)
                if (d == device) return true;
            // This probe can be called with no place for the reason, hence the test. The two above
            // write through why when they fail, so they need a valid pointer.
            if (why) *why = "cannot open " + device;
            return false;
        },
        [&] {
            offered.asked.push_back("drm");
            return offered.drm;
        },
    };
}

// A platform name comes out in lower case, a list is split at semicolons with empty entries
// dropped, and the text after the first colon stays whole: "linuxfb:fb=/dev/fb1:size=800x600;;xcb"
// gives linuxfb with options "fb=/dev/fb1:size=800x600", then xcb. The args hold no program name
// here, so an option may be the first element.
TEST(WindowSystemCheck, ReadsThePlatformAndTheDisplayAsQtDoes) {
    const struct {
        std::vector<std::string> args;
        const char* platformEnv;
        const char* displayEnv;
        std::vector<std::string> names;
        std::string firstOptions;
        std::string display;
    } cases[] = {
        {{}, nullptr, ":0", {"xcb"}, "", ":0"},
        {{}, "", nullptr, {"xcb"}, "", ""},
        {{"-display", ":3"}, "xcb", ":0", {"xcb"}, "", ":3"},
        {{"--display", ":3"}, "xcb", ":0", {"xcb"}, "", ":3"},
        {{"-platform", "offscreen"}, "xcb", ":0", {"offscreen"}, "", ":0"},
        {{"--platform", "Wayland"}, "xcb", ":0", {"wayland"}, "", ":0"},
        {{}, "wayland;xcb", ":0", {"wayland", "xcb"}, "", ":0"},
        {{},
         "linuxfb:fb=/dev/fb1:size=800x600;;xcb",
         nullptr,
         {"linuxfb", "xcb"},
         "fb=/dev/fb1:size=800x600",
         ""},
        // An option without its value is no option, as for Qt.
        {{"file.dat", "-display"}, "xcb", ":0", {"xcb"}, "", ":0"},
    };
    // Taken by copy because the table is const, while Argv needs strings it can point into as
    // char*.
    for (auto c : cases) {
        std::vector<char*> argv = Argv(c.args);
        const WindowSystemRequest r = ReadWindowSystemRequest(argv, c.platformEnv, c.displayEnv);
        std::vector<std::string> names;
        for (const auto& p : r.platforms) names.push_back(p.name);
        EXPECT_EQ(names, c.names) << c.platformEnv;
        // Only the first platform's options are compared; a list's later entries are checked by
        // name alone.
        EXPECT_EQ(r.platforms.front().options, c.firstOptions);
        EXPECT_EQ(r.display, c.display);
    }
}

// The rows show three results: 0 to go on, 1 when what was asked for has no window system or is
// not available, and 2 when no display is named at all. In that last case nothing is probed.
TEST(WindowSystemCheck, DecidesByWhatIsThere) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* platform;
        const char* display;
        Offered offered;
        int status;
        std::string messageStart;
        // Compared as a whole list, so a needless probe or a changed order fails the case as well.
        // For "wayland;xcb" the compositor is asked first and display ":0" only after it has
        // failed.
        std::vector<std::string> asked;
    } cases[] = {
        {"a live display", {}, "xcb", ":0", {}, 0, "", {"x :0"}},
        {"-display names a dead one",
         {"-display", ":77"},
         "xcb",
         ":0",
         {},
         1,
         "tactilo: cannot connect to display \":77\"\n",
         {"x :77"}},
        {"no display at all", {}, "xcb", nullptr, {}, 2, "tactilo: no display: ", {}},
        {"offscreen asks nothing",
         {},
         "offscreen",
         ":0",
         {},
         1,
         "tactilo: the offscreen platform has no window system",
         {}},
        {"wayland without a compositor",
         {},
         "wayland",
         ":0",
         {},
         1,
         "tactilo: platform wayland is not available: no compositor\n",
         {"wayland"}},
        {"wayland with one", {}, "wayland", ":0", Compositor(), 0, "", {"wayland"}},
        {"the list goes on to xcb", {}, "wayland;xcb", ":0", {}, 0, "", {"wayland", "x :0"}},
        {"linuxfb on its default device",
         {},
         "linuxfb",
         ":0",
         Device("/dev/fb0"),
         0,
         "",
         {"device /dev/fb0"}},
        {"linuxfb on a named device",
         {},
         "linuxfb:fb=/dev/fb7",
         ":0",
         {},
         1,
         "tactilo: platform linuxfb is not available: cannot open /dev/fb7\n",
         {"device /dev/fb7"}},
        {"eglfs with a DRM card", {}, "eglfs", ":0", DrmCard(), 0, "", {"drm"}},
        {"eglfs with nothing",
         {},
         "eglfs",
         ":0",
         {},
         1,
         "tactilo: platform eglfs is not available",
         {"drm", "device /dev/fb0"}},
        {"any other platform is left to Qt", {}, "vnc", nullptr, {}, 0, "", {}},
    };
    // The copy also gives the case an Offered of its own for the probes to write to.
    for (auto c : cases) {
        std::vector<char*> argv = Argv(c.args);
        const WindowSystemRequest request = ReadWindowSystemRequest(argv, c.platform, c.display);
        const WindowSystemVerdict v = CheckWindowSystem(request, Probes(c.offered));
        EXPECT_EQ(v.exitStatus, c.status) << c.name << ": " << v.message;
        // Only the start of the message is compared, so a row may leave out wording that is free
        // to change.
        EXPECT_EQ(v.message.substr(0, c.messageStart.size()), c.messageStart) << c.name;
        EXPECT_EQ(c.offered.asked, c.asked) << c.name;
    }
}

// Of the six arguments the two joined options are taken out and four stay, in their old order. The
// later value, ":6", wins over ":5", and the search stops at "--".
TEST(WindowSystemCheck, AJoinedDisplayOptionBecomesDisplay) {
    std::vector<std::string> args = {"tactilo",      "-display=:5", "a.dat",
                                     "--display=:6", "--",          "-display=:7"};
    std::vector<char*> argv = Argv(args);
    // As in main, a null pointer follows the last argument and argc does not count it. It starts
    // at index 6 and must have moved to index 4 once two arguments are gone.
    argv.push_back(nullptr);
    int argc = 6;
    ::setenv("DISPLAY", ":0", 1);
    TakeJoinedDisplayOption(argc, argv.data());
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "a.dat");
    EXPECT_STREQ(argv[2], "--");
    EXPECT_STREQ(argv[3], "-display=:7");  // after "--" it is a file name
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_STREQ(std::getenv("DISPLAY"), ":6");
}
}  // namespace
