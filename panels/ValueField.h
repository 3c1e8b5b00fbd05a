#pragma once

#include <QGlyphRun>
#include <QLineEdit>
#include <QPen>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "panels/InformationTemplate.h"

class GlyphTiles;
class QImage;
class QPainter;

// The glyphs a value field draws a written text with by itself: printable ASCII in the field's
// font, laid out (kerned) as the font lays them out, each within the font's ascent and descent.
class FieldLettering {
public:
    explicit FieldLettering(const QFont& font);

    // The glyphs of text and their pen positions from 0, and the text's width in pixels; false
    // when the text is longer than capacity or has a character without such a glyph.
    bool Layout(std::string_view text, quint32* glyphs, QPointF* positions, int capacity,
                int* width) const;

    const QFont& Font() const { return m_font; }
    const QRawFont& RawFont() const { return m_raw; }
    // The glyph of printable character c; 0 when the character is left to the editor.
    quint32 Glyph(char c) const;
    int Ascent() const { return m_ascent; }
    int Height() const { return m_height; }

private:
    static constexpr int kFirst = 0x20;  // the printable characters, space to tilde
    static constexpr int kCount = 0x7f - kFirst;

    // How much the pen moves from a to the character after it, b, in 64ths of a pixel; worked out
    // when first asked.
    int KernedAdvance(int a, int b) const;

    QFont m_font;
    QRawFont m_raw;
    std::array<quint32, kCount> m_glyphs{};       // 0: the character is left to the editor
    std::array<int, kCount> m_advances{};         // 64ths of a pixel
    mutable std::vector<std::int16_t> m_kerning;  // kCount x kCount, kUnknownKerning until asked
    int m_ascent = 0;
    int m_height = 0;
};

// A value field of a dialog template: a single-line edit field with the plain edge of its kind,
// a thin border or, for a field that does not scroll horizontally, a sunken client edge.
//
// A text written by the program (WriteText) is laid out and painted by the field itself as long
// as nobody edits the field, so its place never jumps between writes. While frames follow each
// other back to back, the editor need not take each text at once: its layout, undo state and
// repaint would cost more than the whole frame. It takes the text the field shows as soon as
// anything reads or edits the field, or playback stops (SyncEditor); typing, selecting and
// text() then behave as in any edit field.
class ValueField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxOwnText = 64;

    ValueField(FieldKind kind, QWidget* parent);

    // True for the kinds whose text scrolls when it is longer than the field; the others take no
    // more text than fits.
    bool ScrollsHorizontally() const { return m_kind != FieldKind::SunkenEdit; }
    // Pixels of the edge on each side.
    int EdgeWidth() const { return m_kind == FieldKind::SunkenEdit ? 2 : 1; }

    // The lettering the field draws written texts with, in the field's font; without one every
    // text goes to the editor.
    void SetLettering(const FieldLettering* lettering);

    // How a text the program writes may be shown.
    struct WritePolicy {
        bool ownLayout;     // the field may lay it out and paint it itself
        bool editorMayLag;  // its editor may take it later
    };
    // The field lays out and paints texts itself only on a display of one device pixel a pixel,
    // where its layout is its editor's to the pixel.
    static bool OwnLayoutAllowedOn(const QWidget& widget);
    // An editor may take its text later only while no assistive tool reads it.
    static bool EditorMayLag();

    enum class Write { kUnchanged, kDrawnByField, kWrittenToEditor };
    // Makes text the field's text, as setText does; kUnchanged when the field shows it already.
    // kDrawnByField: the field laid it out itself and its editor takes it later; the picture
    // waits to be put on screen (NeedsPresenting). kWrittenToEditor: the editor holds it and the
    // toolkit repaints the field.
    Write WriteText(std::string_view text, WritePolicy policy);
    Write WriteText(std::string_view text) {
        return WriteText(text, {OwnLayoutAllowedOn(*this), false});
    }
    // The field drew a text of its own that its widget has not painted yet.
    bool NeedsPresenting() const { return m_needsPresenting; }
    // Draws the field as it shows now, with painter's origin at the field's top left. When the
    // painter paints, unscaled, on pixels whose top left is the field's, solid areas go straight
    // into the pixels.
    void DrawOwnPicture(QPainter& painter, QImage* pixels = nullptr) const;
    // The same picture put together from the glyph tiles into pixels whose top left is the
    // field's, one device pixel a pixel; false, with the pixels as they were, where the tiles
    // cannot give it exactly (glyphs that overlap or stand between pixels).
    bool ComposeOwnPicture(QImage& pixels, GlyphTiles& tiles) const;
    // The field's picture went onto the screen past the toolkit, which still holds an older one.
    void MarkPresented();
    // Has the widget painted again if the toolkit holds an older picture than the screen showed,
    // as when the window system asks for the window again.
    void RepaintIfPresented();
    // The editor takes the text the field shows.
    void SyncEditor();
    // The field lays out and paints the text it shows itself.
    bool DrawsOwnText() const { return m_ownLayout; }
    // The editor holds the text the field shows.
    bool EditorHoldsText() const { return !m_editorStale; }
    // How often the toolkit painted the field: each time, the screen shows the toolkit's picture.
    unsigned ToolkitPaints() const { return m_toolkitPaints; }

    // The room the editor gives the text: its text area less the margins it keeps at the sides,
    // as high as a line of the field's font.
    QRect LineRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    template <class Fill>
    void DrawEdge(const Fill& fill) const;

    FieldKind m_kind;
    const FieldLettering* m_lettering = nullptr;
    mutable QRect m_lineRect;
    mutable bool m_lineRectValid = false;  // worked out for the field's size, style and font
    mutable QPen m_textPen;

    bool m_ownLayout = false;    // the chars, glyphs and scroll below are the text shown
    bool m_editorStale = false;  // the editor holds an older text than the one shown
    bool m_needsPresenting = false;
    bool m_presentedPastToolkit = false;
    unsigned m_toolkitPaints = 0;
    std::array<char, kMaxOwnText> m_ownChars{};
    int m_ownLength = 0;
    std::array<quint32, kMaxOwnText> m_glyphs{};
    std::array<QPointF, kMaxOwnText> m_positions{};
    QGlyphRun m_run;
    int m_textWidth = -1;
    int m_scroll = 0;
};
