// The least a program can do to show the first frame: Xlib, GLX and the frame renderer drawing
// record 1 of ./gl.dat into a window of the view's size (1024 x 697, or WIDTH HEIGHT given), no
// toolkit. Stays until it is ended.
// The start-up benchmark takes its time to the first frame as the limit.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "playback/SimFrame.h"
#include "view/FrameRenderer.h"

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) return 1;
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes set = {};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    set.event_mask = ExposureMask | StructureNotifyMask;
    const int width = argc > 2 ? std::atoi(argv[1]) : 1024;
    const int height = argc > 2 ? std::atoi(argv[2]) : 697;
    if (width <= 0 || height <= 0) return 2;
    const Window window =
        XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWEventMask, &set);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    XMapWindow(display, window);
    glXMakeCurrent(display, window, context);

    SimFrame record = {};
    if (FILE* data = std::fopen("gl.dat", "r")) {
        ReadSimRecord(data, record);
        std::fclose(data);
    }
    PrepareFrameContext();
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            DrawFramePicture(record, kInitialCamera, width, height);
            glXSwapBuffers(display, window);
        }
    }
}
