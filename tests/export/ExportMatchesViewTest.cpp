// An exported picture is the view's picture: for records reached by playing, at the view's
// start-up size (the export's default) and at a second size after a resize, the PNG the export
// writes for record k is what the view shows of record k, pixel for pixel. Where the export
// has to fall back on a framebuffer object, it is the same picture but for a few edge pixels.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/ExportJob.h"
#include "export/ExportRun.h"
#include "panels/EnergyDlg.h"
#include "platform/GLSurfaceWindow.h"
#include "platform/HeadlessGL.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {
// A framebuffer object is rasterised the other way up from the window, so the software
// rasteriser rounds the floor's shades by one here and there, and a pixel exactly on a
// triangle's edge may go to the other triangle. More than this is another picture.
constexpr int kFramebufferTolerance = 2;
constexpr double kFramebufferEdgePixels = 1e-4;  // of all pixels

struct Difference {
    int beyondTolerance = 0;
    int differing = 0;
    int largest = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.beyondTolerance = a.width() * a.height() + 1;
        return d;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            if (most > 0) ++d.differing;
            if (most > kFramebufferTolerance) ++d.beyondTolerance;
        }
    }
    return d;
}

// Which record of the data file holds exactly these values, read as the view reads them.
long long RecordNumberOf(const SimFrame& shown) {
    FILE* f = std::fopen(kSimFileName, "r");
    if (f == nullptr) return 0;
    SimFrame read = {};
    long long found = 0;
    for (long long k = 1; found == 0 && ReadSimRecord(f, read) > 0; ++k)
        if (std::memcmp(&read, &shown, sizeof read) == 0) found = k;
    std::fclose(f);
    return found;
}

void KeepForInspection(const QImage& shown, const QImage& exported, const QString& name) {
    const QString dir = QDir::temp().absoluteFilePath(QStringLiteral("tactilo-artefacts"));
    QDir().mkpath(dir);
    shown.save(dir + "/" + name + "-view.png");
    exported.save(dir + "/" + name + "-export.png");
    qWarning("pictures kept in %s", qPrintable(dir));
}
}  // namespace

class ExportMatchesViewTest : public QObject {
    Q_OBJECT
    CPinzetView* view = nullptr;
    QTemporaryDir out;

    // What the view shows now, the Information panel out of the way.
    QImage Shown() {
        if (view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen) view->m_pInfoDlg->OnBnClickedClose();
        view->Invalidate();
        const long before = PaintedFrames();
        if (!RunUntil([&] { return PaintedFrames() > before; })) return {};
        return GrabWindow(view->Surface());
    }

    // Plays n frames on. A late resize event holds a frame and stops playback: start again.
    void PlayFrames(int n) {
        const unsigned long target = view->FramesDrawn() + static_cast<unsigned long>(n);
        for (int tries = 0; tries < 5 && view->FramesDrawn() < target; ++tries) {
            view->OnStart();
            RunUntil([&] { return view->FramesDrawn() >= target || !view->m_bRunning; }, 60000);
        }
        view->OnStop();
        QVERIFY(view->FramesDrawn() >= target);
    }

    // The view's picture of the record it shows against the export's picture of that record.
    void CheckRecordShown(const ExportJob& base, const QString& name,
                          HeadlessGL::Target target = HeadlessGL::kPbuffer) {
        const QImage shown = Shown();
        QVERIFY(!shown.isNull());
        const long long record = RecordNumberOf(g_simFrame);
        QVERIFY2(record > 0, "the record shown is not in the data file");
        ExportJob job = base;
        job.kind = ExportJob::kScreenshot;
        job.dataPath = QDir::current().absoluteFilePath(kSimFileName).toStdString();
        job.target = out.filePath(name + ".png").toStdString();
        job.startRecord = record;
        job.camera = view->Camera();
        ExportSettings quiet;
        quiet.progress = nullptr;
        quiet.target = target;
        const ExportOutcome outcome = RunExport(job, quiet);
        QVERIFY2(outcome.status == ExportOutcome::kDone, outcome.message.c_str());
        const QImage exported =
            QImage(QString::fromStdString(job.target)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(exported.size(), shown.size());
        const Difference d = Compare(shown, exported);
        qInfo("record %lld at %dx%d: %d pixels differ, by %d at most", record, shown.width(),
              shown.height(), d.differing, d.largest);
        if (target == HeadlessGL::kPbuffer) {
            if (d.differing != 0) KeepForInspection(shown, exported, name);
            QVERIFY2(
                d.differing == 0,
                qPrintable(QString("record %1: %2 pixels differ").arg(record).arg(d.differing)));
        } else {
            const int budget =
                static_cast<int>(kFramebufferEdgePixels * shown.width() * shown.height()) + 1;
            if (d.beyondTolerance > budget) KeepForInspection(shown, exported, name);
            QVERIFY2(d.beyondTolerance <= budget,
                     qPrintable(QString("record %1: %2 pixels differ by more than %3")
                                    .arg(record)
                                    .arg(d.beyondTolerance)
                                    .arg(kFramebufferTolerance)));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(out.isValid());
        QFile::remove(QString::fromLatin1(kSimFileName));
        QVERIFY(
            QFile::copy(QStringLiteral(TACTILO_SAMPLE_DATA), QString::fromLatin1(kSimFileName)));
        QVERIFY(StartMainWindow());
        view = View();
    }
    void cleanupTestCase() { CloseMainWindow(); }

    void atTheStartUpSizeTheExportIsTheView() {
        // The export's default size is the view's as the program starts.
        QCOMPARE(view->Surface()->size(), QSize(kDefaultExportWidth, kDefaultExportHeight));
        const ExportJob job;  // default size, lights in eye space as before the first frame
        CheckRecordShown(job, QStringLiteral("start-first"));
        PlayFrames(40);
        CheckRecordShown(job, QStringLiteral("start-early"));
        PlayFrames(700);
        CheckRecordShown(job, QStringLiteral("start-later"));
        CheckRecordShown(job, QStringLiteral("start-framebuffer"), HeadlessGL::kFramebufferObject);
    }

    void afterAResizeTheExportOfThatSizeIsTheView() {
        // The resize places the view's lights under the camera of that moment.
        const CameraPose lights = view->Camera();
        QWidget* frame = view->window();
        const QSize before = view->Surface()->size();
        frame->resize(frame->width() - 224, frame->height() - 137);
        QVERIFY(RunUntil([&] { return view->Surface()->size() != before; }));
        ExportJob job;
        job.width = view->Surface()->width();
        job.height = view->Surface()->height();
        job.lightsUnder = lights;
        CheckRecordShown(job, QStringLiteral("resized-first"));
        PlayFrames(500);
        CheckRecordShown(job, QStringLiteral("resized-early"));
        PlayFrames(300);
        CheckRecordShown(job, QStringLiteral("resized-later"));
    }
};

TACTILO_GUI_TEST_MAIN(ExportMatchesViewTest)
#include "ExportMatchesViewTest.moc"
