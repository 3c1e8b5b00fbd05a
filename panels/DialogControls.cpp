/*
 * Creates labels and frames as children of a dialog's client area, which owns them through Qt's
 * parent link. Template rectangles are mapped to pixels with the dialog's base units, and labels
 * are then enlarged where the font in use needs more room.
 */
#include "panels/DialogControls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
class BlackFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is shrunk to
        // stay inside the widget. At height 1 it collapses to a single line.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Wrapping breaks at spaces, so the widest word is the least width that keeps words whole.
int WidestWord(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}
}  // namespace

QRect ToQRect(PixelRect rect) {
    return QRect(rect.x, rect.y, rect.w, rect.h);
}

QLabel* AddStaticLabel(QWidget* client, const LabelSpec& spec, DialogBaseUnits units) {
    const QString text = QString::fromUtf8(spec.text);
    auto* label = new QLabel(client);
    // Keeps characters such as < from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    const bool centred = spec.align == LabelAlign::Centre;
    label->setAlignment(Qt::AlignTop | (centred ? Qt::AlignHCenter : Qt::AlignLeft));

    const QFontMetrics metrics(label->font());
    PixelRect rect = MapDialogRect(spec.rect, units);
    // Tests the template's own size, not the mapped one, which could round to zero.
    if (spec.rect.w == 0 && spec.rect.h == 0) {
        rect.w = metrics.horizontalAdvance(text);
        rect.h = metrics.height();
    } else {
        label->setWordWrap(true);
        // Width comes first because the wrapped height depends on it; a 0 leaves that dimension as
        // it is.
        rect = FitLabelRect(rect, centred, WidestWord(metrics, text), 0);
        rect = FitLabelRect(rect, centred, 0, label->heightForWidth(rect.w));
    }
    label->setGeometry(ToQRect(rect));
    return label;
}

QWidget* AddBlackFrame(QWidget* client, DlgRect rect, DialogBaseUnits units) {
    auto* frame = new BlackFrame(client);
    frame->setGeometry(ToQRect(MapDialogRect(rect, units)));
    return frame;
}
