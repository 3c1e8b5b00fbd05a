// The scene drawn for real: the bundled sample's first record from the initial camera, read
// back from the window as a user sees it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QTest>
#include <QWidget>
#include <cmath>

#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "scene/Scene.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/MainWindowFixture.h"
#include "tools/HandKinematics.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

struct ScreenPoint {
    int x, y;  // image pixels, origin top left
    bool ok;
};

QString Describe(QRgb c) {
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Lit grey: the three channels in step, darker than white and not black.
bool LooksLikeHand(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return std::abs(r - g) <= 4 && std::abs(g - b) <= 4 && r >= 25 && r <= 240;
}

// Lit red: green and blue equal and about a quarter of red, as in (0.8, 0.2, 0.2).
bool LooksLikeObject(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return r >= 40 && std::abs(g - b) <= 4 && std::fabs(g / double(r) - 0.25) <= 0.08;
}

bool IsWhite(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

}  // namespace

class SceneRenderTest : public MainWindowFixture {
    Q_OBJECT
public:
    SceneRenderTest() : MainWindowFixture(SampleSimFile()) {}

private:
    // Where a point of the view-transform frame lands in the window, by the matrices the
    // last frame left in the view's context.
    ScreenPoint Project(double x, double y, double z, int imageHeight) {
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        if (!MakeCurrent(view->m_hRC, view->Surface())) return {0, 0, false};
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        ReleaseCurrent();
        GLdouble wx = 0, wy = 0, wz = 0;
        if (gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE)
            return {0, 0, false};
        return {static_cast<int>(std::lround(wx)),
                imageHeight - 1 - static_cast<int>(std::lround(wy)), true};
    }

    // No panel of the view may cover the pixels the test reads. The GL window's container
    // fills the view; anything smaller is a panel floating over the picture.
    bool UnderAPanel(const ScreenPoint& p) {
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->geometry() == view->rect()) continue;
            if (child->geometry().contains(p.x, p.y)) return true;
        }
        return false;
    }

    void Check(const QImage& image, const char* what, const ScreenPoint& p,
               bool (*looksRight)(QRgb)) {
        QVERIFY2(p.ok, what);
        QVERIFY2(image.rect().contains(p.x, p.y),
                 qPrintable(QString("%1 at (%2, %3) is outside the picture %4 x %5")
                                .arg(what)
                                .arg(p.x)
                                .arg(p.y)
                                .arg(image.width())
                                .arg(image.height())));
        QVERIFY2(!UnderAPanel(p), qPrintable(QString("%1 is under a panel").arg(what)));
        const QRgb c = image.pixel(p.x, p.y);
        if (!looksRight(c)) {
            const QString saved = SaveArtefact(image, QStringLiteral("window"));
            QFAIL(qPrintable(QString("%1 at (%2, %3) is %4; picture saved as %5")
                                 .arg(what)
                                 .arg(p.x)
                                 .arg(p.y)
                                 .arg(Describe(c))
                                 .arg(saved)));
        }
    }

private slots:

    void firstRecordShowsTheHandAndTheObjectLitOnWhite() {
        // Redraw the first record (a held frame reads nothing) and look at what is shown.
        view->m_bHoldFrame = 1;
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(view->m_eye.x, 10.0);
        QCOMPARE(view->m_dFovy, 20.0);
        const SceneParams p = g_sceneParams;
        QVERIFY(p.objectSide > 0 && p.tipRadius > 0);
        const int h = view->Surface()->height() * view->Surface()->devicePixelRatio();

        // The second finger faces the camera; its first link halfway down and its fingertip
        // between the rim and the pole, where no other solid is in front.
        const sample::FingerChain second = {
            {p.baseSpacing, 0.0},
            -1.0,
            3,
            {p.finger2Link[0], p.finger2Link[1], p.finger2Link[2], 0.0},
            p.tipRadius};
        const sample::FingerPose pose =
            sample::Forward(second, {p.finger2Angle[0], p.finger2Angle[1], p.finger2Angle[2], 0});
        const sample::Point2 linkMiddle = {(pose.joint[0].x + pose.joint[1].x) / 2,
                                           (pose.joint[0].y + pose.joint[1].y) / 2};
        const sample::Point2 along = sample::Direction(pose.heading);
        const sample::Point2 inTip = {pose.rimCentre.x + 0.5 * p.tipRadius * along.x,
                                      pose.rimCentre.y + 0.5 * p.tipRadius * along.y};

        const ScreenPoint link = Project(linkMiddle.x, linkMiddle.y, 0, h);
        const ScreenPoint tip = Project(inTip.x, inTip.y, 0, h);
        const ScreenPoint object = Project(p.objectX, -p.objectY, 0, h);
        // Below the object and the fingers, where the checkerboard is far out of sight.
        const ScreenPoint below = Project(p.objectX, -p.objectY - p.objectSide - 0.3, 0, h);

        // The picture reaches the window system after the swap.
        QImage image;
        RunUntil([&] {
            image = GrabWindow(view->Surface());
            return !image.isNull() && image.rect().contains(object.x, object.y) &&
                   LooksLikeObject(image.pixel(object.x, object.y));
        });
        QVERIFY(!image.isNull());
        QCOMPARE(image.height(), h);
        Check(image, "second finger's first link", link, LooksLikeHand);
        Check(image, "second fingertip", tip, LooksLikeHand);
        Check(image, "object's front face", object, LooksLikeObject);
        Check(image, "background below the object", below, IsWhite);
    }
};

TACTILO_GUI_TEST_MAIN(SceneRenderTest)
#include "SceneRenderTest.moc"
