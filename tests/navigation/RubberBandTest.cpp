// The rubber band, the free-hand lines and the wheel, checked by the pixels the screen shows.
#include <QTest>
#include <QWindow>

#include "NavigationTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace navigation_test;

namespace {

// The pixels of one two-pixel band edge from a point along x or y, the end point left out:
// a horizontal edge covers its own row and the one above, a vertical one its own column and
// the one to the left.
template <class F>
void ForEdgePixel(QPoint from, QPoint to, F&& f) {
    if (from.y() == to.y()) {
        const int step = to.x() > from.x() ? 1 : -1;
        for (int x = from.x(); x != to.x(); x += step)
            for (int y : {from.y() - 1, from.y()}) f(x, y);
    } else {
        const int step = to.y() > from.y() ? 1 : -1;
        for (int y = from.y(); y != to.y(); y += step)
            for (int x : {from.x() - 1, from.x()}) f(x, y);
    }
}

// The picture with the two edges that meet at the anchor XORed in, as while dragging.
QImage WithXorBand(const QImage& picture, QPoint anchor, QPoint corner) {
    QImage out = picture;
    auto flip = [&](int x, int y) { out.setPixel(x, y, XorYellow(out.pixel(x, y))); };
    ForEdgePixel(anchor, {corner.x(), anchor.y()}, flip);
    ForEdgePixel(anchor, {anchor.x(), corner.y()}, flip);
    return out;
}

// The picture with all four edges drawn solid, as after the release.
QImage WithSolidBand(const QImage& picture, QPoint anchor, QPoint corner) {
    QImage out = picture;
    auto paint = [&](int x, int y) { out.setPixel(x, y, kYellow); };
    ForEdgePixel({corner.x(), anchor.y()}, corner, paint);
    ForEdgePixel({anchor.x(), corner.y()}, corner, paint);
    ForEdgePixel(anchor, {corner.x(), anchor.y()}, paint);
    ForEdgePixel(anchor, {anchor.x(), corner.y()}, paint);
    return out;
}

// How many of the XOR band's pixels show the white background in the picture.
int WhiteUnderBand(const QImage& picture, QPoint anchor, QPoint corner) {
    int white = 0;
    auto count = [&](int x, int y) { white += picture.pixel(x, y) == kWhite; };
    ForEdgePixel(anchor, {corner.x(), anchor.y()}, count);
    ForEdgePixel(anchor, {anchor.x(), corner.y()}, count);
    return white;
}

}  // namespace

class RubberBandTest : public NavigationFixture {
    Q_OBJECT

private slots:

    void bandIsXoredWhileDraggingAndSolidAtRelease() {
        const QImage picture = Grab(view);
        const QPoint anchor(40, 250);
        frame->RouteCommand(cmd::kManualScaling);
        Press(surface, anchor);
        QCOMPARE(Grab(view), picture);

        // Two edges, XORed: yellow over the white background shows blue.
        const QPoint first(200, 330);
        Move(surface, first);
        QVERIFY2(WhiteUnderBand(picture, anchor, first) > 0, "the band crosses the background");
        const QImage dragging = Grab(view);
        QCOMPARE(dragging, WithXorBand(picture, anchor, first));
        QCOMPARE(dragging.pixel(120, 250), kBlue);
        QCOMPARE(dragging.pixel(40, 300), kBlue);
        QCOMPARE(dragging.pixel(200, 250), picture.pixel(200, 250));  // end point left out

        // Each move XORs the old edges away and the new ones in, growing or shrinking.
        for (QPoint corner : {QPoint(260, 370), QPoint(90, 280), QPoint(230, 360)}) {
            Move(surface, corner);
            QCOMPARE(Grab(view), WithXorBand(picture, anchor, corner));
        }
        QCOMPARE(view->m_ptCorner.x, 230);
        QCOMPARE(view->m_ptCorner.y, 360);

        // The release draws all four edges solid and asks for the repaint that starts the fly.
        const QPoint release(180, 320);
        SendRelease(surface, release);
        QCOMPARE(Grab(view), WithSolidBand(picture, anchor, release));
        QVERIFY(view->Surface()->RepaintPending());

        // The next frame paints the band away: it equals a clean frame drawn with its camera.
        view->RedrawNow();
        const QImage firstStep = Grab(view);
        const Vec3 centre = view->m_center;
        const double fovy = view->m_dFovy;
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QVERIFY(Settle(view));
        view->m_center = centre;
        view->m_dFovy = fovy;
        view->m_bHoldFrame = 1;
        view->RedrawNow();
        QCOMPARE(firstStep, Grab(view));
    }

    void dragWithoutSelectionDrawsFreeHandLines() {
        const QImage picture = Grab(view);
        const QPoint stroke[] = {{40, 250}, {140, 250}, {140, 330}, {60, 380}};
        Press(surface, stroke[0]);
        for (int i = 1; i < 4; ++i) Move(surface, stroke[i]);
        QCOMPARE(view->m_ptLast.x, 60);
        QCOMPARE(view->m_ptLast.y, 380);
        const QImage drawn = Grab(view);
        Release(surface, stroke[3]);

        // Black, one pixel wide, each line without its end point.
        for (int x = 40; x < 140; ++x) QCOMPARE(drawn.pixel(x, 250), kBlack);
        for (int y = 250; y < 330; ++y) QCOMPARE(drawn.pixel(140, y), kBlack);
        QCOMPARE(drawn.pixel(40, 249), picture.pixel(40, 249));
        QCOMPARE(drawn.pixel(40, 251), picture.pixel(40, 251));
        QCOMPARE(drawn.pixel(60, 380), picture.pixel(60, 380));
        QCOMPARE(drawn.pixel(61, 379), kBlack);  // the diagonal's last pixel before its end
        int changed = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) == picture.pixel(x, y)) continue;
                ++changed;
                QCOMPARE(drawn.pixel(x, y), kBlack);
                QVERIFY(x >= 40 && x <= 140 && y >= 250 && y < 380);
            }
        }
        QCOMPARE(changed, 100 + 80 + 80);

        // The next repaint removes them.
        view->m_bHoldFrame = 1;
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QCOMPARE(Grab(view), picture);
    }

    void wheelOutsideSelectionOnlyStopsPlayback() {
        frame->RouteCommand(cmd::kStart);
        QVERIFY(RunFrames(2));
        const Point corner = view->m_ptCorner;
        SendWheel(surface, GlobalOf(surface, QPoint(120, 300)));
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(CPinzetApp::Instance()->m_pAnimView, nullptr);
        QVERIFY(Settle(view));

        const QImage picture = Grab(view);
        SendWheel(surface, GlobalOf(surface, QPoint(200, 350)));
        QCOMPARE(Grab(view), picture);
        QCOMPARE(view->m_ptCorner.x, corner.x);
        QCOMPARE(view->m_ptCorner.y, corner.y);
        QCOMPARE(view->m_bZoomSelect, 0);
        QCOMPARE(view->m_bZoomFly, 0);
    }

    void wheelDuringSelectionDrawsTheBandAtTheCursor() {
        const QImage picture = Grab(view);
        const QPoint anchor(40, 250);
        frame->RouteCommand(cmd::kManualScaling);
        Press(surface, anchor);
        Move(surface, {200, 330});

        // The wheel reports the cursor on the screen; the band follows it in the view.
        const QPoint cursor(250, 360);
        const QPoint global = GlobalOf(surface, cursor);
        QVERIFY2(global != cursor, "the view does not sit at the screen's origin");
        SendWheel(surface, global);
        QCOMPARE(view->m_bRunning, 0);
        QCOMPARE(view->m_ptCorner.x, cursor.x());
        QCOMPARE(view->m_ptCorner.y, cursor.y());
        QCOMPARE(Grab(view), WithXorBand(picture, anchor, cursor));
    }
};

TACTILO_GUI_TEST_MAIN(RubberBandTest)
#include "RubberBandTest.moc"
