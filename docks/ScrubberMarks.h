#pragma once

#include <QObject>
#include <QString>
#include <map>

class QSlider;
class QWidget;

// Thin marks over a scrubber at chosen records (a problem in the data, say), kept where the
// record's value stands as the scrubber is resized or its range changes. They take no clicks.
class ScrubberMarks : public QObject {
    Q_OBJECT
public:
    explicit ScrubberMarks(QSlider* scrubber);

    // Marks `record` (again: the text is replaced); `why` is the mark's accessible description.
    void Mark(long long record, const QString& why);
    QList<long long> Records() const;
    // The mark of `record`, null when there is none.
    QWidget* MarkOf(long long record) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QSlider* m_scrubber;
    std::map<long long, QWidget*> m_marks;
};
