#pragma once

#include <QString>
#include <QWidget>

// A line of text in the replay bar that changes as the record does: it paints itself, shortened
// in the middle to its width, and never asks the bar to be laid out again, so setting a new text
// every frame costs a repaint of the line alone (and nothing when the text is the same).
class CBarText : public QWidget {
    Q_OBJECT
public:
    // leastChars: how many characters it shows at least; it takes what room the row has beyond.
    CBarText(int leastChars, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_leastChars;
};
