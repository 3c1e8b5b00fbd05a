// The view's OpenGL surface: fixed state and projection after a resize, zero-size resizes,
// palette answers on a true-colour display, and the white background.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <QTest>
#include <cmath>

#include "app/MainFrame.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/NumericChecks.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// Runs body with the view's context current, as the paint routine would.
template <class F>
void WithContext(CPinzetView* view, F body) {
    // A failed check here returns from this function only: the body is skipped and the calling
    // test goes on. A failed check inside the body leaves just the lambda, so the context is still
    // released.
    QVERIFY(MakeCurrent(view->m_hRC, view->Surface()));
    body();
    ReleaseCurrent();
}

// Stops at the first element that differs, named like projection[5], so one wrong matrix does not
// report up to sixteen failures.
void ExpectMatrix(const GLdouble* actual, const GLdouble* expected, const char* what) {
    for (int i = 0; i < 16; ++i) {
        const QByteArray element = QStringLiteral("%1[%2]").arg(what).arg(i).toUtf8();
        if (!CheckNear(actual[i], expected[i], 1e-9, element.constData(), "the expected element",
                       __FILE__, __LINE__))
            return;
    }
}
}  // namespace

class RenderingSurfaceTest : public MainWindowFixture {
    Q_OBJECT
public:
    RenderingSurfaceTest() : MainWindowFixture(CountingRecords(3)) {}

private slots:

    void resizeSetsTheFixedStateAndThePerspective() {
        // Cleared first, so that the 1 below has to come from OnSize.
        view->m_bHoldFrame = 0;
        view->OnSize(500, 250);
        QCOMPARE(view->m_bHoldFrame, 1);
        QCOMPARE(view->m_dAspect, 2.0);
        WithContext(view, [&] {
            GLfloat clear[4];
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            QCOMPARE(clear[0], 1.0f);
            QCOMPARE(clear[1], 1.0f);
            QCOMPARE(clear[2], 1.0f);
            QCOMPARE(clear[3], 1.0f);
            for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL})
                QVERIFY2(glIsEnabled(cap), qPrintable(QString::number(cap, 16)));
            QVERIFY(!glIsEnabled(GL_LIGHT2));
            QVERIFY(!glIsEnabled(GL_NORMALIZE));
            GLint face = 0, mode = 0;
            glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
            glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
            QCOMPARE(face, GLint(GL_FRONT));
            QCOMPARE(mode, GLint(GL_AMBIENT_AND_DIFFUSE));

            // The positions were given under the last frame's view transform, which is still
            // the current modelview: map them the same way to compare in eye coordinates.
            GLdouble mv[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, mv);
            const GLfloat positions[2][4] = {{-10, -30, 10, 1}, {10, -30, -10, 1}};
            const GLenum lights[2] = {GL_LIGHT0, GL_LIGHT1};
            for (int l = 0; l < 2; ++l) {
                GLfloat eye[4];
                glGetLightfv(lights[l], GL_POSITION, eye);
                // OpenGL stores matrices by column, so row r of column c is mv[c * 4 + r]. Under
                // the identity, light 0 would read back as (-10, -30, 10, 1).
                for (int r = 0; r < 4; ++r) {
                    double expected = 0;
                    for (int c = 0; c < 4; ++c) expected += mv[c * 4 + r] * positions[l][c];
                    QCOMPARE_NEAR(eye[r], expected, 1e-3);
                }
            }

            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            QCOMPARE(viewport[2], 500);
            QCOMPARE(viewport[3], 250);
            GLint matrixMode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
            // The resize leaves the projection matrix selected, so drawing code has to choose the
            // modelview itself. The glLoadIdentity below relies on this mode too.
            QCOMPARE(matrixMode, GLint(GL_PROJECTION));

            GLdouble projection[16], expected[16];
            // The view's projection is read before the reference is built over it in the same
            // matrix. gluPerspective multiplies onto what is there, hence the identity first.
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glLoadIdentity();
            gluPerspective(20.0, 2.0, 1.0, 100.0);
            glGetDoublev(GL_PROJECTION_MATRIX, expected);
            ExpectMatrix(projection, expected, "projection");
        });
    }

    void firstResizeGivesTheLightsTheirPositionsAsGiven() {
        // Before any frame the modelview is the identity, so the positions stand as given.
        CloseMainWindow();
        WriteSimFile(RecordLine({1}));
        QVERIFY(StartMainWindow());
        // The restarted window has a view of its own, so the fixture's pointer is fetched again.
        view = View();
        // Starting the window may already have drawn a frame and left its camera in the modelview.
        // Matrix state stays with the context after it is released, so the identity loaded here is
        // still there when OnSize runs.
        WithContext(view, [&] {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        });
        view->OnSize(400, 300);
        WithContext(view, [&] {
            GLfloat p0[4], p1[4];
            glGetLightfv(GL_LIGHT0, GL_POSITION, p0);
            glGetLightfv(GL_LIGHT1, GL_POSITION, p1);
            QCOMPARE(p0[0], -10.0f);
            QCOMPARE(p0[1], -30.0f);
            QCOMPARE(p0[2], 10.0f);
            QCOMPARE(p0[3], 1.0f);
            QCOMPARE(p1[0], 10.0f);
            QCOMPARE(p1[2], -10.0f);
        });
    }

    // QtTest runs the slot of the same name without _data once for each row. The last row pairs a
    // negative width with a usable height, which a check for zero alone would let through.
    void zeroOrNegativeSizeChangesNothing_data() {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::newRow("zero width") << 0 << 300;
        QTest::newRow("zero height") << 300 << 0;
        QTest::newRow("minimised") << 0 << 0;
        QTest::newRow("negative") << -5 << 200;
    }
    void zeroOrNegativeSizeChangesNothing() {
        QFETCH(int, cx);
        QFETCH(int, cy);
        // A good size first gives known values, with an aspect of 320 / 160 = 2. Were 0 by 300
        // accepted, the aspect would become 0.
        view->OnSize(320, 160);
        view->m_bHoldFrame = 0;
        GLint before[4];
        WithContext(view, [&] { glGetIntegerv(GL_VIEWPORT, before); });
        view->OnSize(cx, cy);
        QCOMPARE(view->m_bHoldFrame, 0);
        QCOMPARE(view->m_dAspect, 2.0);
        WithContext(view, [&] {
            GLint after[4];
            glGetIntegerv(GL_VIEWPORT, after);
            for (int i = 0; i < 4; ++i) QCOMPARE(after[i], before[i]);
        });
    }

    // OnQueryNewPalette answers true even though there is no palette, while SetupPalette answers
    // false because none was made.
    void trueColourDisplayMakesNoPalette() {
        QCOMPARE(view->m_pPalette, nullptr);
        QVERIFY(view->OnQueryNewPalette());
        view->OnPaletteChanged(nullptr);
        QCOMPARE(view->m_pPalette, nullptr);
        QVERIFY(!view->SetupPalette());
    }

    // Covers a paint and a resize: each has to release the context it made current.
    void contextIsNeverLeftCurrent() {
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(QOpenGLContext::currentContext(), nullptr);
        view->OnSize(300, 300);
        QCOMPARE(QOpenGLContext::currentContext(), nullptr);
    }

    void firstFrameReachesTheScreen() {
        // No repaint since start-up: what shows is the first frame itself.
        QCOMPARE(view->FramesDrawn(), 1ul);
        const QImage image = GrabWindow(view->Surface());
        const QRgb corner = image.pixel(image.width() - 3, image.height() - 3);
        QCOMPARE(QColor(corner), QColor(Qt::white));
    }

    // Unlike the first-frame test this one asks for a repaint, so it covers ordinary painting
    // rather than start-up.
    void backgroundIsWhite() {
        view->Invalidate();
        QVERIFY(RunFrames(1));
        const QImage image = GrabWindow(view->Surface());
        QVERIFY(!image.isNull());
        // Far from the scene and the panel: the bottom right corner.
        const QRgb corner = image.pixel(image.width() - 3, image.height() - 3);
        QCOMPARE(qRed(corner), 255);
        QCOMPARE(qGreen(corner), 255);
        QCOMPARE(qBlue(corner), 255);
    }

    void destroyReleasesTheContextOnce() {
        view->OnDestroy();
        QCOMPARE(view->m_hRC, nullptr);
        // The second call finds the handle already null and must cope with that instead of
        // releasing the context again.
        view->OnDestroy();
        QCOMPARE(view->m_hRC, nullptr);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included in that same file, hence
// the include that follows.
TACTILO_GUI_TEST_MAIN(RenderingSurfaceTest)
#include "RenderingSurfaceTest.moc"
