#include "panels/ValueField.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "panels/FieldScroll.h"
#include "panels/GlyphTiles.h"

namespace {

// The editor keeps this many pixels between its text area and the text at either side.
constexpr int kLineMargin = 2;

// A field that does not scroll horizontally takes no text wider than its line.
class FitsLineValidator : public QValidator {
public:
    explicit FitsLineValidator(ValueField* field) : QValidator(field), m_field(field) {}

    State validate(QString& input, int&) const override {
        // The cursor stands one pixel wide after the last character.
        const int used = m_field->fontMetrics().horizontalAdvance(input) + 1;
        return used <= m_field->LineRect().width() ? Acceptable : Invalid;
    }

private:
    ValueField* m_field;
};

// The application's style, less the frame and panel it draws for edit fields: a value field
// draws its own edge and background, and its text keeps the place the style's frame gives it.
class PlainEditStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelLineEdit || element == PE_FrameLineEdit) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

QStyle* FieldStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new PlainEditStyle;
        style->setParent(qApp);
    }
    return style;
}

// Events after which the field may still show a text the editor does not hold: none of them
// reads or edits the text.
bool LeavesTextAlone(const QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::Timer:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::DeferredDelete:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::ZOrderChange:
        case QEvent::ToolTip:
        case QEvent::StatusTip:
        case QEvent::EnabledChange:
        case QEvent::ParentChange:
        case QEvent::ParentAboutToChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ApplicationFontChange:
        case QEvent::WinIdChange:
        case QEvent::DynamicPropertyChange:
        case QEvent::MetaCall:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
        default:
            return false;
    }
}

}  // namespace

namespace {
constexpr std::int16_t kUnknownKerning = INT16_MIN;

int Sixtyfourths(qreal pixels) {
    return qRound(pixels * 64);
}
}  // namespace

FieldLettering::FieldLettering(const QFont& font)
    : m_font(font), m_raw(QRawFont::fromFont(font)), m_kerning(kCount * kCount, kUnknownKerning) {
    const QFontMetrics metrics(font);
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    if (!m_raw.isValid()) return;
    for (int c = 0; c < kCount; ++c) {
        const QChar character = QLatin1Char(static_cast<char>(kFirst + c));
        quint32 glyph = 0;
        int count = 1;
        if (!m_raw.glyphIndexesForChars(&character, 1, &glyph, &count) || count != 1) continue;
        // The editor centres a line by the font's height only while no glyph reaches past the
        // font's ascent and descent; a character that does is left to the editor.
        const QRect box = metrics.boundingRect(character);
        if (glyph == 0 || box.top() < -m_ascent || box.top() + box.height() > metrics.descent())
            continue;
        QPointF advance;
        if (!m_raw.advancesForGlyphIndexes(&glyph, &advance, 1)) continue;
        m_glyphs[static_cast<std::size_t>(c)] = glyph;
        m_advances[static_cast<std::size_t>(c)] = Sixtyfourths(advance.x());
    }
}

quint32 FieldLettering::Glyph(char c) const {
    const int index = static_cast<unsigned char>(c) - kFirst;
    return index < 0 || index >= kCount ? 0 : m_glyphs[static_cast<std::size_t>(index)];
}

int FieldLettering::KernedAdvance(int a, int b) const {
    std::int16_t& kerning = m_kerning[static_cast<std::size_t>(a * kCount + b)];
    if (kerning == kUnknownKerning) {
        // The font's kerning of a pair is what its layout adds to the first one's advance.
        const quint32 pair[2] = {m_glyphs[static_cast<std::size_t>(a)],
                                 m_glyphs[static_cast<std::size_t>(b)]};
        QPointF advances[2];
        const bool kerned =
            m_raw.advancesForGlyphIndexes(pair, advances, 2, QRawFont::KernedAdvances);
        kerning = static_cast<std::int16_t>(
            kerned ? Sixtyfourths(advances[0].x()) - m_advances[static_cast<std::size_t>(a)] : 0);
    }
    return m_advances[static_cast<std::size_t>(a)] + kerning;
}

bool FieldLettering::Layout(std::string_view text, quint32* glyphs, QPointF* positions,
                            int capacity, int* width) const {
    const int count = static_cast<int>(text.size());
    if (count > capacity) return false;
    int previous = -1;
    int x = 0;  // 64ths of a pixel, as the font's layout adds them up
    for (int i = 0; i < count; ++i) {
        const int c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) - kFirst;
        if (c < 0 || c >= kCount || m_glyphs[static_cast<std::size_t>(c)] == 0) return false;
        if (previous >= 0) x += KernedAdvance(previous, c);
        glyphs[i] = m_glyphs[static_cast<std::size_t>(c)];
        positions[i] = QPointF(x / 64.0, 0);
        previous = c;
    }
    if (previous >= 0) x += m_advances[static_cast<std::size_t>(previous)];
    *width = qRound(x / 64.0);
    return true;
}

ValueField::ValueField(FieldKind kind, QWidget* parent) : QLineEdit(parent), m_kind(kind) {
    setStyle(FieldStyle());
    if (!ScrollsHorizontally()) setValidator(new FitsLineValidator(this));
}

void ValueField::SetLettering(const FieldLettering* lettering) {
    SyncEditor();
    m_ownLayout = false;
    m_lettering = lettering;
    if (lettering) m_run.setRawFont(lettering->RawFont());
    m_lineRectValid = false;
}

QRect ValueField::LineRect() const {
    if (!m_lineRectValid) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect area = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
        const int lineHeight = m_lettering ? m_lettering->Height() : fontMetrics().height();
        const int top = area.y() + (area.height() - lineHeight + 1) / 2;
        m_lineRect = QRect(area.x() + kLineMargin, top, area.width() - 2 * kLineMargin, lineHeight);
        m_lineRectValid = true;
    }
    return m_lineRect;
}

bool ValueField::OwnLayoutAllowedOn(const QWidget& widget) {
    return widget.devicePixelRatioF() == 1.0;
}

bool ValueField::EditorMayLag() {
    return !QAccessible::isActive();
}

ValueField::Write ValueField::WriteText(std::string_view text, WritePolicy policy) {
    if (m_ownLayout) {
        if (text == std::string_view(m_ownChars.data(), static_cast<std::size_t>(m_ownLength)))
            return Write::kUnchanged;
    } else if (QLineEdit::text() == QLatin1StringView(text.data(), qsizetype(text.size()))) {
        return Write::kUnchanged;
    }
    int width = 0;
    const bool ownLayout =
        policy.ownLayout && m_lettering && !hasFocus() &&
        m_lettering->Layout(text, m_glyphs.data(), m_positions.data(), kMaxOwnText, &width);
    if (ownLayout) {
        std::copy(text.begin(), text.end(), m_ownChars.begin());
        m_ownLength = static_cast<int>(text.size());
        m_run.setRawData(m_glyphs.data(), m_positions.data(), m_ownLength);
        // A text as wide as the one before stands where that one stood.
        if (!m_ownLayout || width != m_textWidth) {
            m_scroll = ScrollForTextEnd(width, LineRect().width(), m_scroll);
            m_textWidth = width;
        }
    }
    m_ownLayout = ownLayout;
    if (ownLayout && policy.editorMayLag) {
        m_editorStale = true;
        m_needsPresenting = true;
        return Write::kDrawnByField;
    }
    m_editorStale = false;
    m_needsPresenting = false;
    setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    return Write::kWrittenToEditor;
}

void ValueField::SyncEditor() {
    if (!m_editorStale) return;
    m_editorStale = false;
    setText(QString::fromLatin1(m_ownChars.data(), m_ownLength));
}

void ValueField::MarkPresented() {
    m_needsPresenting = false;
    m_presentedPastToolkit = true;
}

void ValueField::RepaintIfPresented() {
    if (m_presentedPastToolkit) update();
}

namespace {
// Fills area of an unscaled 32-bit image with one colour.
void FillPixels(QImage& image, const QRect& area, QRgb colour) {
    if (area.isEmpty()) return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QRgb* first = reinterpret_cast<QRgb*>(bits + area.top() * stride) + area.left();
    std::fill_n(first, area.width(), colour);
    // The other rows are copies of the first.
    const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + area.left(), first, bytes);
}
}  // namespace

void ValueField::DrawOwnPicture(QPainter& painter, QImage* pixels) const {
    const QPalette& colours = palette();
    const auto fill = [&](const QRect& area, QPalette::ColorRole role) {
        if (pixels)
            FillPixels(*pixels, area, colours.color(role).rgb());
        else
            painter.fillRect(area, colours.color(role));
    };
    const int edge = EdgeWidth();
    fill(rect().adjusted(edge, edge, -edge, -edge), QPalette::Base);
    if (m_ownLayout && m_ownLength > 0 && m_lettering) {
        const QColor& text = colours.color(QPalette::Text);
        if (m_textPen.color() != text) m_textPen.setColor(text);
        painter.setPen(m_textPen);
        // Drawn whole: the edge drawn over it covers what a clip to the text area would cut.
        const QRect line = LineRect();
        painter.drawGlyphRun(QPointF(line.x() - m_scroll, line.y() + m_lettering->Ascent()), m_run);
    }
    DrawEdge(fill);
}

bool ValueField::ComposeOwnPicture(QImage& pixels, GlyphTiles& tiles) const {
    if (!m_ownLayout || !m_lettering) return false;
    const QPalette& colours = palette();
    const QRgb base = colours.color(QPalette::Base).rgb();
    const QRgb text = colours.color(QPalette::Text).rgb();
    const QRect line = LineRect();
    const int origin = line.x() - m_scroll;

    // Each glyph's ink clear of the next one's: tiles side by side give what drawing one glyph
    // after the other gives.
    std::array<const GlyphTiles::Tile*, kMaxOwnText> used{};
    std::array<int, kMaxOwnText> pens{};
    int inkEnd = std::numeric_limits<int>::min();
    for (int i = 0; i < m_ownLength; ++i) {
        // Pen positions are whole 64ths of a pixel.
        const int x = qRound(m_positions[static_cast<std::size_t>(i)].x() * 64);
        const int whole = x >= 0 ? x / 64 : -((-x + 63) / 64);
        const GlyphTiles::Tile* tile = tiles.Find(
            *m_lettering, m_ownChars[static_cast<std::size_t>(i)], x - whole * 64, base, text);
        if (!tile) return false;
        const int pen = origin + whole;
        if (tile->width > 0) {
            if (pen + tile->left < inkEnd) return false;
            inkEnd = pen + tile->left + tile->width;
        }
        used[static_cast<std::size_t>(i)] = tile;
        pens[static_cast<std::size_t>(i)] = pen;
    }

    const int edge = EdgeWidth();
    FillPixels(pixels, rect().adjusted(edge, edge, -edge, -edge), base);
    uchar* bits = pixels.bits();
    const qsizetype stride = pixels.bytesPerLine();
    const int w = width();
    const int top = std::max(0, line.y());
    const int bottom = std::min(height(), line.y() + m_lettering->Height());
    for (int i = 0; i < m_ownLength; ++i) {
        const GlyphTiles::Tile& tile = *used[static_cast<std::size_t>(i)];
        const int start = pens[static_cast<std::size_t>(i)] + tile.left;
        // Cut to the field; the edge goes over its border as it does over drawn glyphs.
        const int from = std::max(0, start);
        const int to = std::min(w, start + tile.width);
        if (from >= to) continue;
        for (int y = top; y < bottom; ++y) {
            const QRgb* source =
                tile.pixels.data() + static_cast<std::ptrdiff_t>(y - line.y()) * tile.width;
            std::copy(source + (from - start), source + (to - start),
                      reinterpret_cast<QRgb*>(bits + y * stride) + from);
        }
    }
    DrawEdge([&](const QRect& area, QPalette::ColorRole role) {
        FillPixels(pixels, area, colours.color(role).rgb());
    });
    return true;
}

template <class Fill>
void ValueField::DrawEdge(const Fill& fill) const {
    const int w = width();
    const int h = height();
    if (m_kind == FieldKind::SunkenEdit) {
        // A client edge: shadow over dark shadow at the top and left, light over the 3D light
        // at the bottom and right.
        fill(QRect(0, 0, w - 1, 1), QPalette::Dark);
        fill(QRect(0, 0, 1, h - 1), QPalette::Dark);
        fill(QRect(0, h - 1, w, 1), QPalette::Light);
        fill(QRect(w - 1, 0, 1, h), QPalette::Light);
        fill(QRect(1, 1, w - 3, 1), QPalette::Shadow);
        fill(QRect(1, 1, 1, h - 3), QPalette::Shadow);
        fill(QRect(1, h - 2, w - 2, 1), QPalette::Midlight);
        fill(QRect(w - 2, 1, 1, h - 2), QPalette::Midlight);
    } else {
        fill(QRect(0, 0, w, 1), QPalette::Mid);
        fill(QRect(0, h - 1, w, 1), QPalette::Mid);
        fill(QRect(0, 0, 1, h), QPalette::Mid);
        fill(QRect(w - 1, 0, 1, h), QPalette::Mid);
    }
}

bool ValueField::event(QEvent* event) {
    // Edited from now on: the editor holds the text and paints it, with its cursor.
    if (m_ownLayout && !LeavesTextAlone(event)) {
        SyncEditor();
        m_ownLayout = false;
        m_needsPresenting = false;
        update();
    }
    return QLineEdit::event(event);
}

void ValueField::paintEvent(QPaintEvent* event) {
    // A paint that goes to the window (not a grab, which renders elsewhere) is what the toolkit
    // holds and shows from now on.
    if (redirected(nullptr) == nullptr) {
        m_needsPresenting = false;
        m_presentedPastToolkit = false;
        ++m_toolkitPaints;
    }
    if (m_ownLayout) {
        QPainter painter(this);
        DrawOwnPicture(painter);
        return;
    }
    {
        QPainter painter(this);
        const int edge = EdgeWidth();
        painter.fillRect(rect().adjusted(edge, edge, -edge, -edge),
                         palette().color(QPalette::Base));
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawEdge([&](const QRect& area, QPalette::ColorRole role) {
        painter.fillRect(area, palette().color(role));
    });
}

void ValueField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_lineRectValid = false;
        // Another font than the lettering's: the editor draws every text from now on.
        if (m_lettering && font() != m_lettering->Font()) {
            SyncEditor();
            m_ownLayout = false;
            m_lettering = nullptr;
        }
    }
    QLineEdit::changeEvent(event);
}

void ValueField::resizeEvent(QResizeEvent* event) {
    m_lineRectValid = false;
    if (m_ownLayout) m_scroll = ScrollForTextEnd(m_textWidth, LineRect().width(), m_scroll);
    QLineEdit::resizeEvent(event);
}
