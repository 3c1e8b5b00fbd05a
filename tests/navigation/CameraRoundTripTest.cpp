// The camera handed on: after free moves, the options Copy camera gives, passed to the program's
// --screenshot-to with the record and size the window shows, draw the window's picture as the
// X server shows it, at the start size, after a resize and after a dock was shown and hidden.
// The lights stay put: a resize and back leaves the picture an export's. The camera options
// given to the window start it there.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "NavigationTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "support/ImageArtefacts.h"
#include "view/CameraController.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace navigation_test;

namespace {

// The view draws on the X server through GLX, the export on a pbuffer through EGL: the same
// rasteriser, but a shade of the floor may round one or two levels apart. Anything beyond is
// another picture.
constexpr int kShadeTolerance = 2;

int BeyondTolerance(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int beyond = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > kShadeTolerance) ++beyond;
        }
    return beyond;
}

void Drag(QWindow* window, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(window, button, {}, LogicalPoint(window, from));
    QTest::mouseMove(window, LogicalPoint(window, OnLogicalGrid(window, (from + to) / 2)));
    QTest::mouseMove(window, LogicalPoint(window, to));
    QTest::mouseRelease(window, button, {}, LogicalPoint(window, to));
}

void Wheel(QWindow* window, QPoint device, int notches, Qt::KeyboardModifiers mods = {}) {
    const QPoint client = LogicalPoint(window, device);
    QWheelEvent wheel(QPointF(client), QPointF(window->mapToGlobal(client)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

}  // namespace

class CameraRoundTripTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;
    QWindow* surface = nullptr;
    QTemporaryDir out;
    int exports = 0;

    bool Start(const QStringList& args) {
        CPinzetApp::Instance()->SetCommandLine(args);
        frame = StartMainWindow();
        if (frame == nullptr) return false;
        view = View();
        surface = view->Surface();
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        return Settle(view);
    }

    // What the X server shows of the view once it holds still.
    QImage Shown() {
        view->Invalidate();
        if (!Settle(view)) return {};
        QImage shown;
        RunUntil([&] {
            const QImage a = GrabWindow(surface);
            const QImage b = GrabWindow(surface);
            shown = a;
            return !a.isNull() && a == b;
        });
        return shown;
    }

    // The program's own --screenshot-to of the record shown, at the view's size, with these
    // camera options.
    QImage Exported(const QStringList& camera) {
        const QSize size = DeviceSize(surface);
        const QString target = out.filePath(QStringLiteral("export-%1.png").arg(++exports));
        QStringList args = {QStringLiteral("--data"),
                            QDir::current().absoluteFilePath(QString::fromLatin1(kSimFileName)),
                            QStringLiteral("--screenshot-to"),
                            target,
                            QStringLiteral("--start-record"),
                            QString::number(view->CurrentRecord()),
                            QStringLiteral("--size"),
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
        args += camera;
        QProcess program;
        program.start(QStringLiteral(TACTILO_PROGRAM), args);
        if (!program.waitForFinished(120000) || program.exitCode() != 0) {
            qWarning("export failed: %s", program.readAllStandardError().constData());
            return {};
        }
        return QImage(target).convertToFormat(QImage::Format_RGB32);
    }

    // Copy camera, and the export with what it copied, against the window.
    void CheckCopiedCameraGivesThePicture(const QString& name) {
        QApplication::clipboard()->clear();
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("--center ")), qPrintable(copied));
        const QImage shown = Shown();
        QVERIFY(!shown.isNull());
        QVERIFY2(!ObjectOnScreen(shown).isNull(),
                 qPrintable(name + QStringLiteral(": the object is out of sight, a poor picture")));
        const QImage exported = Exported(copied.split(QLatin1Char(' ')));
        QVERIFY(!exported.isNull());
        const int beyond = BeyondTolerance(shown, exported);
        if (beyond != 0) {
            SaveArtefact(shown, name + QStringLiteral("-window"));
            SaveArtefact(exported, name + QStringLiteral("-export"));
        }
        QVERIFY2(beyond == 0, qPrintable(QStringLiteral("%1: %2 pixels differ by more than %3 (%4)")
                                             .arg(name)
                                             .arg(beyond)
                                             .arg(kShadeTolerance)
                                             .arg(copied)));
    }

    // A turn by dx (and a little up), a move sideways, a notch closer and a wider view: the
    // object stays in sight.
    void FreeMoves(int dx) {
        const QSize size = DeviceSize(surface);
        const QPoint middle = OnLogicalGrid(surface, {size.width() / 2, size.height() / 2});
        Drag(surface, Qt::LeftButton, middle, middle + QPoint(dx, 16));
        Drag(surface, Qt::RightButton, middle, middle + QPoint(12, -8));
        Wheel(surface, middle, 1);
        Wheel(surface, middle, -1, Qt::ShiftModifier);
    }

    bool ResizeFrame(QSize by) {
        const QSize before = surface->size();
        frame->resize(frame->size() + by);
        return RunUntil([&] { return surface->size() != before; }) && Settle(view);
    }

private slots:
    void initTestCase() {
        QVERIFY(out.isValid());
        WriteSimFile(SampleSimFile());
    }
    void cleanup() {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
    }

    void theCopiedCameraGivesTheWindowsPicture() {
        QVERIFY(Start({QStringLiteral("--replay")}));
        QVERIFY(view->SeekToRecord(700));
        // Looking at the object, so that the moves keep it in sight.
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, Qt::Key_F);
        FreeMoves(-86);
        CheckCopiedCameraGivesThePicture(QStringLiteral("start-size"));

        QVERIFY(ResizeFrame({-180, -97}));
        FreeMoves(60);
        CheckCopiedCameraGivesThePicture(QStringLiteral("resized"));

        // The Plot dock shown takes room from the view, hidden gives it back.
        QAction* plot = frame->findChild<QAction*>(QStringLiteral("showPlot"));
        QVERIFY(plot);
        const QSize before = surface->size();
        plot->trigger();
        QVERIFY(RunUntil([&] { return surface->size() != before; }));
        QVERIFY(Settle(view));
        FreeMoves(40);
        plot->trigger();
        QVERIFY(RunUntil([&] { return !plot->isChecked(); }));
        QVERIFY(Settle(view));
        SyncWithWindowSystem();
        QVERIFY(Settle(view));

        QVERIFY(Settle(view));
        CheckCopiedCameraGivesThePicture(QStringLiteral("dock-shown-and-hidden"));
    }

    void aResizeAndBackLeavesTheExportsPicture() {
        QVERIFY(Start({QStringLiteral("--replay")}));
        QVERIFY(view->SeekToRecord(1200));
        // A camera turned well away from the start's (the object still in sight), so that lights
        // placed under it would light the scene another way.
        const QSize size = DeviceSize(surface);
        const QPoint middle = OnLogicalGrid(surface, {size.width() / 2, size.height() / 2});
        Drag(surface, Qt::LeftButton, middle, middle + QPoint(-200, 0));
        Wheel(surface, middle, 1);
        const QImage before = Shown();
        QVERIFY(!ObjectOnScreen(before).isNull());
        QVERIFY(ResizeFrame({127, 61}));
        QVERIFY(ResizeFrame({-127, -61}));
        const QImage after = Shown();
        const QImage exported =
            Exported(QString::fromStdString(CameraOptionsText(view->Camera())).split(' '));
        QVERIFY(!exported.isNull());
        const int beyond = BeyondTolerance(after, exported);
        if (beyond != 0) {
            SaveArtefact(after, QStringLiteral("window"));
            SaveArtefact(exported, QStringLiteral("export"));
            SaveArtefact(before, QStringLiteral("window-before-resize"));
        }
        QCOMPARE(beyond, 0);
        QCOMPARE(BeyondTolerance(before, after), 0);
    }

    void theCameraOptionsStartTheWindowThere() {
        const QStringList camera = {QStringLiteral("--center"), QStringLiteral("1.5,-2,0.25"),
                                    QStringLiteral("--eye"),    QStringLiteral("-6,3.5,14"),
                                    QStringLiteral("--fovy"),   QStringLiteral("27.5")};
        QVERIFY(Start(camera));
        const CameraPose pose = view->Camera();
        QCOMPARE(pose.center.x, 1.5);
        QCOMPARE(pose.center.y, -2.0);
        QCOMPARE(pose.center.z, 0.25);
        QCOMPARE(pose.eye.x, -6.0);
        QCOMPARE(pose.eye.y, 3.5);
        QCOMPARE(pose.eye.z, 14.0);
        QCOMPARE(pose.fovy, 27.5);
        const QImage shown = Shown();
        const QImage exported = Exported(camera);
        QVERIFY(!exported.isNull());
        QCOMPARE(BeyondTolerance(shown, exported), 0);
        // 0 goes back to it after a move.
        FreeMoves(50);
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, Qt::Key_0);
        QCOMPARE(view->Camera().eye.x, -6.0);
        QCOMPARE(view->Camera().fovy, 27.5);
    }
};

TACTILO_GUI_TEST_MAIN(CameraRoundTripTest)
#include "CameraRoundTripTest.moc"
