/*
 * Drives the replay of a data file from its first records to its end. Construction indexes a small
 * first batch and tries the start asked for; what is still open after that is settled by Poll,
 * which the timer and the file watcher both call. A poll first takes in changes to the file, then
 * tells data problems, tries the pending start and reports the record count, in that order. The
 * cursor's index is the state these steps share, and the controllers play on top of the cursor or
 * of the places of compared runs.
 */
#include "view/ReplaySession.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {
// Records indexed before the first frame: a constant amount, whatever the file's size.
constexpr long long kFirstRecords = RecordIndex::kDefaultSpacing;

QString Path() {
    return QFile::decodeName(QByteArray::fromStdString(SimFilePath()));
}
}  // namespace

// The controller is built from references to the clock and the cursor, so both must stay declared
// before it in the class: they are then constructed first and destroyed last.
ReplaySession::ReplaySession(const ReplayStart& start, std::unique_ptr<ReplayClock> clock,
                             QObject* parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : std::make_unique<SteadyReplayClock>()),
      m_cursor(start.settings.follow, RecordIndex::kDefaultSpacing, start.onRecordIndexed),
      m_controller(std::make_unique<ReplayController>(m_cursor, *m_clock, start.settings)),
      m_autoplay(start.autoplay) {
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ReplaySession::Poll);
    if (start.settings.follow) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ReplaySession::Poll);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReplaySession::Poll);
        Watch();
    }
    m_start.emplace(start, m_cursor.Index());
    m_cursor.Index().BuildSome(kFirstRecords);
    StartOutcome started;
    // True means the search is over, reached or refused, so the search is dropped either way.
    // False keeps it in m_start for later polls.
    if (m_start->TryNow(m_cursor, *m_controller, &started)) {
        m_start.reset();
        if (started.refused) {
            m_refusal = started.message;
            return;  // it does not run
        }
        if (!started.message.empty()) Tell(QString::fromStdString(started.message));
    } else {
        Tell(QString::fromStdString(m_start->Progress(m_cursor.Index())));
    }
    BeginIndexing();
}

// Called by each poll. It does nothing once the start is settled, so its signals go out at most
// once for a search.
void ReplaySession::TryStart() {
    if (!m_start) return;
    StartOutcome started;
    if (!m_start->TryNow(m_cursor, *m_controller, &started)) {
        Tell(QString::fromStdString(m_start->Progress(m_cursor.Index())));
        return;
    }
    // Cleared before the signals below, so that a slot asking StartPending already gets false.
    m_start.reset();
    if (started.refused) {
        m_refusal = started.message;
        m_cursor.Index().Cancel();
        m_poll.stop();
        emit StartRefused(QString::fromStdString(started.message));
        return;
    }
    QString told = started.message.empty()
                       ? QStringLiteral("Went to record %1").arg(m_cursor.Current())
                       : QString::fromStdString(started.message);
    // The progress told meanwhile covered a problem in the data: it stays told.
    if (!m_problemText.isEmpty()) told += QStringLiteral(". ") + m_problemText;
    Tell(told);
    emit StartReached();
    // Set by TakeAutoplay when it was asked too early. AutoplayDue follows StartReached, so the
    // start is announced before playing is.
    if (m_autoplayWaits) {
        m_autoplayWaits = false;
        emit AutoplayDue();
    }
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::PlayPlaces(RunTimeline* places) {
    // Copied before the reset, because Controller() returns the places' controller while there is
    // one.
    const ReplaySettings settings = Controller().Settings();
    m_placesController.reset();
    m_places = places;
    if (places != nullptr) {
        m_placesController = std::make_unique<ReplayController>(*places, *m_clock, settings);
    } else {
        // The pace and the loop chosen meanwhile go on with the file's records.
        m_controller->SetLoop(settings.loop);
        m_controller->SetRate(settings.rate);
    }
}

// With this as the context object, a message still queued when the session is destroyed is
// dropped.
void ReplaySession::Tell(const QString& text) {
    // Queued: a message from the start-up reaches whoever connects before the first frame.
    QMetaObject::invokeMethod(
        this, [this, text] { emit Message(text); }, Qt::QueuedConnection);
}

void ReplaySession::BeginIndexing() {
    m_cursor.Index().StartBuilding();
    m_poll.start();
}

// Repeated after each followed poll: the watcher lets go of a file that is removed or renamed, and
// only an existing file is added. Watching the directory as well lets a file that appears later be
// noticed.
void ReplaySession::Watch() {
    if (m_watcher == nullptr) return;
    const QString path = Path();
    const QString dir = QFileInfo(path).absolutePath();
    if (!m_watcher->directories().contains(dir)) m_watcher->addPath(dir);
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path)) m_watcher->addPath(path);
}

bool ReplaySession::Watching() const {
    return m_watcher != nullptr && m_watcher->files().contains(Path());
}

void ReplaySession::Poll() {
    if (m_cursor.Following()) {
        switch (m_cursor.Index().CheckFile()) {
            case FileChange::kGrew:
                m_cursor.Index().StartBuilding();
                break;
            case FileChange::kShrunk:
            case FileChange::kReplaced: {
                // Read before StartOver and the new indexing act on the index: an open error until
                // now means the file was missing or unreadable, not cut short.
                const bool appeared = m_cursor.Index().OpenError() != 0;
                m_cursor.StartOver();
                m_controller->Restarted();
                m_start.reset();
                m_cursor.Index().BuildSome(kFirstRecords);
                m_cursor.Index().StartBuilding();
                if (appeared)
                    Tell(QStringLiteral("\"%1\" is there now: playing from its first record")
                             .arg(QString::fromStdString(PathForMessages(SimFilePath()))));
                else
                    Tell(
                        QStringLiteral("The data file was cut short or replaced: playing "
                                       "again from record 1"));
                m_reportedCount = -1;  // told below, even when the new file holds as many
                m_toldProblems = 0;
                m_toldAllProblems = false;
                m_problemText.clear();
                emit StartedOver();
                break;
            }
            case FileChange::kUnchanged:
                break;
        }
        Watch();
    }
    // Asked before the count: once indexed, the count read after it is the final one, and the
    // last poll tells it.
    const bool indexed = Indexed();
    // Comes before TryStart, which appends the problem text to its own message.
    TellProblems();
    TryStart();
    const long long count = m_cursor.Count();
    if (count != m_reportedCount) {
        m_reportedCount = count;
        emit RecordCountChanged(count);
    }
    // A file that is not followed is looked at only until it is indexed.
    if (!m_cursor.Following() && indexed && !m_start) m_poll.stop();
}

void ReplaySession::TellProblems() {
    const RecordIndex& index = m_cursor.Index();
    const long long problems = index.ProblemCount();
    // Once when the first is met, and once more when reading ends with others after it.
    const bool first = problems > 0 && m_toldProblems == 0;
    // For example, 1 problem met midway is told at once; if the finished index holds 3, then 3 > 1
    // tells it again, while a final count of 1 stays silent.
    const bool all = Indexed() && !m_toldAllProblems && problems > m_toldProblems;
    if (!first && !all) return;
    const std::vector<DataProblem> kept = index.Problems();
    if (kept.empty()) return;
    m_toldProblems = problems;
    m_toldAllProblems = Indexed();
    const QString text = QStringLiteral("Data problem: ") +
                         QString::fromStdString(DataProblemsLine(SimFilePath(), index));
    m_problemText = text;
    emit DataProblemFound(kept.front().record, text);
    Tell(text);
}

// Gives 0.0 when there is no place, or when the index cannot locate the last record.
double ReplaySession::LastTime() {
    if (m_places != nullptr)
        return m_places->Count() > 0 ? m_places->TimeAt(m_places->Count()) : 0.0;
    const long long count = m_cursor.Count();
    if (count != m_lastTimeCount) {
        const std::optional<RecordPosition> last = m_cursor.Index().Locate(count);
        m_lastTime = last ? ExactTime(*last) : 0.0;
        m_lastTimeCount = count;
    }
    return m_lastTime;
}

// While the start is pending the request moves to m_autoplayWaits and the answer is false, so the
// caller must not start playing until AutoplayDue.
bool ReplaySession::TakeAutoplay() {
    const bool autoplay = m_autoplay;
    m_autoplay = false;
    if (!m_start) return autoplay;
    m_autoplayWaits = autoplay;
    return false;
}

void ReplaySession::Reopened() {
    m_cursor.Reopened();
    m_controller->Restarted();
    // Playing places, the start is their first.
    if (m_placesController) m_placesController->SeekTo(1);
    // An index with no records is built again, and the timer, which may have stopped, is restarted
    // with it.
    if (m_cursor.Index().RecordCount() == 0) {
        m_cursor.Index().BuildSome(kFirstRecords);
        BeginIndexing();
    }
}
