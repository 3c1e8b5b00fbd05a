#pragma once

#include <QPoint>
#include <QWidget>

// The small caption bar of a tool window: its title and nothing else (no system menu, no close
// box). Dragging it moves the window it belongs to within that window's parent.
class ToolCaptionStrip : public QWidget {
    Q_OBJECT
public:
    ToolCaptionStrip(const QString& title, QWidget* window);

    // The strip's height for a caption in this font.
    static int HeightFor(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_title;
    QWidget* m_window;
    bool m_dragging = false;
    QPoint m_grabOffset;
};
