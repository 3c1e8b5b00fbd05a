#include "panels/FieldPresenter.h"

#include <QWidget>
#include <cstring>

#include "panels/ValueField.h"
#include "platform/WindowPixels.h"

FieldPresenter::FieldPresenter(QWidget* panel) : m_panel(panel) {}

FieldPresenter::~FieldPresenter() = default;

bool FieldPresenter::PrepareScratch(int width, int height) {
    if (m_scratch.width() >= width && m_scratch.height() >= height && m_painter.isActive())
        return true;
    if (m_painter.isActive()) m_painter.end();
    m_scratch = QImage(std::max(width, m_scratch.width()), std::max(height, m_scratch.height()),
                       QImage::Format_RGB32);
    m_block.resize(static_cast<std::size_t>(m_scratch.width()) * m_scratch.height());
    return m_painter.begin(&m_scratch);
}

bool FieldPresenter::Present(ValueField& field) {
    // What is not on screen is painted when it is shown.
    if (!field.isVisible()) return true;
    // Pixels of the picture are pixels of the window.
    if (m_panel->devicePixelRatioF() != 1.0) return false;
    const unsigned long window = m_panel->internalWinId();
    if (window == 0) return false;
    if (!m_window || m_window->Window() != window)
        m_window = std::make_unique<WindowPixels>(window);
    if (!m_window->IsValid()) return false;

    const int width = field.width();
    const int height = field.height();
    if (!PrepareScratch(width, height)) return false;
    field.DrawOwnPicture(m_painter);
    // The block goes out row after row without gaps.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&m_block[static_cast<std::size_t>(y) * width], m_scratch.constScanLine(y),
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
    const QPoint at = field.mapTo(m_panel, QPoint(0, 0));
    if (!m_window->Put(m_block.data(), at.x(), at.y(), width, height)) return false;
    field.MarkPresented();
    m_put = true;
    return true;
}

void FieldPresenter::Flush() {
    if (!m_put) return;
    m_put = false;
    m_window->Flush();
}
