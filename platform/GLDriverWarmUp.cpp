#include "platform/GLDriverWarmUp.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>
#include <thread>

namespace {
// Ended at exit too, where a program stops before its view is made.
struct WarmUp {
    std::thread thread;
    Display* display = nullptr;
    void Wait() {
        if (thread.joinable()) thread.join();
    }
    ~WarmUp() {
        Wait();
        if (display) XCloseDisplay(display);
    }
};
WarmUp g_warmUp;
}  // namespace

void StartGLDriverWarmUp(const char* display) {
    if (g_warmUp.thread.joinable() || g_warmUp.display) return;
    const std::string name = display ? display : "";
    g_warmUp.thread = std::thread([name] {
        Display* connection = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!connection) return;
        // The frame buffer configurations need the driver's screen: it is loaded and set up.
        int count = 0;
        if (GLXFBConfig* configs = glXGetFBConfigs(connection, DefaultScreen(connection), &count))
            XFree(configs);
        g_warmUp.display = connection;
    });
}

void WaitForGLDriverWarmUp() {
    g_warmUp.Wait();
}

void EndGLDriverWarmUp() {
    g_warmUp.Wait();
    if (g_warmUp.display) XCloseDisplay(g_warmUp.display);
    g_warmUp.display = nullptr;
}
