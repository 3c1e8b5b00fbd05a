/*
 * Paints a tool window's caption and lets the left button drag that window. A press records where
 * the window was grabbed, each move turns the cursor position and that offset into a new top left
 * corner, and the release ends the drag.
 */
#include "panels/ToolCaptionStrip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "panels/CaptionDrag.h"

ToolCaptionStrip::ToolCaptionStrip(const QString& title, QWidget* window)
    : QWidget(window), m_title(title), m_window(window) {}

int ToolCaptionStrip::HeightFor(const QFont& font) {
    return QFontMetrics(font).height() + 4;
}

void ToolCaptionStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The Active colour group is named outright, so the caption looks the same when the window is
    // inactive.
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    painter.drawText(rect().adjusted(3, 0, -3, 0),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_title);
}

void ToolCaptionStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    // Measured from the window's corner, not the strip's, since the window is what moves: a press
    // at (10, 5) in a strip placed at (3, 3) gives (13, 8).
    m_grabOffset = mapTo(m_window, event->position().toPoint());
    event->accept();
}

void ToolCaptionStrip::mouseMoveEvent(QMouseEvent* event) {
    QWidget* parent = m_window->parentWidget();
    // Without a parent there is no area to move within, so the window stays put.
    if (!m_dragging || !parent) return QWidget::mouseMoveEvent(event);
    // Screen coordinates: the strip itself moves under the cursor while it is dragged.
    const QPoint cursor = parent->mapFromGlobal(event->globalPosition().toPoint());
    const Point topLeft =
        DraggedWindowPosition({cursor.x(), cursor.y()}, {m_grabOffset.x(), m_grabOffset.y()},
                              parent->width(), parent->height());
    m_window->move(topLeft.x, topLeft.y);
    event->accept();
}

void ToolCaptionStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    event->accept();
}
