/*
 * Decides before Qt starts whether one of the requested platforms can show a window, and otherwise
 * prints why and returns an exit status. CheckWindowSystemBeforeStart first moves a joined display
 * option into the environment, then reads the request from arguments and environment, probes the
 * platforms in their order and stops at the first that is available. The checks reach the system
 * through the probes passed in, so the decision itself depends only on its arguments. On success
 * the platform text goes to BeginPlatformStart as it was spelled.
 */
#include "app/WindowSystemCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/Display.h"

namespace {
// Qt takes "--name" for "-name" in its own options.
std::string_view QtOptionName(std::string_view arg) {
    // Only one dash is removed, so a lone "--" becomes "-", which TakeJoinedDisplayOption relies
    // on.
    if (arg.starts_with("--")) arg.remove_prefix(1);
    return arg;
}

// Splits a ';'-separated list into names and options: "linuxfb:fb=/dev/fb1;xcb" gives linuxfb with
// "fb=/dev/fb1", then xcb with none. Names are lowercased for the comparisons later; options keep
// their case, as they can hold paths.
std::vector<WindowSystemRequest::Platform> SplitPlatforms(const std::string& text) {
    std::vector<WindowSystemRequest::Platform> out;
    size_t start = 0;
    // When no ';' is left, end is the text's size and start becomes size + 1, which ends the loop.
    // A start equal to the size is still valid and yields an empty item.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        WindowSystemRequest::Platform p;
        p.name = item.substr(0, colon);
        if (colon != std::string::npos) p.options = item.substr(colon + 1);
        std::transform(p.name.begin(), p.name.end(), p.name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Empty items are dropped, so a text such as ";" gives an empty list, which
        // CheckWindowSystem reports.
        if (!p.name.empty()) out.push_back(p);
        start = end + 1;
    }
    return out;
}

// The value of option "key=value" in a platform's ':'-separated options.
std::string PlatformOption(const std::string& options, const std::string& key) {
    size_t start = 0;
    while (start <= options.size()) {
        const size_t end = std::min(options.find(':', start), options.size());
        const std::string_view item(options.data() + start, end - start);
        // The "=" is part of the comparison, so key "fb" does not match an option such as "fbx=1".
        // The first match wins.
        if (item.starts_with(key + "=")) return std::string(item.substr(key.size() + 1));
        start = end + 1;
    }
    return {};
}

bool IsHeadless(const std::string& name) {
    return name == "offscreen" || name == "minimal" || name == "minimalegl";
}

// An unset display is kept apart from a failed probe because it can lead to its own message and
// exit status.
enum class Availability { kYes, kNo, kNoDisplaySet };

Availability Probe(const WindowSystemRequest::Platform& p, const WindowSystemRequest& request,
                   const WindowSystemProbes& probes, std::string* why) {
    if (p.name == "xcb") {
        if (request.display.empty()) return Availability::kNoDisplaySet;
        // The probe writes to why itself, so its reason does not get the "platform ... is not
        // available" wording used for the others.
        return probes.xDisplay(request.display, why) ? Availability::kYes : Availability::kNo;
    }
    std::string reason;
    bool available = true;
    if (p.name.starts_with("wayland")) {
        available = probes.wayland(&reason);
    } else if (p.name == "linuxfb") {
        const std::string fb = PlatformOption(p.options, "fb");
        if (!fb.empty()) {
            available = probes.device(fb, &reason);
        } else {
            // Only the first device reports a reason, so when both fail the message speaks of
            // /dev/fb0.
            available =
                probes.device("/dev/fb0", &reason) || probes.device("/dev/graphics/fb0", nullptr);
        }
    } else if (p.name == "eglfs") {
        available = probes.drmCard() || probes.device("/dev/fb0", nullptr);
        if (!available) reason = "no DRM card (/dev/dri/card*) or framebuffer can be opened";
    }
    // Any other platform is left to Qt to try; BeginPlatformStart catches its failure.
    if (!available && why) *why = "platform " + p.name + " is not available: " + reason;
    return available ? Availability::kYes : Availability::kNo;
}

const char* const kNoDisplayMessage =
    "tactilo: no display: the DISPLAY environment variable is not set\n"
    "tactilo needs an X display: run it on a desktop session, or without one\n"
    "under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1280x1024x24\" tactilo\n";
}  // namespace

WindowSystemRequest ReadWindowSystemRequest(std::span<char* const> args, const char* platformEnv,
                                            const char* displayEnv) {
    WindowSystemRequest request;
    // The environment gives the starting values; options on the command line then override them,
    // and the last one given wins.
    std::string platform = platformEnv != nullptr ? platformEnv : "";
    if (displayEnv != nullptr) request.display = displayEnv;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == nullptr) continue;
        const std::string_view name = QtOptionName(args[i]);
        // An option that is the last argument has no value and is ignored. Taking the value
        // advances i, so the value is not itself read as an option.
        if (name == "-platform" && i + 1 < args.size()) {
            platform = args[++i];
        } else if (name == "-display" && i + 1 < args.size()) {
            request.display = args[++i];
        }
    }
    if (platform.empty()) platform = "xcb";
    // Kept as written, since the split list has lost case and empty items.
    request.spelled = platform;
    request.platforms = SplitPlatforms(platform);
    return request;
}

WindowSystemProbes SystemWindowSystemProbes() {
    return {XDisplayAvailable, WaylandCompositorRunning, DeviceOpenable, DrmCardAvailable};
}

WindowSystemVerdict CheckWindowSystem(const WindowSystemRequest& request,
                                      const WindowSystemProbes& probes) {
    std::vector<std::string> reasons;
    bool onlyAnUnsetDisplay = true;
    // Order matters: a usable platform ahead of a headless one is accepted, but with
    // "xcb;offscreen" and no display the loop goes on to offscreen and refuses with status 1.
    for (const WindowSystemRequest::Platform& p : request.platforms) {
        if (IsHeadless(p.name)) {
            // Qt would start on it, and the viewer would have no window to show.
            return {1, "tactilo: the " + p.name +
                           " platform has no window system, and tactilo is an interactive viewer "
                           "that needs one.\nWithout a display, --export-png, --export-video and "
                           "--screenshot-to make pictures and videos (see tactilo --help).\n"};
        }
        std::string why;
        const Availability a = Probe(p, request, probes, &why);
        if (a == Availability::kYes) return {};
        if (a == Availability::kNoDisplaySet) {
            why = "platform xcb is not available: no X display is set (DISPLAY or -display)";
        } else {
            onlyAnUnsetDisplay = false;
        }
        reasons.push_back(why);
    }
    if (reasons.empty())
        return {1, "tactilo: no platform is named in \"" + request.spelled + "\"\n"};
    // Status 2 is returned only if every platform listed was xcb without a display; one other
    // failure turns the result into status 1 with all reasons joined by "; ".
    if (onlyAnUnsetDisplay) return {2, kNoDisplayMessage};
    std::string message = "tactilo: ";
    for (size_t i = 0; i < reasons.size(); ++i) message += (i ? "; " : "") + reasons[i];
    return {1, message + "\n"};
}

// Removes "-display=value" arguments and puts the value in DISPLAY, where the later getenv finds
// it. The kept arguments move down within argv in their order, and argc is lowered to match.
void TakeJoinedDisplayOption(int& argc, char** argv) {
    // The program name, if there is one, is kept without being looked at.
    int kept = argc > 0 ? 1 : 0;
    bool options = true;
    for (int i = kept; i < argc; ++i) {
        const std::string_view name = QtOptionName(argv[i]);
        if (name == "-") options = false;  // "--": a file named like an option may follow
        // The value starts after "-display=" (9 characters) or "--display=" (10), so both
        // "-display=:1" and "--display=:1" set ":1".
        if (options && name.starts_with("-display=")) {
            ::setenv("DISPLAY", argv[i] + (argv[i][1] == '-' ? 10 : 9), 1);
            continue;
        }
        argv[kept++] = argv[i];
    }
    // Restores the null pointer that must end argv; if nothing was removed, the old one is still
    // in place.
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
}

int CheckWindowSystemBeforeStart(int& argc, char** argv) {
    // Has to come before DISPLAY is read below. A separate "-display value" still overrides the
    // joined form, because arguments are applied over the environment.
    TakeJoinedDisplayOption(argc, argv);
    const WindowSystemRequest request =
        ReadWindowSystemRequest(std::span<char* const>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
    const WindowSystemVerdict verdict = CheckWindowSystem(request, SystemWindowSystemProbes());
    if (verdict.exitStatus != 0) {
        std::fputs(verdict.message.c_str(), stderr);
        return verdict.exitStatus;
    }
    BeginPlatformStart(request.spelled);
    return 0;
}
