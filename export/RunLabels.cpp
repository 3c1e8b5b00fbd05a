/*
 * Draws run names straight into a caller's pixel buffer, as dark text on translucent boxes.
 * RunLabelText picks the wording, and PaintRunLabels measures that text to size each box before
 * drawing it.
 */
#include "export/RunLabels.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

std::string RunLabelText(const RunLabel& label) {
    // Ended is tested first, so it wins if both flags are set.
    if (label.ended) return label.name + " (ended)";
    if (label.waiting) return label.name + " (waiting)";
    return label.name;
}

void PaintRunLabels(std::uint32_t* pixels, int width, int height,
                    const std::vector<RunLabel>& labels, bool overlay) {
    // The image wraps the caller's memory without copying it, so painting changes those pixels in
    // place.
    QImage image(reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4,
                 QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int pad = 4, line = metrics.height() + 2 * pad;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const RunLabel& label = labels[i];
        const QString text = QString::fromStdString(RunLabelText(label));
        const int swatch = overlay && label.swatch != 0 ? metrics.height() : 0;
        const int x = overlay ? 0 : label.x;
        // With a font height of 15 a line is 23 pixels, so the third label starts at y = 46.
        const int y = overlay ? static_cast<int>(i) * line : 0;
        const QRect box(
            x, y, swatch + (swatch ? pad : 0) + metrics.horizontalAdvance(text) + 2 * pad, line);
        // Light behind dark text: readable over the floor and the hand alike.
        painter.fillRect(box, QColor(255, 255, 255, 200));
        if (swatch)
            painter.fillRect(QRect(x + pad, y + pad, swatch, swatch),
                             QColor::fromRgb(label.swatch));
        painter.setPen(Qt::black);
        // drawText takes the baseline, hence the added ascent.
        painter.drawText(QPoint(x + pad + swatch + (swatch ? pad : 0), y + pad + metrics.ascent()),
                         text);
    }
}
