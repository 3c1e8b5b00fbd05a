#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

// The window system Qt will be asked for, looked at before the application object exists, so
// that a display or platform that is not there is one line of the program's own and status 1,
// never an abort inside Qt.
struct WindowSystemRequest {
    struct Platform {
        std::string name;     // lower case, as Qt looks plugins up
        std::string options;  // what followed the first ':', if anything
    };
    // Tried in this order, as Qt does: -platform, else QT_QPA_PLATFORM, split at ';'.
    std::vector<Platform> platforms;
    std::string spelled;  // the platform text as given, for messages
    // The X display: -display (or --display), else DISPLAY; empty when neither names one.
    std::string display;
};

// args without the program's name; platformEnv and displayEnv may be null.
WindowSystemRequest ReadWindowSystemRequest(std::span<char* const> args, const char* platformEnv,
                                            const char* displayEnv);

// What the system offers, asked only as far as needed.
struct WindowSystemProbes {
    std::function<bool(const std::string& display, std::string* why)> xDisplay;
    std::function<bool(std::string* why)> wayland;
    std::function<bool(const std::string& device, std::string* why)> device;
    std::function<bool()> drmCard;
};
WindowSystemProbes SystemWindowSystemProbes();

struct WindowSystemVerdict {
    int exitStatus = 0;   // 0: go on and make the application object
    std::string message;  // what to print on stderr otherwise, ending in a line break
};
WindowSystemVerdict CheckWindowSystem(const WindowSystemRequest& request,
                                      const WindowSystemProbes& probes);

// Qt knows "-display NAME" only; "-display=NAME" and "--display=NAME" become DISPLAY and leave
// argv, so that the check and Qt see the same display.
void TakeJoinedDisplayOption(int& argc, char** argv);

// All of the above for main: 0 to go on (with BeginPlatformStart done), otherwise the exit
// status, the message printed.
int CheckWindowSystemBeforeStart(int& argc, char** argv);
