#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "playback/ReplayController.h"
#include "playback/ReplayStart.h"
#include "playback/RunTimeline.h"
#include "playback/SimFileCursor.h"

class QFileSystemWatcher;

// A replay of the data file: its record index (built on a thread of its own), the cursor on the
// player's stream, the controller that picks each frame's record, and, when following a file
// still being written, the watch on it. Lives on the UI thread, owned by the view.
class ReplaySession : public QObject {
    Q_OBJECT
public:
    // How often the file is looked at while following, and the index's progress while it is
    // built; a file system watcher wakes the look at once where it can.
    static constexpr int kPollIntervalMs = 100;

    // Indexes the first records at once (the first frame does not wait for the rest) and goes
    // to the start record or time, which the view's next frame shows; one further into the
    // file is gone to when the index reaches it, with its progress told meanwhile. clock: null
    // for the machine's steady clock.
    explicit ReplaySession(const ReplayStart& start, std::unique_ptr<ReplayClock> clock = nullptr,
                           QObject* parent = nullptr);
    ~ReplaySession() override;

    // What plays: the data file's records, or the places of compared runs (PlayPlaces).
    ReplayController& Controller() {
        return m_placesController ? *m_placesController : *m_controller;
    }
    const ReplayController& Controller() const {
        return m_placesController ? *m_placesController : *m_controller;
    }
    // Plays `places` instead of the data file's records, with the settings played so far (rate,
    // loop, stop time); the file's cursor then only shows what the view puts it on. Null: the
    // file's records again. `places` outlives its use here.
    void PlayPlaces(RunTimeline* places);
    // What the replay bar scrubs and steps over: the file's records, or those places.
    RecordCursor& Places() {
        if (m_places != nullptr) return *m_places;
        return m_cursor;
    }
    const RecordCursor& Places() const {
        if (m_places != nullptr) return *m_places;
        return m_cursor;
    }
    bool PlaysPlaces() const { return m_places != nullptr; }
    SimFileCursor& Cursor() { return m_cursor; }
    const SimFileCursor& Cursor() const { return m_cursor; }
    long long CurrentRecord() const { return m_cursor.Current(); }
    long long RecordCount() const { return m_cursor.Count(); }
    // Indexing has reached the end of the file (for now, when following).
    bool Indexed() const { return m_cursor.Index().IsComplete(); }
    // Value 0 of the last record indexed so far (of the last place, playing places).
    double LastTime();

    // Why the start asked for cannot be had (past the end, or a stop time before it), or empty.
    // A refused replay neither indexes on nor plays. Known at once for a start among the first
    // records; one further into the file is refused later, with StartRefused.
    const std::string& StartRefusal() const { return m_refusal; }
    // Start playing once the first frame has been shown; true once. While the start is still
    // to be reached, AutoplayDue tells when instead.
    bool TakeAutoplay();
    // The start record or time is still to be reached.
    bool StartPending() const { return m_start.has_value(); }
    // The player's stream was opened anew (Restart).
    void Reopened();

    int PollInterval() const { return m_poll.interval(); }
    bool PollActive() const { return m_poll.isActive(); }
    // The file system watcher watches the data file.
    bool Watching() const;
    // Looks at the file and the index now, as the poll and the watcher do.
    void Poll();

signals:
    void RecordCountChanged(long long count);
    // Something to tell in the status bar.
    void Message(const QString& text);
    // The records start again from the first (the file was cut short or replaced).
    void StartedOver();
    // The first problem in the data, at `record`, told in one line; again, with the count,
    // once the index has read the file and found more.
    void DataProblemFound(long long record, const QString& text);
    // The start reached later: it is to be shown now (and played, when autoplay was asked).
    void StartReached();
    void AutoplayDue();
    // The start, reached only after the window was shown, cannot be had: why.
    void StartRefused(const QString& why);

private:
    void BeginIndexing();
    void Watch();
    void Tell(const QString& text);
    void TellProblems();
    void TryStart();

    std::unique_ptr<ReplayClock> m_clock;
    SimFileCursor m_cursor;
    std::unique_ptr<ReplayController> m_controller;
    RunTimeline* m_places = nullptr;
    std::unique_ptr<ReplayController> m_placesController;
    QTimer m_poll;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_autoplay = false;
    std::string m_refusal;
    long long m_reportedCount = -1;
    long long m_lastTimeCount = -1;
    double m_lastTime = 0;
    std::optional<StartSearch> m_start;
    bool m_autoplayWaits = false;
    long long m_toldProblems = 0;
    QString m_problemText;  // the last told
    bool m_toldAllProblems = false;
};
