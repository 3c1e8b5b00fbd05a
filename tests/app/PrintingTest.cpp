// Print, Print Preview and Print Setup: the page holds the view's current picture, and printing
// runs no frame and reads no record. Pages go to PDF files, read back with pdftoppm.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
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
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "app/MainFrame.h"
#include "app/PinzetApp.h"
#include "panels/EnergyDlg.h"
#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/AppTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "view/PinzetView.h"
#include "view/PrintLayout.h"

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

// The share of a picture's pixels showing the tinted background.
double TintShare(const QImage& image, int tolerance) {
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Near(image.pixel(x, y), kTint, tolerance);
    return double(n) / (qint64(image.width()) * image.height());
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

class PrintingTest : public MainWindowFixture {
    Q_OBJECT
    QString pdf;

public:
    // The sample's records: the hand and the object in view, something worth comparing.
    PrintingTest() : MainWindowFixture(SampleSimFile(), Modals::Guarded) {}

private:
    // Gives the view the tinted background and waits until it shows it.
    void TintTheView() {
        QVERIFY(MakeCurrent(view->m_hRC, view->Surface()));
        glClearColor(kTint.redF(), kTint.greenF(), kTint.blueF(), 1.0f);
        ReleaseCurrent();
        view->Invalidate();
        QVERIFY(RunFrames(1));
        QVERIFY(SettleView(view));
    }

    void CheckPageShowsThePicture(const QImage& page, const QRect& where, const QPrinter* printer) {
        QVERIFY(!page.isNull());
        const QImage printed = page.copy(where);
        QVERIFY2(TintShare(printed, 8) > 0.2, "the view's background is not on the page");
        // Around the picture, the paper stays white.
        for (QPoint p : {QPoint(2, 2), QPoint(page.width() - 3, page.height() - 3),
                         QPoint(where.center().x(), where.bottom() + 4),
                         QPoint(where.right() + 4, where.center().y())})
            if (page.rect().contains(p) && !where.adjusted(-2, -2, 2, 2).contains(p))
                QVERIFY2(Near(page.pixel(p), Qt::white, 2),
                         qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
        // The whole area holds what the view prints now, drawn at the printer's size and
        // brought down to the page's pixels as the rasteriser does.
        const QRect full = ExpectedPictureRect(view, printer, printer->resolution());
        const PrintRect size = PictureRenderSize({0, 0, full.width(), full.height()}, 2048);
        const QImage picture =
            view->CurrentPicture(size.width, size.height)
                .scaled(where.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = MeanDifference(printed, picture);
        // Measured about 2: the PDF's image and its rasterising smooth the far floor.
        QVERIFY2(difference < 4.0,
                 qPrintable(QString("page and picture differ by %1").arg(difference)));
    }

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "pdftoppm (poppler-utils) is missing: run scripts/setup.sh");
    }
    void init() {
        MainWindowFixture::init();
        // Printing must run no frame: no repaint of the start-up may still be on its way.
        QVERIFY(SettleView(view));
        pdf = QDir::current().absoluteFilePath("page.pdf");
        QFile::remove(pdf);
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(pdf);
        Printer()->setPageOrientation(QPageLayout::Portrait);
        Printer()->setPageSize(QPageSize(QPageSize::A4));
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
        // Right of the Information panel, which floats over the left of the view.
        QRect free = shown.rect();
        if (view->m_pInfoDlg && view->m_pInfoDlg->isVisible()) {
            const QPoint panel =
                view->m_pInfoDlg->mapToGlobal(QPoint(view->m_pInfoDlg->width(), 0));
            free.setLeft(panel.x() - view->Surface()->mapToGlobal(QPoint(0, 0)).x() + 1);
        }
        QVERIFY(free.width() > shown.width() / 3);
        // The same drawing with the same depth precision: at most a stray pixel differs.
        QVERIFY2(MeanDifference(picture.copy(free), shown.copy(free)) < 0.5,
                 "the picture is not the one on the screen");
        QVERIFY(TintShare(picture, 1) > 0.2);

        // Any size, and the view's own drawing is left as it was.
        const QImage small = view->CurrentPicture(200, 100);
        QCOMPARE(small.size(), QSize(200, 100));
        QVERIFY(TintShare(small, 1) > 0.2);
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
        CheckPageShowsThePicture(page, ExpectedPictureRect(view, Printer(), dpi), Printer());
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
                                     ExpectedPictureRect(view, Printer(), 50), Printer());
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
        CheckPageShowsThePicture(page, ExpectedPictureRect(view, Printer(), 50), Printer());
    }

    void aTargetThatIsNoRegularFileIsRefusedInThePrintDialog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromPreview");  // printed with the preview's own Print button
        for (const bool fromPreview : {false, true}) {
            const char* way = fromPreview ? "preview: " : "print: ";
            QTest::addRow("%snamed pipe", way) << "pipe" << fromPreview;
            QTest::addRow("%ssocket", way) << "socket" << fromPreview;
            QTest::addRow("%sdevice", way) << "device" << fromPreview;
        }
    }
    void aTargetThatIsNoRegularFileIsRefusedInThePrintDialog() {
        QFETCH(QString, kind);
        QFETCH(bool, fromPreview);
        QString target = QDir::current().absoluteFilePath(kind);
        QFile::remove(target);
        int reader = -1, listener = -1;
        if (kind == QLatin1String("pipe")) {
            QVERIFY(mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
            // A reader, so that a program that opens the pipe goes on (and is caught writing)
            // rather than hang the test.
            reader = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        } else if (kind == QLatin1String("socket")) {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(target);
            QVERIFY(name.size() < int(sizeof address.sun_path));
            std::memcpy(address.sun_path, name.constData(), name.size());
            QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        } else {
            target = QStringLiteral("/dev/null");
        }
        const unsigned long frames = view->FramesDrawn();
        QString told;
        bool stayed = false;
        auto answerPrintDialog = [&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            QVERIFY(dialog);
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(file);
            QVERIFY(file->isEnabled());  // the printer prints to a file
            file->setText(target);
            // The refusal opens over the dialog while this handler runs: answered by a timer
            // of its own.
            QTimer answer;
            answer.setInterval(5);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible()) return;
                told = box->text();
                AnswerMessageBox(box, QMessageBox::Ok);
            });
            answer.start();
            dialog->accept();
            answer.stop();
            // Refused: the dialog is still there for another name.
            stayed = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            dialog->reject();
        };
        // The preview's print dialog opens wherever its Print button leads, perhaps inside the
        // preview's own loop: it is answered by a watch on the modal window.
        QTimer watch;
        bool answered = false;
        if (fromPreview) {
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (answered || dialog == nullptr || !dialog->isVisible()) return;
                answered = true;
                answerPrintDialog(dialog);
            });
            watch.start();
            OnNextModal([&](QWidget* w) {
                auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
                QVERIFY(preview);
                const QString printText =
                    QCoreApplication::translate("QPrintPreviewDialog", "Print");
                QAction* print = nullptr;
                for (QAction* action : preview->findChildren<QAction*>())
                    if (action->text() == printText) print = action;
                QVERIFY(print);
                print->trigger();
            });
        } else {
            OnNextModal(answerPrintDialog);
        }
        frame->RouteCommand(fromPreview ? cmd::kFilePrintPreview : cmd::kFilePrint);
        QVERIFY(ModalHandlersDone());
        watch.stop();
        QVERIFY(answered || !fromPreview);
        QCOMPARE(told.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("印刷を開始できませんでした。"));
        QVERIFY2(told.contains(target) && told.contains(QStringLiteral("not a regular file")),
                 qPrintable(told));
        QVERIFY(stayed);
        // The preview, once closed, uncovers the view, which draws as it does whenever uncovered.
        if (!fromPreview) QCOMPARE(view->FramesDrawn(), frames);
        if (reader >= 0) {
            char byte;
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0));  // nothing was written into it
            ::close(reader);
        }
        if (listener >= 0) ::close(listener);
        if (kind != QLatin1String("device")) QFile::remove(target);
    }

    void aPrintThatCannotStartIsTold() {
        const QString pdf = QDir::current().absoluteFilePath("no such folder/page.pdf");
        Printer()->setOutputFileName(pdf);
        const unsigned long frames = view->FramesDrawn();
        QString told;
        OnNextModal([&](QWidget* w) {
            told = qobject_cast<QMessageBox*>(w)->text();
            AnswerMessageBox(w, QMessageBox::Ok);
        });
        frame->RouteCommand(cmd::kFilePrintDirect);
        QVERIFY(ModalHandlersDone());
        QCOMPARE(told.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("印刷を開始できませんでした。"));
        QVERIFY2(told.contains(pdf), qPrintable(told));  // and why, for that file
        QCOMPARE(view->FramesDrawn(), frames);
    }
};

TACTILO_GUI_TEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
