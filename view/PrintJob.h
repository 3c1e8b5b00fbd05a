#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPageLayout;
class QPainter;
class QPrinter;
class QWidget;

// One print job of the view: where it prints and how it was asked for.
struct CPrintInfo {
    QPrinter* m_pPD = nullptr;
    bool m_bDirect = false;   // no print dialog: straight to the printer as it is set up
    bool m_bPreview = false;  // drawn for the print preview
    QRect m_rectDraw;         // the printable area, in the printer's device pixels from its corner
};

// A print refused or failed, in a message box: the headline, then what went wrong, if known.
void ReportPrintFailure(QWidget* parent, const QString& detail = QString(),
                        const QString& headline = QStringLiteral("印刷を開始できませんでした。"));
// The detail of a refused print target.
QString PrintTargetRefusal(const QString& path, const QString& problem);

// Shows the print dialog unless the job is direct or a preview; false when cancelled.
bool DoPreparePrinting(QWidget* parent, CPrintInfo* info);

// Draws picture as large as it fits into the page's printable area, centred, keeping its
// proportions.
void DrawPictureOnPage(QPainter& painter, const QRect& page, const QImage& picture);

// The printable area of the printer's page, from the corner the painter starts at.
QRect PrintableArea(QPrinter* printer);
QRect PrintableArea(const QPageLayout& layout, int resolution);
