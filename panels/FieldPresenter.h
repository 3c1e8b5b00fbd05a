#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <vector>

#include "panels/GlyphTiles.h"

class QWidget;
class ValueField;
class WindowPixels;

// Puts the pictures of a panel's value fields straight onto the panel's own window in the frame
// that wrote their texts: no repaint pass of the toolkit, only the pixels that changed since the
// field was last put, and nothing allocated once every field has been put once.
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

private:
    // What the screen shows of a field, as this presenter put it there last.
    struct Shown {
        const ValueField* field = nullptr;
        unsigned toolkitPaints = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    bool PrepareScratch(int width, int height);
    Shown& ShownOf(const ValueField& field);

    QWidget* m_panel;
    std::unique_ptr<WindowPixels> m_window;
    QImage m_scratch;
    QPainter m_painter;
    std::vector<std::uint32_t> m_block;
    std::vector<Shown> m_shown;
    GlyphTiles m_tiles;
};
