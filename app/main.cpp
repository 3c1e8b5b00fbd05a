#include <cstdio>
#include <cstdlib>

#include "app/PinzetApp.h"
#include "platform/Display.h"

int main(int argc, char** argv) {
    // The rubber band draws on the X window, so the viewer runs on X (XWayland on Wayland).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    std::string why;
    if (!XDisplayAvailable(&why)) {
        std::fprintf(stderr,
                     "tactilo: %s\n"
                     "tactilo needs an X display: run it on a desktop session, or without one\n"
                     "under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1280x1024x24\" tactilo\n",
                     why.c_str());
        return 2;
    }
    CPinzetApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    return app.exec();
}
