// The Information panel through the real main window, playing a fixed set of records: after every
// refresh its 22 field texts, and at the end its picture, are the ones recorded in fixtures/.
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "PanelTestUtil.h"
#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTemplate.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

QString FixturePath(const char* name) {
    return QStringLiteral(TACTILO_PANEL_FIXTURES "/") + QString::fromLatin1(name);
}

QByteArray ReadFixture(const char* name) {
    QFile file(FixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One line per refreshed frame: the frame's number, then every field as id=text, in the order
// data exchange attaches them.
QByteArray TextsLine(int frame, CEnergyDlg* panel) {
    QByteArray line = QByteArray::number(frame);
    for (int id : InformationExchangeOrder()) {
        line += '\t' + QByteArray::number(id) + '=' + panel->Field(id)->text().toUtf8();
    }
    return line + '\n';
}

// Pixels within this distance of a field's outline belong to its edge.
constexpr int kEdgeBand = 2;

bool OnAFieldEdge(CEnergyDlg* panel, QPoint p) {
    for (const FieldSpec& spec : InformationFields()) {
        const QWidget* field = panel->Field(spec.id);
        const QRect outer(field->mapTo(panel, QPoint(0, 0)), field->size());
        const QRect inner = outer.adjusted(kEdgeBand, kEdgeBand, -kEdgeBand, -kEdgeBand);
        if (outer.contains(p) && !inner.contains(p)) return true;
    }
    return false;
}

// Pixels that differ clearly between the picture and the recorded one, the fields' edges left
// out: they are drawn by the field kinds and may look otherwise than they did.
int DifferingOffTheEdges(CEnergyDlg* panel, const QImage& actual, const QImage& recorded,
                         QImage* diff) {
    if (actual.size() != recorded.size()) return actual.width() * actual.height() + 1;
    DifferingPixels(actual, recorded, diff);
    int count = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (OnAFieldEdge(panel, QPoint(x, y))) {
                diff->setPixel(x, y, qRgb(0, 0, 96));
            } else if (qRed(diff->pixel(x, y)) == 255 && qGreen(diff->pixel(x, y)) == 0) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class PanelTextsAndPictureTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;
    CEnergyDlg* panel = nullptr;

    // Plays the fixture's records one refreshed frame at a time (the first frame opens the panel
    // and fills nothing); after the third record every field gets typed text, which the next
    // refresh overwrites but in the energy fields. Returns the texts after every frame when asked
    // to read them: reading a field hands its text to its editor, which from then on draws it.
    // `playing`: every frame is drawn as while playback runs, when the fields paint their texts
    // themselves and put them on screen in the frame.
    QByteArray PlayRecords(bool readTexts, bool playing) {
        QByteArray texts;
        const int records = ReadFixture("panel-records.dat").count('\n');
        for (int frameNo = 2; frameNo <= records; ++frameNo) {
            // Running without the idle pump: one frame for each repaint asked for, no more.
            if (playing) view->m_bRunning = 1;
            View()->Invalidate();
            if (!RunFrames(1)) return "frame " + QByteArray::number(frameNo) + " not drawn";
            if (readTexts) texts += TextsLine(frameNo, panel);
            if (frameNo == 3) {
                for (int id : InformationExchangeOrder()) QTest::keyClicks(panel->Field(id), "x9");
            }
        }
        return texts;
    }

    static void PlaybackStates() {
        QTest::addColumn<bool>("playing");
        QTest::newRow("stopped") << false;
        QTest::newRow("playing") << true;
    }

private slots:
    void init() {
        const QByteArray records = ReadFixture("panel-records.dat");
        QVERIFY(!records.isEmpty());
        WriteSimFile(records);
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        panel = view->m_pInfoDlg;
        QVERIFY(panel);
        // Room for the whole panel, whatever size the frame starts at.
        frame->resize(std::max(frame->width(), panel->width() + 300),
                      frame->height() + std::max(0, panel->height() + 40 - view->height()));
        QVERIFY(RunUntil([&] { return view->height() >= panel->height() + 40; }));
    }
    void cleanup() {
        CloseMainWindow();
        FlushDeferredDeletes();
    }

    void everyRefreshWritesTheRecordedTexts_data() { PlaybackStates(); }
    void everyRefreshWritesTheRecordedTexts() {
        QFETCH(bool, playing);
        const QByteArray actual = PlayRecords(true, playing);
        const QByteArray recorded = ReadFixture("panel-texts.tsv");
        if (actual != recorded) {
            QFile out(QDir(QCoreApplication::applicationDirPath()).filePath("panel-texts.tsv"));
            if (out.open(QIODevice::WriteOnly)) out.write(actual);
            qWarning() << "saved" << out.fileName();
        }
        QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(recorded));
    }

    void thePanelLooksAsRecorded_data() { PlaybackStates(); }
    void thePanelLooksAsRecorded() {
        QFETCH(bool, playing);
        PlayRecords(false, playing);
        const QImage recorded(FixturePath("panel-picture.png"));
        const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage onScreen;
        QImage diff;
        // What reaches the screen: the panel's own window as the display holds it.
        const auto screenMatches = [&] {
            onScreen = GrabWindow(panel->windowHandle());
            return DifferingOffTheEdges(panel, onScreen, recorded, &diff) == 0;
        };
        const bool screenSame = RunUntil(screenMatches, 3000);
        QImage drawnDiff;
        const int drawnDiffering = DifferingOffTheEdges(panel, drawn, recorded, &drawnDiff);
        if (!screenSame || drawnDiffering != 0) {
            qWarning() << "saved" << SaveArtefact(drawn, "panel_picture_drawn")
                       << SaveArtefact(onScreen, "panel_picture_screen")
                       << SaveArtefact(drawnDiff, "panel_picture_drawn_diff")
                       << SaveArtefact(diff, "panel_picture_screen_diff");
        }
        QVERIFY2(!recorded.isNull(), "no recorded picture");
        QVERIFY2(drawnDiffering == 0,
                 qPrintable(QStringLiteral("%1 pixels differ").arg(drawnDiffering)));
        QVERIFY2(screenSame, "the screen does not show the recorded picture");
    }
};

TACTILO_GUI_TEST_MAIN(PanelTextsAndPictureTest)
#include "PanelTextsAndPictureTest.moc"
