// Print, Print Preview and Print Setup: the page holds the view's current picture, and printing
// runs no frame and reads no record. Pages go to PDF files, read back with pdftoppm.
#include <GL/gl.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <cstring>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "app/PrintLayout.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace app_test;

namespace {
// The scene may leave most of the picture background; a background of a colour no page has
// shows where the picture went, and that it is the view's own GL drawing.
const QColor kTint(51, 102, 204);

QPrinter* Printer() {
    return CPinzetApp::Instance()->Printer();
}

bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The first page of a PDF file as an image at this resolution; null when it cannot be read.
QImage RasterisePage(const QString& pdf, int dpi) {
    const QString base = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
    QFile::remove(base + QStringLiteral(".png"));
    const int rc =
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, base});
    if (rc != 0) return {};
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Where the picture must appear on the page: the view's proportions fitted into the paint
// rectangle, in pixels of a page rasterised at dpi.
QRect ExpectedPictureRect(CPinzetView* view, const QPrinter* printer, int dpi) {
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    const QSize shown = view->Surface()->size() * view->Surface()->devicePixelRatio();
    const PrintRect fit =
        FitPictureToPage(shown.width(), shown.height(), paint.width(), paint.height());
    return {paint.x() + fit.x, paint.y() + fit.y, fit.width, fit.height};
}

// Mean difference per channel between two images of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}
}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;
    QString pdf;

    // Gives the view the tinted background and waits until it shows it.
    void TintTheView() {
        QVERIFY(MakeCurrent(view->m_hRC, view->Surface()));
        glClearColor(kTint.redF(), kTint.greenF(), kTint.blueF(), 1.0f);
        ReleaseCurrent();
        view->Invalidate();
        QVERIFY(RunFrames(1));
    }

    void CheckPageShowsThePicture(const QImage& page, const QRect& where) {
        QVERIFY(!page.isNull());
        const QRect inner = where.adjusted(where.width() / 20, where.height() / 20,
                                           -where.width() / 20, -where.height() / 20);
        // Page rendering resamples the picture: a few levels off at most.
        for (QPoint p : {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                         inner.bottomRight()})
            QVERIFY2(Near(page.pixel(p), kTint, 8),
                     qPrintable(QString("(%1, %2): %3")
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(QColor(page.pixel(p)).name())));
        // Around the picture, the paper stays white.
        for (QPoint p : {QPoint(2, 2), QPoint(page.width() - 3, page.height() - 3),
                         QPoint(where.center().x(), where.bottom() + 4)})
            if (!where.adjusted(-2, -2, 2, 2).contains(p))
                QVERIFY2(Near(page.pixel(p), Qt::white, 2),
                         qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
        // And the whole picture area holds what the view would print now.
        const QImage picture = view->CurrentPicture(where.width(), where.height());
        QCOMPARE(picture.size(), where.size());
        QVERIFY2(MeanDifference(page.copy(where), picture) < 6.0, "page and picture differ");
    }

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "pdftoppm (poppler-utils) is missing: run scripts/setup.sh");
    }
    void init() {
        GuardModals();
        WriteSimFile(RecordLine({1}) + RecordLine({2}) + RecordLine({3}) + RecordLine({4}));
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        pdf = QDir::current().absoluteFilePath("page.pdf");
        QFile::remove(pdf);
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(pdf);
        Printer()->setPageOrientation(QPageLayout::Portrait);
        Printer()->setPageSize(QPageSize(QPageSize::A4));
    }
    void cleanup() {
        const QStringList stray = TakeUnexpectedModals();
        ClearModalHandlers();
        CloseMainWindow();
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
    }

    void currentPictureIsWhatTheViewShowsAndRunsNoFrame() {
        TintTheView();
        const QImage shown = GrabWindow(view->Surface());
        const unsigned long frames = view->FramesDrawn();
        const SimFrame record = g_simFrame;
        const QImage picture = view->CurrentPicture(shown.width(), shown.height());
        QCOMPARE(view->FramesDrawn(), frames);
        QVERIFY(std::memcmp(&record, &g_simFrame, sizeof record) == 0);
        QCOMPARE(picture.size(), shown.size());
        // The bottom half: the Information panel floats at the top left of the view.
        const QRect below(0, shown.height() / 2, shown.width(), shown.height() / 2);
        QVERIFY2(MeanDifference(picture.copy(below), shown.copy(below)) < 0.5,
                 "the picture is not the one on the screen");
        QVERIFY(Near(picture.pixel(picture.width() - 2, picture.height() - 2), kTint, 1));

        // Any size, and the view's own drawing is left as it was.
        const QImage small = view->CurrentPicture(200, 100);
        QCOMPARE(small.size(), QSize(200, 100));
        QVERIFY(Near(small.pixel(198, 98), kTint, 1));
        GLint viewport[4] = {};
        QVERIFY(MakeCurrent(view->m_hRC, view->Surface()));
        glGetIntegerv(GL_VIEWPORT, viewport);
        ReleaseCurrent();
        QCOMPARE(viewport[2], shown.width());
        QCOMPARE(viewport[3], shown.height());
        QVERIFY(view->CurrentPicture(0, 10).isNull());
    }

    void printingPutsThePictureOnThePageAndRunsNoFrame() {
        TintTheView();
        const unsigned long frames = view->FramesDrawn();
        const SimFrame record = g_simFrame;
        frame->RouteCommand(cmd::kFilePrintDirect);
        QCOMPARE(view->FramesDrawn(), frames);
        QVERIFY(std::memcmp(&record, &g_simFrame, sizeof record) == 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
        constexpr int dpi = 50;
        const QImage page = RasterisePage(pdf, dpi);
        CheckPageShowsThePicture(page, ExpectedPictureRect(view, Printer(), dpi));
    }

    void printAsksThroughThePrintDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK prints") << true;
        QTest::newRow("Cancel prints nothing") << false;
    }
    void printAsksThroughThePrintDialog() {
        QFETCH(bool, accept);
        TintTheView();
        bool asked = false;
        OnNextModal([&](QWidget* w) {
            asked = qobject_cast<QPrintDialog*>(w) != nullptr;
            accept ? static_cast<QDialog*>(w)->accept() : static_cast<QDialog*>(w)->reject();
        });
        frame->RouteCommand(cmd::kFilePrint);
        QVERIFY(ModalHandlersDone());
        QVERIFY(asked);
        QCOMPARE(QFileInfo::exists(pdf), accept);
        if (accept)
            CheckPageShowsThePicture(RasterisePage(pdf, 50),
                                     ExpectedPictureRect(view, Printer(), 50));
    }

    void printPreviewShowsThePage() {
        TintTheView();
        const unsigned long frames = view->FramesDrawn();
        int pages = 0;
        double tinted = 0;
        OnNextModal([&](QWidget* w) {
            auto* preview = w->findChild<QPrintPreviewWidget*>();
            if (preview) {
                pages = preview->pageCount();
                const QImage shown = preview->grab().toImage();
                int n = 0;
                for (int y = 0; y < shown.height(); y += 2)
                    for (int x = 0; x < shown.width(); x += 2)
                        n += Near(shown.pixel(x, y), kTint, 12);
                tinted = 4.0 * n / (shown.width() * shown.height());
            }
            static_cast<QDialog*>(w)->reject();
        });
        frame->RouteCommand(cmd::kFilePrintPreview);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(pages, 1);
        QVERIFY2(tinted > 0.02, qPrintable(QString::number(tinted)));
        QCOMPARE(view->FramesDrawn(), frames);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void printSetupChangesHowTheNextPrintComesOut() {
        bool setUp = false;
        OnNextModal([&](QWidget* w) {
            QVERIFY(qobject_cast<QPageSetupDialog*>(w));
            auto* landscape = w->findChild<QRadioButton*>(QStringLiteral("landscape"));
            QVERIFY(landscape);
            landscape->click();
            setUp = true;
            static_cast<QDialog*>(w)->accept();
        });
        frame->RouteCommand(cmd::kFilePrintSetup);
        QVERIFY(ModalHandlersDone());
        QVERIFY(setUp);
        QCOMPARE(Printer()->pageLayout().orientation(), QPageLayout::Landscape);
        TintTheView();
        frame->RouteCommand(cmd::kFilePrintDirect);
        const QImage page = RasterisePage(pdf, 50);
        QVERIFY(page.width() > page.height());
        CheckPageShowsThePicture(page, ExpectedPictureRect(view, Printer(), 50));
    }

    void aPrintThatCannotStartIsTold() {
        Printer()->setOutputFileName(QDir::current().absoluteFilePath("no such folder/page.pdf"));
        const unsigned long frames = view->FramesDrawn();
        QString told;
        OnNextModal([&](QWidget* w) {
            told = qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        frame->RouteCommand(cmd::kFilePrintDirect);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(told, QStringLiteral("印刷を開始できませんでした。"));
        QCOMPARE(view->FramesDrawn(), frames);
    }
};

TACTILO_GUI_TEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
