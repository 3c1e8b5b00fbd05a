/*
 * Draws a value field into an off-screen picture, compares that with a stored copy of what was
 * last put on the window, and sends one rectangle covering the pixels that differ. The scratch
 * picture, its open painter, the glyph tiles and the packing buffer are shared by the fields and
 * reused from call to call. The stored copies are kept per field and trusted only while the
 * field's size and its count of toolkit paints stay the same. A false result hands the field back
 * to the caller for an ordinary repaint.
 */
#include "panels/FieldPresenter.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "panels/ValueField.h"
#include "platform/WindowPixels.h"

FieldPresenter::FieldPresenter(QWidget* panel) : m_panel(panel) {}

FieldPresenter::~FieldPresenter() = default;

// The scratch only grows, each dimension on its own: one of 60 by 30 asked for 40 by 36 becomes 60
// by 36. The block buffer grows with it, so the changed rectangle of a field that fits the scratch
// fits the block too.
bool FieldPresenter::PrepareScratch(int width, int height) {
    if (m_scratch.width() >= width && m_scratch.height() >= height && m_painter.isActive())
        return true;
    // A painter has to end before the image it paints on is replaced.
    if (m_painter.isActive()) m_painter.end();
    m_scratch = QImage(std::max(width, m_scratch.width()), std::max(height, m_scratch.height()),
                       QImage::Format_RGB32);
    m_block.resize(static_cast<std::size_t>(m_scratch.width()) * m_scratch.height());
    return m_painter.begin(&m_scratch);
}

// A field met for the first time gets a record with no pixels, which Present takes as nothing
// known. The reference holds only until another record is added, since the vector may move.
FieldPresenter::Shown& FieldPresenter::ShownOf(const ValueField& field) {
    for (Shown& shown : m_shown) {
        if (shown.field == &field) return shown;
    }
    m_shown.push_back({});
    m_shown.back().field = &field;
    return m_shown.back();
}

bool FieldPresenter::Present(ValueField& field) {
    // What is not on screen is painted when it is shown.
    if (!field.isVisible()) return true;
    // Pixels of the picture are pixels of the window.
    if (m_panel->devicePixelRatioF() != 1.0) return false;
    // Unlike winId, internalWinId does not create a native window as a side effect; it gives 0
    // when there is none.
    const unsigned long window = m_panel->internalWinId();
    if (window == 0) return false;
    if (!m_window || m_window->Window() != window)
        m_window = std::make_unique<WindowPixels>(window);
    if (!m_window->IsValid()) return false;

    const int width = field.width();
    const int height = field.height();
    if (!PrepareScratch(width, height)) return false;
    if (!field.ComposeOwnPicture(m_scratch, m_tiles)) field.DrawOwnPicture(m_painter, &m_scratch);

    // The rows and columns that differ from what the screen shows; all of them when the toolkit
    // has painted the field since, or it has not been put yet.
    Shown& shown = ShownOf(field);
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    const bool known = shown.toolkitPaints == field.ToolkitPaints() && shown.width == width &&
                       shown.height == height && !shown.pixels.empty();
    if (!known) {
        shown.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        shown.width = width;
        shown.height = height;
        shown.toolkitPaints = field.ToolkitPaints();
    }
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(m_scratch.constScanLine(y));
        std::uint32_t* seen = &shown.pixels[static_cast<std::size_t>(y) * width];
        if (known && std::memcmp(row, seen, rowBytes) == 0) continue;
        int first = 0, last = width - 1;
        // A known row gets here only after memcmp found a difference, so both scans stop inside
        // the row.
        if (known) {
            while (row[first] == seen[first]) ++first;
            while (row[last] == seen[last]) --last;
        }
        // One rectangle spans all the changes: columns 12 to 20 in row 5 and 15 to 30 in row 9
        // give left 12, right 30, top 5, bottom 9, a block of 19 by 5.
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
        std::memcpy(seen, row, rowBytes);
    }
    field.MarkPresented();
    if (bottom < 0) return true;  // the screen shows this picture already

    // The block goes out row after row without gaps.
    const int blockWidth = right - left + 1;
    const int blockHeight = bottom - top + 1;
    for (int y = 0; y < blockHeight; ++y) {
        std::memcpy(&m_block[static_cast<std::size_t>(y) * blockWidth],
                    &shown.pixels[static_cast<std::size_t>(top + y) * width + left],
                    static_cast<std::size_t>(blockWidth) * sizeof(std::uint32_t));
    }
    const QPoint at = field.mapTo(m_panel, QPoint(left, top));
    if (!m_window->Put(m_block.data(), at.x(), at.y(), blockWidth, blockHeight)) {
        // With no pixels stored, the next call treats the whole field as changed.
        shown.pixels.clear();  // not put after all
        return false;
    }
    return true;
}
