// The view shows exactly what the frame renderer draws for the same record and camera, at the
// start-up size and after a resize (which places the lights under the camera of that moment).
#include <GL/gl.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWindow>

#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/MainWindowFixture.h"
#include "view/FrameRenderer.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// The frame renderer alone, with a context of its own on a window that is never shown: the
// same kind of surface as the view's (an FBO's colour format rounds the floor's shades
// differently in the software rasteriser), and nothing of the view.
QImage RenderAlone(const QSurfaceFormat& format, const SimFrame& record, const CameraPose& camera,
                   const CameraPose* lightsUnder, QSize size) {
    QWindow surface;
    surface.setSurfaceType(QSurface::OpenGLSurface);
    surface.setFormat(format);
    surface.resize(size);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) return {};
    PrepareFrameContext(lightsUnder);
    DrawFramePicture(record, camera, size.width(), size.height());
    QImage image(size, QImage::Format_RGBX8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    context.doneCurrent();
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class FrameRendererTest : public MainWindowFixture {
    Q_OBJECT
public:
    FrameRendererTest() : MainWindowFixture(SampleSimFile()) {}

private:
    // The view's picture with the Information panel out of the way.
    QImage Shown() {
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) {
            view->m_pInfoDlg->OnBnClickedClose();
            view->Invalidate();
            const long before = PaintedFrames();
            if (!RunUntil([&] { return PaintedFrames() > before; })) return {};
        }
        return GrabWindow(view->Surface());
    }

    void Compare(const CameraPose* lightsUnder, const QString& name) {
        const QImage shown = Shown();
        QVERIFY(!shown.isNull());
        const QImage drawn = RenderAlone(view->m_hRC->format(), g_simFrame, view->Camera(),
                                         lightsUnder, shown.size());
        QVERIFY(!drawn.isNull());
        // The view is actual, the renderer alone expected.
        QVERIFY_IMAGES_MATCH(shown, drawn, 0, name, PixelMatch::ExactColour);
    }

private slots:
    void init() {
        MainWindowFixture::init();
        if (QTest::currentTestFailed()) return;
        // Somewhere into the run, where the fingers have moved from their start.
        view->OnStart();
        QVERIFY(RunFrames(40));
        view->OnStop();
    }
    void theViewAsStartedIsTheRenderersPicture() {
        // No resize since the first frame: the lights are where a fresh context puts them.
        Compare(nullptr, QStringLiteral("start-size"));
    }

    void afterAResizeTheViewIsStillTheRenderersPicture() {
        const CameraPose camera = view->Camera();
        QWidget* frame = view->window();
        const QSize before = view->Surface()->size();
        frame->resize(frame->width() + 127, frame->height() + 61);
        QVERIFY(RunUntil([&] { return view->Surface()->size() != before; }));
        view->Invalidate();
        const long painted = PaintedFrames();
        QVERIFY(RunUntil([&] { return PaintedFrames() > painted + 1; }));
        // The resize placed the lights under the camera of the frame before it.
        Compare(&camera, QStringLiteral("resized"));
    }
};

TACTILO_GUI_TEST_MAIN(FrameRendererTest)
#include "FrameRendererTest.moc"
