// The least a Qt program does to show the first frame: the application object on the same
// platform, one native GL window of the view's size with its own context (the program's own GL
// binding), the frame renderer drawing record 1 of ./gl.dat; no widgets, menus or bars. The
// start-up benchmark can time it beside the bare Xlib + GLX program (--vs): what is left between
// the two is the toolkit's own start, which no order of the program's start-up can take away.
#include <GL/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Display.h"
#include "platform/GLBinding.h"
#include "playback/SimFrame.h"
#include "view/FrameRenderer.h"

namespace {
class FloorWindow : public QWindow {
public:
    explicit FloorWindow(const SimFrame& record) : m_record(record) {
        setSurfaceType(QWindow::OpenGLSurface);
        RequestPixelFormat(this);
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (!isExposed()) return;
        if (m_rc == nullptr) {
            std::string reason;
            m_rc = CreateRenderingContext(this, &reason);
            if (m_rc == nullptr) {
                std::fprintf(stderr, "%s\n", reason.c_str());
                QCoreApplication::exit(1);
                return;
            }
            // As the view does: the first picture on a new GL window does not reach the screen.
            MakeCurrent(m_rc, this);
            PrepareFrameContext();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SwapBuffers(m_rc, this);
        }
        MakeCurrent(m_rc, this);
        DrawFramePicture(m_record, kInitialCamera, width(), height());
        SwapBuffers(m_rc, this);
        ReleaseCurrent();
    }

private:
    SimFrame m_record;
    QOpenGLContext* m_rc = nullptr;
};
}  // namespace

int main(int argc, char** argv) {
    PrepareDisplayEnvironment();
    QGuiApplication app(argc, argv);
    SimFrame record = {};
    if (FILE* data = std::fopen("gl.dat", "r")) {
        ReadSimRecord(data, record);
        std::fclose(data);
    }
    FloorWindow window(record);
    // The view's size, 1024 x 697 or WIDTH HEIGHT given (Qt has taken its own options out).
    const int width = argc > 2 ? std::atoi(argv[1]) : 1024;
    const int height = argc > 2 ? std::atoi(argv[2]) : 697;
    if (width <= 0 || height <= 0) return 2;
    window.resize(width, height);
    window.show();
    return app.exec();
}
