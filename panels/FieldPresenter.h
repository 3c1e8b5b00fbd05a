#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class ValueField;
class WindowPixels;

// Puts the pictures of a panel's value fields straight onto the panel's own window in the frame
// that wrote their texts: no repaint pass of the toolkit, and nothing allocated once the first
// field has been put.
class FieldPresenter {
public:
    // panel: a native window holding the fields.
    explicit FieldPresenter(QWidget* panel);
    ~FieldPresenter();
    FieldPresenter(const FieldPresenter&) = delete;
    FieldPresenter& operator=(const FieldPresenter&) = delete;

    // Puts field's picture onto the screen; false when it cannot be put this way (no X display,
    // a scaled display, ...): the field must be repainted as usual then.
    bool Present(ValueField& field);
    // Sends what was put to the display.
    void Flush();

private:
    bool PrepareScratch(int width, int height);

    QWidget* m_panel;
    std::unique_ptr<WindowPixels> m_window;
    QImage m_scratch;
    QPainter m_painter;
    std::vector<std::uint32_t> m_block;
    bool m_put = false;
};
