/*
 * Gets a print job its settings, measures the page's printable area and draws the picture into it.
 * The QPrinter overload of PrintableArea hands its layout and resolution to the other one.
 * DrawPictureOnPage leaves the fitting to FitPictureToPage and only scales and places the image.
 */
#include "view/PrintJob.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "view/PrintLayout.h"

bool DoPreparePrinting(QWidget* parent, CPrintInfo* info) {
    if (info->m_bDirect || info->m_bPreview) return true;
    QPrintDialog dialog(info->m_pPD, parent);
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
