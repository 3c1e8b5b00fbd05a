#pragma once

#include <QColor>
#include <QRect>
#include <QSlider>
#include <QString>
#include <map>
#include <vector>

// One mark along the scrubber: a record, or a span of records (first to last, both included).
struct ScrubberMark {
    long long first = 0;
    long long last = 0;  // 0 or below first: the one record first
    QColor colour = QColor(200, 40, 40);
};

// The replay bar's slider over the records, with marks drawn along its groove. Marks come in
// groups (data problems, contact spans, ...), each replaced as a whole by whoever owns it.
class CScrubber : public QSlider {
    Q_OBJECT
public:
    explicit CScrubber(QWidget* parent = nullptr);

    void SetMarks(const QString& group, std::vector<ScrubberMark> marks);
    const std::vector<ScrubberMark>& Marks(const QString& group) const;
    // Horizontal pixel of the record's place on the groove, as the handle stands there.
    int PixelOfRecord(long long record) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new value whose handle stands on the same pixels repaints nothing: playing through a
    // long file moves it a pixel only every so many records.
    void sliderChange(SliderChange change) override;

private:
    QRect HandleRect() const;

    std::map<QString, std::vector<ScrubberMark>> m_marks;
    QRect m_handle;  // where the handle stood when last repainted for a change
};
