// The free camera of an analysis window, through real input on the view's GL window: drags,
// wheel, view keys, framing and tracking, with the camera that results worked out here from
// the gesture; the navigation commands doing what they did once chosen; and the key sheet
// against every key the window binds.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "NavigationTestSupport.h"
#include "app/CameraFile.h"
#include "app/CommandLine.h"
#include "app/KeySheet.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "docks/ReplayBar.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/ImageArtefacts.h"
#include "support/ModalGuard.h"
#include "view/KeyTable.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace navigation_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double d) {
    return d * kPi / 180;
}

Vec3 Minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Length(Vec3 a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The eye after a turntable turn of the offset from the centre: yaw about +y (degrees, a
// positive one turning +z towards +x), pitch added to its elevation and kept within 85 degrees.
Vec3 Turned(const CameraPose& c, double yaw, double pitch) {
    const Vec3 o = Minus(c.eye, c.center);
    const double r = Length(o);
    const double y = std::atan2(o.x, o.z) + Rad(yaw);
    const double p = std::clamp(std::asin(o.y / r) + Rad(pitch), -Rad(85), Rad(85));
    return {c.center.x + r * std::cos(p) * std::sin(y), c.center.y + r * std::sin(p),
            c.center.z + r * std::cos(p) * std::cos(y)};
}

bool Near(Vec3 a, Vec3 b, double tolerance = 1e-9) {
    return Length(Minus(a, b)) <= tolerance;
}

QString Show(Vec3 v) {
    return QStringLiteral("(%1, %2, %3)")
        .arg(v.x, 0, 'g', 12)
        .arg(v.y, 0, 'g', 12)
        .arg(v.z, 0, 'g', 12);
}

#define QVERIFY_POINT(actual, expected)  \
    QVERIFY2(Near((actual), (expected)), \
             qPrintable(QStringLiteral("%1 is not %2").arg(Show(actual), Show(expected))))

void Wheel(QWindow* window, QPoint device, int notches, Qt::KeyboardModifiers mods = {}) {
    const QPoint client = LogicalPoint(window, device);
    QWheelEvent wheel(QPointF(client), QPointF(window->mapToGlobal(client)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

// A drag through a few points between (on whole logical points: at scale 2 only every other
// device pixel can be reached); the camera moves by the whole way.
void Drag(QWindow* window, Qt::MouseButton button, QPoint from, QPoint to, int steps = 4) {
    QTest::mousePress(window, button, {}, LogicalPoint(window, from));
    for (int k = 1; k < steps; ++k)
        QTest::mouseMove(
            window, LogicalPoint(window, OnLogicalGrid(window, from + (to - from) * k / steps)));
    QTest::mouseMove(window, LogicalPoint(window, to));
    QTest::mouseRelease(window, button, {}, LogicalPoint(window, to));
}

// The object's centre in a record, as the scene places it: (x, -y, 0) in drawing units.
Vec3 ObjectCentreOf(const SimFrame& f) {
    return {f.value[1] * 30.0, -f.value[2] * 30.0, 0};
}

}  // namespace

class FreeCameraTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;
    QWindow* surface = nullptr;

    CReplayBar* Bar() const { return frame->findChild<CReplayBar*>(); }

    // The view 400 device pixels high and at least 800 wide (the replay bar may want more), drawn
    // at that size.
    bool SetViewSize(int height) {
        const double dpr = surface->devicePixelRatio();
        const int width = std::max(800, DeviceSize(surface).width());
        frame->resize(frame->width() + int(width / dpr) - surface->width(),
                      frame->height() + int(height / dpr) - surface->height());
        if (!RunUntil([&] {
                return DeviceSize(surface).height() == height && DeviceSize(surface).width() >= 800;
            }))
            return false;
        view->Invalidate();
        return RunUntil([&] { return view->m_bHoldFrame == 0; }) && Settle(view);
    }

    // The window again, started with these arguments, its panel hidden.
    bool Restart(const QStringList& args) {
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine(args);
        frame = StartMainWindow();
        if (frame == nullptr) return false;
        view = View();
        surface = view->Surface();
        return HidePanel(view) && Settle(view);
    }

    void Key(int key, Qt::KeyboardModifiers mods = {}) {
        // No window manager activates the window for its keys.
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, static_cast<Qt::Key>(key), mods);
    }

private slots:
    void init() {
        WriteSimFile(SampleSimFile());
        CPinzetApp::Instance()->SetCommandLine({QStringLiteral("--replay")});
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        surface = view->Surface();
        const double scale =
            qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(surface->devicePixelRatio(), scale);
        QVERIFY(HidePanel(view));
        QVERIFY2(SetViewSize(400), qPrintable(QStringLiteral("view %1x%2, bar wants %3")
                                                  .arg(DeviceSize(surface).width())
                                                  .arg(DeviceSize(surface).height())
                                                  .arg(Bar()->minimumSizeHint().width())));
    }
    void cleanup() {
        ClearModalHandlers();
        CloseMainWindow();
        CPinzetApp::Instance()->SetCommandLine({});
        frame = nullptr;
        view = nullptr;
    }

    void dragsTurnAndMoveTheCamera() {
        const CameraPose start = view->Camera();
        // A quarter of the height (100 of 400 pixels) is 45 degrees.
        Drag(surface, Qt::LeftButton, {400, 200}, {500, 200});
        QVERIFY_POINT(view->Camera().eye, Turned(start, -45, 0));
        QVERIFY_POINT(view->Camera().center, start.center);
        const CameraPose turned = view->Camera();
        Drag(surface, Qt::LeftButton, {400, 150}, {400, 200});
        QVERIFY_POINT(view->Camera().eye, Turned(turned, 0, 22.5));
        // Far down: the pitch stops at 85 degrees, the distance stays.
        Drag(surface, Qt::LeftButton, {400, 10}, {400, 390}, 8);
        Drag(surface, Qt::LeftButton, {400, 10}, {400, 390}, 8);
        const CameraPose top = view->Camera();
        const double r = Length(Minus(start.eye, start.center));
        QCOMPARE_LE(std::abs(top.eye.y - top.center.y - r * std::sin(Rad(85))), 1e-9);
        QCOMPARE_LE(std::abs(Length(Minus(top.eye, top.center)) - r), 1e-9);

        // Right and middle drags move both points sideways: at the centre's depth the picture
        // is 2 r tan(fovy / 2) high over 400 pixels, and the scene follows the pointer.
        Key(Qt::Key_0);
        QVERIFY_POINT(view->Camera().eye, start.eye);
        const double perPixel = 2 * r * std::tan(Rad(start.fovy / 2)) / 400;
        const Vec3 forward = Minus(start.center, start.eye);
        const Vec3 right = {-forward.z / std::hypot(forward.x, forward.z), 0,
                            forward.x / std::hypot(forward.x, forward.z)};
        Drag(surface, Qt::RightButton, {300, 200}, {340, 200});
        const Vec3 moved = {start.center.x - 40 * perPixel * right.x, start.center.y,
                            start.center.z - 40 * perPixel * right.z};
        QVERIFY_POINT(view->Camera().center, moved);
        QVERIFY_POINT(Minus(view->Camera().eye, view->Camera().center),
                      Minus(start.eye, start.center));
        Drag(surface, Qt::MiddleButton, {340, 200}, {300, 200});
        QVERIFY_POINT(view->Camera().center, start.center);
        // None of it left the left drag's free-hand line of the plain window: the picture is
        // the one the export draws (see the round trip); here, the record did not move on.
        QCOMPARE(view->m_bRunning, 0);
    }

    void theWheelDolliesAndShiftWheelNarrowsTheView() {
        const CameraPose start = view->Camera();
        const double r = Length(Minus(start.eye, start.center));
        Wheel(surface, {400, 200}, 1);
        QCOMPARE_LE(std::abs(Length(Minus(view->Camera().eye, start.center)) - 0.85 * r), 1e-9);
        Wheel(surface, {400, 200}, -2);
        QCOMPARE_LE(std::abs(Length(Minus(view->Camera().eye, start.center)) - r / 0.85), 1e-9);
        // However far it turns, the eye stops short of the centre and stays on its side.
        for (int k = 0; k < 60; ++k) Wheel(surface, {400, 200}, 1);
        const Vec3 offset = Minus(view->Camera().eye, view->Camera().center);
        QCOMPARE_LE(std::abs(Length(offset) - 1.5), 1e-9);
        const Vec3 before = Minus(start.eye, start.center);
        QVERIFY(offset.x * before.x + offset.y * before.y + offset.z * before.z > 0);
        QVERIFY_POINT(view->Camera().center, start.center);

        Wheel(surface, {400, 200}, 1, Qt::ShiftModifier);
        QCOMPARE_LE(std::abs(view->Camera().fovy - 18.0), 1e-9);
        Wheel(surface, {400, 200}, -1, Qt::ShiftModifier);
        QCOMPARE_LE(std::abs(view->Camera().fovy - 20.0), 1e-9);
    }

    void viewKeysFrameAndTrackingMoveTheCameraAndSaySo() {
        // Somewhere else first, so that each view shows it keeps the centre and distance.
        Drag(surface, Qt::RightButton, {300, 200}, {360, 240});
        Wheel(surface, {400, 200}, 2);
        const CameraPose here = view->Camera();
        const double r = Length(Minus(here.eye, here.center));
        const CameraPose start = kInitialCamera;
        const Vec3 s = Minus(start.eye, start.center);
        const double n = Length(s);
        const Vec3 c = here.center;
        const struct {
            int key;
            Vec3 eye;
            const char* says;
        } views[] = {
            {Qt::Key_3, {c.x + r, c.y, c.z}, "side"},
            {Qt::Key_5, {c.x - r, c.y, c.z}, "opposite side"},
            {Qt::Key_7, {c.x, c.y + r * std::sin(Rad(85)), c.z + r * std::cos(Rad(85))}, "top"},
            {Qt::Key_1, {c.x + r * s.x / n, c.y + r * s.y / n, c.z + r * s.z / n}, "front"},
        };
        for (const auto& v : views) {
            Key(v.key);
            QVERIFY_POINT(view->Camera().eye, v.eye);
            QVERIFY_POINT(view->Camera().center, c);
            QVERIFY2(frame->StatusBar()->currentMessage().contains(QLatin1String(v.says)),
                     qPrintable(frame->StatusBar()->currentMessage()));
        }
        Key(Qt::Key_0);
        QVERIFY_POINT(view->Camera().eye, start.eye);
        QVERIFY_POINT(view->Camera().center, start.center);
        QCOMPARE(view->Camera().fovy, start.fovy);

        // F: the object in the middle of the picture, seen from the same direction.
        QVERIFY(view->SeekToRecord(400));
        Key(Qt::Key_F);
        const Vec3 object = ObjectCentreOf(g_simFrame);
        QVERIFY_POINT(view->Camera().center, object);
        const Vec3 d = Minus(view->Camera().eye, view->Camera().center);
        QVERIFY_POINT((Vec3{d.x / Length(d), d.y / Length(d), d.z / Length(d)}),
                      (Vec3{s.x / n, s.y / n, s.z / n}));
        QVERIFY(Settle(view));
        const QPoint red = ObjectOnScreen(Grab(view));
        QVERIFY(!red.isNull());
        const QSize size = DeviceSize(surface);
        QCOMPARE_LE(std::abs(red.x() - size.width() / 2), 12);
        QCOMPARE_LE(std::abs(red.y() - size.height() / 2), 12);
        // Both fingers and the object fit: none of their grey or red lies on the picture's edge
        // (the white background is grey too, but lighter; the floor is yellow or cyan).
        const QImage framed = Grab(view);
        int hand = 0, onEdge = 0;
        for (int y = 0; y < framed.height(); ++y)
            for (int x = 0; x < framed.width(); ++x) {
                const QRgb p = framed.pixel(x, y);
                const bool grey = std::abs(qRed(p) - qGreen(p)) < 8 &&
                                  std::abs(qGreen(p) - qBlue(p)) < 8 && qRed(p) < 240;
                const bool red = qRed(p) > 80 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p);
                if (!grey && !red) continue;
                ++hand;
                if (x < 2 || y < 2 || x >= framed.width() - 2 || y >= framed.height() - 2) ++onEdge;
            }
        QVERIFY(hand > 1000);
        if (onEdge != 0) SaveArtefact(framed, QStringLiteral("framed"));
        QCOMPARE(onEdge, 0);

        // T: the centre follows the object from record to record, the eye keeps its offset.
        Key(Qt::Key_T);
        QVERIFY(view->Tracking());
        QVERIFY(frame->StatusBar()->currentMessage().contains(QLatin1String("tracking")));
        const Vec3 offset = Minus(view->Camera().eye, view->Camera().center);
        for (long long record : {100LL, 900LL, 1500LL}) {
            QVERIFY(view->SeekToRecord(record));
            QVERIFY(Settle(view));
            QVERIFY_POINT(view->Camera().center, ObjectCentreOf(g_simFrame));
            QVERIFY_POINT(Minus(view->Camera().eye, view->Camera().center), offset);
        }
        Key(Qt::Key_T);
        QVERIFY(!view->Tracking());
        const CameraPose left = view->Camera();
        QVERIFY(view->SeekToRecord(300));
        QVERIFY(Settle(view));
        QVERIFY(!Near(ObjectCentreOf(g_simFrame), left.center, 1e-3));
        QVERIFY_POINT(view->Camera().center, left.center);
    }

    void aDoubleClickLooksAtThePointUnderThePointer() {
        const CameraPose start = view->Camera();
        FillDepth(view, 0.5f);
        const QPoint at = OnLogicalGrid(surface, {200, 100});
        const QVector3D expected = ExpectedPick(view, QPointF(at), 0.5f);
        QTest::mouseDClick(surface, Qt::LeftButton, {}, LogicalPoint(surface, at));
        QVERIFY(RunUntil([&] { return !Near(view->Camera().center, start.center); }));
        QVERIFY_NEAR(ToQt(view->Camera().center), expected);
        QVERIFY_POINT(view->Camera().eye, start.eye);
    }

    void zoomAndRotationDoWhatTheyDidOnceChosen() {
        // Manual Scaling, then a drag from (100, 100) to (300, 200) in the 400-pixel view: the
        // fly goes to the point picked under (200, 150) with 20 / 400 * 100 = 5 degrees; the eye
        // does not move, and the drag turns nothing.
        const CameraPose start = view->Camera();
        frame->RouteCommand(cmd::kManualScaling);
        FillDepth(view, 0.75f);
        const QVector3D pick = ExpectedPick(view, QPointF(200, 150), 0.75f);
        Press(surface, {100, 100});
        Move(surface, {200, 150});
        Move(surface, {300, 200});
        QVERIFY_POINT(view->Camera().eye, start.eye);
        Wheel(surface, {300, 200}, 1);  // the wheel, during the selection, only stops playback
        QVERIFY_POINT(view->Camera().eye, start.eye);
        Release(surface, {300, 200});
        QVERIFY(RunUntil([&] { return view->m_bZoomFly == 0; }));
        QCOMPARE_LE(std::abs(view->m_dFovy - 5.0), 1e-9);
        QVERIFY_NEAR(ToQt(view->m_center), pick);
        QVERIFY_POINT(view->Camera().eye, start.eye);

        // View rotation, then a click: 101 frames later the eye stands over the picked point's
        // x and z at its own height, still looking at the centre.
        QVERIFY(Settle(view));
        frame->RouteCommand(cmd::kViewRotation);
        FillDepth(view, 0.6f);
        const QVector3D target = ExpectedPick(view, QPointF(600, 300), 0.6f);
        const CameraPose before = view->Camera();
        Click(surface, {600, 300});
        QVERIFY(RunUntil([&] { return view->m_bRotateSelect == 0; }, 60000));
        QCOMPARE_LE(std::abs(view->m_eye.x - target.x()), PickTolerance(target));
        QCOMPARE_LE(std::abs(view->m_eye.z - target.z()), PickTolerance(target));
        QCOMPARE(view->m_eye.y, before.eye.y);
        QVERIFY_POINT(view->Camera().center, before.center);

        // Both done: the mouse is the free camera's again, from where they left it.
        const CameraPose after = view->Camera();
        Drag(surface, Qt::LeftButton, {400, 200}, {300, 200});
        QVERIFY_POINT(view->Camera().eye, Turned(after, 45, 0));
    }

    void theKeySheetListsEveryKeyTheWindowBinds() {
        // Every key of every action and shortcut in the window, as the sheet writes keys.
        QStringList bound;
        for (QAction* action : frame->findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                bound.append(key.toString(QKeySequence::PortableText));
        for (QShortcut* shortcut : frame->findChildren<QShortcut*>())
            bound.append(shortcut->key().toString(QKeySequence::PortableText));
        bound.removeDuplicates();
        bound.sort();

        Key(Qt::Key_F1);
        CKeySheet* sheet = frame->findChild<CKeySheet*>();
        QVERIFY(sheet && sheet->isVisible());
        // What the sheet shows, row by row, read from the sheet itself.
        QStringList rows;
        QTreeWidget* tree = sheet->Sheet();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            for (int k = 0; k < group->childCount(); ++k)
                rows.append(group->text(0) + ": " + group->child(k)->text(0));
        }
        // The sheet is the key table (and the menu keys), line for line.
        QStringList table;
        QStringList listed;
        for (const CKeySheet::Line& line : CKeySheet::Lines(frame)) {
            const QKeySequence key(line.keys, QKeySequence::PortableText);
            table.append(line.group + ": " +
                         (line.mouse ? line.keys : key.toString(QKeySequence::NativeText)));
            if (!line.mouse) listed.append(key.toString(QKeySequence::PortableText));
        }
        QCOMPARE(rows, table);
        // Every key bound is on the sheet, and every key on the sheet is bound (Esc closes the
        // sheet itself, which is not open while the window's keys are gathered).
        listed.removeDuplicates();
        listed.removeAll(QStringLiteral("Esc"));
        listed.sort();
        QCOMPARE(listed, bound);

        // Esc, another key or a click closes it; F1 and ? open it again.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(RunUntil([&] { return !sheet->isVisible(); }));
        Key(Qt::Key_Question);
        QVERIFY(RunUntil([&] { return sheet->isVisible(); }));
        QTest::keyClick(sheet, Qt::Key_A);
        QVERIFY(RunUntil([&] { return !sheet->isVisible(); }));
        Key(Qt::Key_F1);
        QVERIFY(RunUntil([&] { return sheet->isVisible(); }));
        QTest::mouseClick(sheet->Sheet()->viewport(), Qt::LeftButton);
        QVERIFY(RunUntil([&] { return !sheet->isVisible(); }));
    }

    void copyCameraPutsOptionsThatReadBackAsTheSameCamera() {
        Drag(surface, Qt::LeftButton, {400, 200}, {438, 172});
        Wheel(surface, {400, 200}, 1);
        Wheel(surface, {400, 200}, 1, Qt::ShiftModifier);
        const CameraPose shown = view->Camera();
        QApplication::clipboard()->clear();
        Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("--center ")), qPrintable(copied));
        QVERIFY(frame->StatusBar()->currentMessage().contains(copied));
        std::vector<std::string> args;
        for (const QString& word : copied.split(QLatin1Char(' ')))
            args.push_back(word.toStdString());
        const CommandLineInfo info = ParseCommandLine(args);
        QVERIFY2(info.action == CommandLineInfo::kRun, info.error.c_str());
        const CameraPose read = StartCamera(info);
        QCOMPARE(read.center.x, shown.center.x);
        QCOMPARE(read.center.y, shown.center.y);
        QCOMPARE(read.center.z, shown.center.z);
        QCOMPARE(read.eye.x, shown.eye.x);
        QCOMPARE(read.eye.y, shown.eye.y);
        QCOMPARE(read.eye.z, shown.eye.z);
        QCOMPARE(read.fovy, shown.fovy);

        // The replay bar's button does the same.
        QApplication::clipboard()->clear();
        auto* button = frame->findChild<QToolButton*>(QStringLiteral("copyCamera"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    void keysTypedIntoAFieldAreTheFields() {
        view->m_pInfoDlg->show();
        QLineEdit* field = view->m_pInfoDlg->Field(idc::kTime);
        QApplication::setActiveWindow(frame);
        field->setFocus();
        QVERIFY(RunUntil([&] { return field->hasFocus(); }));
        field->setText(QString());
        const CameraPose before = view->Camera();
        for (Qt::Key key : {Qt::Key_3, Qt::Key_7, Qt::Key_F}) QTest::keyClick(field, key);
        QCOMPARE(field->text(), QStringLiteral("37f"));
        QVERIFY_POINT(view->Camera().eye, before.eye);
        QVERIFY_POINT(view->Camera().center, before.center);
    }

    void withoutOptionsTheMouseAndKeysLeaveTheCameraAlone() {
        QVERIFY(Restart({}));
        QVERIFY(!view->FreeCameraEnabled());
        Drag(surface, Qt::LeftButton, {400, 200}, {500, 260});
        Drag(surface, Qt::RightButton, {400, 200}, {500, 260});
        Wheel(surface, {400, 200}, 3);
        Wheel(surface, {400, 200}, 3, Qt::ShiftModifier);
        for (int key : {Qt::Key_1, Qt::Key_3, Qt::Key_7, Qt::Key_F, Qt::Key_T, Qt::Key_F1})
            Key(key);
        const CameraPose pose = view->Camera();
        QVERIFY_POINT(pose.eye, kInitialCamera.eye);
        QVERIFY_POINT(pose.center, kInitialCamera.center);
        QCOMPARE(pose.fovy, kInitialCamera.fovy);
        QVERIFY(frame->findChild<CKeySheet*>() == nullptr);
    }

    void namedViewsComeFromTheFileAndSaveCameraAddsOne() {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("views.txt"));
        const QByteArray first = "fig --center 0,-1,0 --eye 4,2,9 --fovy 12\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("# the paper\n" + first);
        }
        QVERIFY(Restart({QStringLiteral("--camera"), path}));
        QVERIFY_POINT(view->Camera().eye, (Vec3{4, 2, 9}));
        QCOMPARE(view->Camera().fovy, 12.0);
        auto* menu = frame->findChild<QMenu*>(QStringLiteral("cameraViewsMenu"));
        QVERIFY(menu);
        QStringList names;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) names.append(a->text());
        QCOMPARE(names, (QStringList{QStringLiteral("fig"), QStringLiteral("Save camera…")}));

        // Somewhere else, then saved under a name: the file keeps the first view and gains the
        // camera shown, to the last bit.
        Drag(surface, Qt::LeftButton, {400, 200}, {452, 180});
        Wheel(surface, {400, 200}, 1);
        const CameraPose shown = view->Camera();
        OnNextModalOf<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("close-up"));
            d->accept();
        });
        menu->actions().last()->trigger();
        QVERIFY(ModalHandlersDone());
        std::vector<NamedCamera> views;
        QCOMPARE(ReadCameraFile(path.toStdString(), &views), std::string());
        QCOMPARE(views.size(), 2u);
        QCOMPARE(views[0].name, std::string("fig"));
        QCOMPARE(views[1].name, std::string("close-up"));
        QCOMPARE(views[1].pose.eye.x, shown.eye.x);
        QCOMPARE(views[1].pose.eye.y, shown.eye.y);
        QCOMPARE(views[1].pose.eye.z, shown.eye.z);
        QCOMPARE(views[1].pose.center.x, shown.center.x);
        QCOMPARE(views[1].pose.fovy, shown.fovy);
        QVERIFY(frame->StatusBar()->currentMessage().contains(QLatin1String("close-up")));

        // A name the file could not hold is refused and nothing changes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        OnNextModalOf<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("two words"));
            d->accept();
        });
        OnNextModalOf<QMessageBox>([](QMessageBox* box) { box->accept(); });
        menu->actions().last()->trigger();
        QVERIFY(ModalHandlersDone());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();

        // The menu now offers both; choosing one shows it.
        names.clear();
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) names.append(a->text());
        QCOMPARE(names, (QStringList{QStringLiteral("fig"), QStringLiteral("close-up"),
                                     QStringLiteral("Save camera…")}));
        menu->actions().first()->trigger();
        QVERIFY_POINT(view->Camera().eye, (Vec3{4, 2, 9}));
        QCOMPARE(view->Camera().fovy, 12.0);
    }
};

TACTILO_GUI_TEST_MAIN(FreeCameraTest)
#include "FreeCameraTest.moc"
