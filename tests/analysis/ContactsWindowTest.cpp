// Contacts in the window: markers where the fingertips meet the object, seen through the
// camera; trails; the spans where a fingertip reaches in, on the scrubber and by key.
#include <QTest>
#include <cmath>

#include "ReplayTestSupport.h"
#include "analysis/ContactReport.h"
#include "analysis/Trails.h"
#include "app/ContactsSetup.h"
#include "app/KeySheet.h"
#include "app/MainFrame.h"
#include "app/PlotDocksSetup.h"
#include "docks/PlotDock.h"
#include "docks/ReplayBar.h"
#include "docks/Scrubber.h"
#include "docks/ValuesDock.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/RecordSeries.h"
#include "playback/RecordSignals.h"
#include "playback/ValuePass.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "view/ContactOverlay.h"
#include "view/FrameRenderer.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace replay_test;

namespace {

// The first finger hangs straight down from the origin: four links of half-length 0.0125, so
// its fingertip (radius 0.005) is centred at (0, -0.1) and reaches down to -0.105. The object,
// side 0.04, sits below it at (x, -(0.125 - reach)): its top edge `reach` into the fingertip.
// The second finger hangs at x = 0.08, far beside it.
QByteArray Record(int k, double x, double reach) {
    return RecordLine({float(0.01 * k),
                       float(x),
                       float(0.125 - reach),
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0.0125f,
                       0.0125f,
                       0.0125f,
                       0.0125f,
                       0.01f,
                       0.01f,
                       0.01f,
                       0.04f,
                       0.08f,
                       0.005f});
}

// Records 1..n: touching, but reaching in 0.002 over records in `in` spans, apart over `apart`.
QByteArray Recording(int n, const std::vector<std::pair<int, int>>& in, std::pair<int, int> apart,
                     double dx = 0.0) {
    QByteArray text;
    for (int k = 1; k <= n; ++k) {
        double reach = 0;
        for (auto [a, b] : in)
            if (k >= a && k <= b) reach = 0.002;
        if (k >= apart.first && k <= apart.second) reach = -0.01;
        text += Record(k, dx * k, reach);
    }
    return text;
}

// Where a point of the scene (drawing units) falls in the picture, top row 0: the look-at
// camera and the perspective worked out here, not asked of GL.
QPointF Project(const CameraPose& c, double px, double py, double pz, int width, int height) {
    auto norm = [](double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    double f[3] = {c.center.x - c.eye.x, c.center.y - c.eye.y, c.center.z - c.eye.z};
    norm(f);
    double s[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};  // f x up
    norm(s);
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    const double d[3] = {px - c.eye.x, py - c.eye.y, pz - c.eye.z};
    const double ex = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
    const double ey = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
    const double ez = -(f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
    const double focal = 1.0 / std::tan(c.fovy * 3.14159265358979323846 / 360.0);
    const double aspect = double(width) / height;
    const double nx = focal / aspect * ex / -ez, ny = focal * ey / -ez;
    return {(nx + 1) / 2 * width, height - (ny + 1) / 2 * height};
}

QColor Colour(const float (&rgb)[3]) {
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]);
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

}  // namespace

class ContactsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { End(); }

    void markersSitWhereTheClosestPointProjects() {
        // Record 1 touches, record 2 reaches in, record 3 is apart.
        WriteSimFile(Record(1, 0.0, 0.0) + Record(2, 0.004, 0.003) + Record(3, 0.0, -0.01));
        CMainFrame* frame = Start({"--contacts"});
        QVERIFY(frame);
        CPinzetView* view = View();
        const struct {
            int record;
            double x;  // the closest point: on the object's top edge under the fingertip
            double y;
            const float (*colour)[3];
        } cases[] = {
            {1, 0.0, -0.105, &ContactOverlay::kTouchingColour},
            {2, 0.0, -0.102, &ContactOverlay::kPenetratingColour},
            {3, 0.0, -0.115, nullptr},
        };
        for (const auto& c : cases) {
            QVERIFY(view->SeekToRecord(c.record));
            QTRY_COMPARE(view->CurrentRecord(), static_cast<long long>(c.record));
            const QImage picture = Picture(view);
            const QPointF at =
                Project(view->Camera(), c.x * 30, c.y * 30, 0, picture.width(), picture.height());
            QVERIFY(QRectF(picture.rect()).contains(at));
            const QColor seen = picture.pixelColor(at.toPoint());
            if (c.colour) {
                QVERIFY2(Near(seen, Colour(*c.colour)),
                         qPrintable(QStringLiteral("record %1 at (%2, %3): %4")
                                        .arg(c.record)
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(seen.name())));
                // The marker is a few pixels across, no more: beside it the scene shows.
                const QColor beside =
                    picture.pixelColor((at + QPointF(ContactOverlay::kMarkerSize, 0)).toPoint());
                QVERIFY(!Near(beside, Colour(*c.colour)));
            } else {
                QVERIFY(!Near(seen, Colour(ContactOverlay::kTouchingColour)));
                QVERIFY(!Near(seen, Colour(ContactOverlay::kPenetratingColour)));
            }
        }
    }

    void derivedValuesInThePlotAndTheValuesWindow() {
        // The object turns 90 degrees a record, a record every 0.01 s but once 0.03 s.
        QByteArray text;
        const double t[] = {0, 0.01, 0.02, 0.05, 0.06};
        for (int k = 0; k < 5; ++k) {
            QByteArray line = Record(k + 1, 0.0, k == 2 ? 0.003 : 0.0);
            QList<QByteArray> fields = line.trimmed().split(' ');
            fields[0] = QByteArray::number(t[k], 'f', 2);
            fields[3] = QByteArray::number(90 * k);
            text += fields.join(' ') + '\n';
        }
        WriteSimFile(text);
        CMainFrame* frame = Start({"--plot", "tip1.gap,omega", "--values"});
        QVERIFY(frame);
        CPinzetView* view = View();
        CPlotDock* plot = PlotDockOf(frame);
        QVERIFY(plot);
        QTRY_VERIFY_WITH_TIMEOUT(plot->Loaded() && plot->RecordCount() == 5, 30000);
        plot->Series().Read([](const RecordSeries& s) {
            QCOMPARE(s.Size(), size_t(5));
            // tip1.gap: touching, but record 3 reaching in 0.003.
            QVERIFY(std::fabs(s.Low(0, 2) + 0.003) < 1e-6);
            QVERIFY(std::fabs(s.Low(0, 1)) < 1e-6);
            // omega by central differences: record 3 (180 - 90) ... (270 - 90) / 0.04 = 4500.
            QVERIFY(std::fabs(s.Low(1, 2) - 4500) < 1e-2);
            QVERIFY(std::fabs(s.Low(1, 0) - 9000) < 1e-2);  // the first: forward
        });
        CValuesDock* values = ValuesDockOf(frame);
        QVERIFY(values);
        QVERIFY(view->SeekToRecord(4));
        QTRY_COMPARE(values->RecordText(), QStringLiteral("Record 4"));
        // Record 4 (t 0.05): (360 - 180) / (0.06 - 0.02) = 4500; its step 0.03.
        QTRY_VERIFY(std::fabs(values->ValueText(kOmega).toDouble() - 4500) < 1e-2);
        QVERIFY(std::fabs(values->ValueText(kTimeStep).toDouble() - 0.03) < 1e-6);
        QCOMPARE(values->ValueText(kTip1Contact), QStringLiteral("1"));
        QVERIFY(view->SeekToRecord(3));
        QTRY_COMPARE(values->ValueText(kTip1Contact), QStringLiteral("2"));
    }

    void noMarkersWithoutTheOption() {
        WriteSimFile(Record(1, 0.0, 0.003));
        CMainFrame* frame = Start({"--replay"});
        QVERIFY(frame);
        QVERIFY(View()->Contacts() == nullptr);
        const QImage picture = Picture(View());
        const QPointF at =
            Project(View()->Camera(), 0, -0.102 * 30, 0, picture.width(), picture.height());
        QVERIFY(
            !Near(picture.pixelColor(at.toPoint()), Colour(ContactOverlay::kPenetratingColour)));
    }

    void scrubberMarksAreTheReportsSpansAndKeysJumpToThem() {
        const QByteArray text = Recording(200, {{20, 24}, {90, 90}, {150, 170}}, {100, 120});
        WriteSimFile(text);
        CMainFrame* frame = Start({"--contacts"});
        QVERIFY(frame);
        CPinzetView* view = View();
        QTRY_VERIFY_WITH_TIMEOUT(ContactSpansOf(frame) != nullptr, 30000);
        // The report of the same file, made on its own.
        RunReport report;
        std::string error;
        QVERIFY(ReportRun(SimFilePath(), "", ContactTolerance{}, report, &error));
        const std::vector<RecordSpan>& spans = report.tips[0].spans;
        QCOMPARE(spans.size(), size_t(3));
        const std::vector<ScrubberMark>& marks =
            Bar(frame)->Scrubber()->Marks(QStringLiteral("penetration"));
        QCOMPARE(marks.size(), spans.size() + report.tips[1].spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            QCOMPARE(marks[i].first, spans[i].first);
            QCOMPARE(marks[i].last, spans[i].last);
        }
        QCOMPARE(marks[0].first, 20LL);
        QCOMPARE(marks[0].last, 24LL);
        QCOMPARE(marks[2].first, 150LL);
        QCOMPARE(marks[2].last, 170LL);

        // ] goes to the next span's first record, [ back to the one before.
        app_test::Activate(frame);
        const struct {
            Qt::Key key;
            long long to;
        } steps[] = {{Qt::Key_BracketRight, 20},  {Qt::Key_BracketRight, 90},
                     {Qt::Key_BracketRight, 150}, {Qt::Key_BracketRight, 150},
                     {Qt::Key_BracketLeft, 90},   {Qt::Key_BracketLeft, 20},
                     {Qt::Key_BracketLeft, 20}};
        for (const auto& s : steps) {
            QTest::keyClick(frame, s.key);
            QTRY_COMPARE(view->CurrentRecord(), s.to);
        }
    }

    void trailsFollowTheLastRecordsAndKeysHideThem() {
        WriteSimFile(Recording(40, {}, {0, 0}, 0.0005));
        CMainFrame* frame = Start({"--trails", "5"});
        QVERIFY(frame);
        CPinzetView* view = View();
        QVERIFY(view->Contacts() != nullptr);
        QCOMPARE(view->Contacts()->TrailLength(), 5);
        // The key sheet lists the keys the window now answers.
        QStringList contactKeys;
        for (const CKeySheet::Line& line : CKeySheet::Lines(frame))
            if (line.group.startsWith(QStringLiteral("Contacts"))) contactKeys.append(line.keys);
        QCOMPARE(contactKeys, (QStringList{"]", "[", "G", "H", "J"}));
        for (long long k : {10LL, 11LL, 30LL, 3LL}) {
            QVERIFY(view->SeekToRecord(k));
            QTRY_COMPARE(view->CurrentRecord(), k);
            QTRY_COMPARE(view->Contacts()->Trails()->LastRecord(), k);
            const TrailHistory* trails = view->Contacts()->Trails();
            const int n = static_cast<int>(std::min(5LL, k));
            QCOMPARE(trails->Size(), n);
            for (int i = 0; i < n; ++i) {
                // Record k - n + 1 + i: the object at x = 0.0005 per record.
                const double x = 0.0005 * double(k - n + 1 + i);
                QVERIFY(std::fabs(trails->At(TrailHistory::kObject, i).x - x) < 1e-7);
                QVERIFY(std::fabs(trails->At(TrailHistory::kTip1, i).y + 0.1) < 1e-7);
            }
        }
        // At record 30 the object's trail runs from x = 0.013 to 0.015 at y = -0.125: its middle
        // shows the trail's colour over the object, until J hides it.
        QVERIFY(view->SeekToRecord(30));
        QTRY_COMPARE(view->Contacts()->Trails()->LastRecord(), 30LL);
        QImage picture = Picture(view);
        const QPointF mid =
            Project(view->Camera(), 0.014 * 30, -0.125 * 30, 0, picture.width(), picture.height());
        const QColor trail = Colour(ContactOverlay::kTrailColour[TrailHistory::kObject]);
        QVERIFY2(Near(picture.pixelColor(mid.toPoint()), trail),
                 qPrintable(picture.pixelColor(mid.toPoint()).name()));
        app_test::Activate(frame);
        QTest::keyClick(frame, Qt::Key_J);
        QTRY_VERIFY(!view->Contacts()->TrailShown(TrailHistory::kObject));
        QVERIFY(view->Contacts()->TrailShown(TrailHistory::kTip1));
        view->RedrawNow();
        picture = Picture(view);
        QVERIFY(!Near(picture.pixelColor(mid.toPoint()), trail));
        QTest::keyClick(frame, Qt::Key_J);
        QTRY_VERIFY(view->Contacts()->TrailShown(TrailHistory::kObject));
    }
};

TACTILO_GUI_TEST_MAIN(ContactsWindowTest)
#include "ContactsWindowTest.moc"
