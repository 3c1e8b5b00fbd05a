/*
 * Draws one line of text cut to the widget's width. The size it asks for comes from the font and
 * the least character count, not from the text.
 */
#include "docks/BarText.h"

#include <QPainter>

CBarText::CBarText(int leastChars, QWidget* parent) : QWidget(parent), m_leastChars(leastChars) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize CBarText::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The 8 covers the 4 pixels paintEvent leaves free on each side.
    return {metrics.averageCharWidth() * m_leastChars + 8, metrics.height() + 4};
}

void CBarText::SetText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    // The tool tip holds the text in full, also when the painted line is shortened.
    setToolTip(text);
    update();
}

void CBarText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = rect().adjusted(4, 0, -4, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideMiddle, room.width()));
}
