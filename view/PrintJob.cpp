#include "view/PrintJob.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "view/PrintLayout.h"
#include "view/PrintToFile.h"

namespace {
// The print dialog with its output file looked at before the dialog itself opens it: its own
// check opens the file to see that it is writable, which blocks on a named pipe until something
// reads it, and would write to a device.
class CheckedPrintDialog : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;

    void accept() override {
        const auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (file != nullptr && file->isEnabled() && !file->text().isEmpty()) {
            const QString problem = PrintTargetProblem(file->text());
            if (!problem.isEmpty()) {
                ReportPrintFailure(this, PrintTargetRefusal(file->text(), problem));
                return;  // the dialog stays, for another name
            }
        }
        QPrintDialog::accept();
    }
};
}  // namespace

void ReportPrintFailure(QWidget* parent, const QString& detail, const QString& headline) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tactilo"),
                    detail.isEmpty() ? headline : headline + QLatin1Char('\n') + detail,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("printFailure"));
    box.exec();
}

QString PrintTargetRefusal(const QString& path, const QString& problem) {
    return QStringLiteral("Cannot print to \"%1\": %2.").arg(path, problem);
}

bool DoPreparePrinting(QWidget* parent, CPrintInfo* info) {
    if (info->m_bDirect || info->m_bPreview) return true;
    CheckedPrintDialog dialog(info->m_pPD, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("印刷"));
    dialog.setMinMax(1, 1);  // the view prints one page: its picture
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

QRect PrintableArea(QPrinter* printer) {
    return PrintableArea(printer->pageLayout(), printer->resolution());
}

QRect PrintableArea(const QPageLayout& layout, int resolution) {
    const QRect paint = layout.paintRectPixels(resolution);
    // Only the size is kept: coordinates count from the printable corner, so the margins must not
    // be added again.
    return {0, 0, paint.width(), paint.height()};
}

void DrawPictureOnPage(QPainter& painter, const QRect& page, const QImage& picture) {
    const PrintRect fit =
        FitPictureToPage(picture.width(), picture.height(), page.width(), page.height());
    if (fit.width <= 0 || fit.height <= 0) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // fit is relative to the page rectangle, so its corner is added.
    painter.drawImage(QRect(page.x() + fit.x, page.y() + fit.y, fit.width, fit.height), picture);
}
