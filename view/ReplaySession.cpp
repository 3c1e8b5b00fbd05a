#include "view/ReplaySession.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {
// Records indexed before the first frame: a constant amount, whatever the file's size.
constexpr long long kFirstRecords = RecordIndex::kDefaultSpacing;

QString Path() {
    return QString::fromLocal8Bit(SimFilePath().c_str());
}
}  // namespace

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
    m_cursor.Index().BuildSome(kFirstRecords);
    GoToStart(start);
    BeginIndexing();
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::Tell(const QString& text) {
    // Queued: a message from the start-up reaches whoever connects before the first frame.
    QMetaObject::invokeMethod(
        this, [this, text] { emit Message(text); }, Qt::QueuedConnection);
}

void ReplaySession::BeginIndexing() {
    m_cursor.Index().StartBuilding();
    m_poll.start();
}

void ReplaySession::GoToStart(const ReplayStart& start) {
    RecordIndex& index = m_cursor.Index();
    if (start.startRecord) {
        const long long k = *start.startRecord;
        while (index.RecordCount() < k && index.BuildSome(k - index.RecordCount()) > 0) {
        }
        if (m_controller->SeekTo(k) && m_cursor.Current() < k)
            Tell(QStringLiteral("There is no record %1: the last one, %2, is shown")
                     .arg(k)
                     .arg(m_cursor.Current()));
    } else if (start.startTime) {
        // Value 0 need not grow, so the records are read in order up to the first due.
        const double t = *start.startTime;
        bool found = false;
        while (!found) {
            if (m_cursor.Current() >= m_cursor.Count() && index.BuildSome(kFirstRecords) == 0)
                break;
            while (!found && m_cursor.ReadNext()) found = m_cursor.Values().value[0] >= t;
        }
        if (m_cursor.Current() > 0) m_controller->SeekTo(m_cursor.Current());
        if (!found)
            Tell(QStringLiteral("No record has a time of %1 s or later: the last one is "
                                "shown")
                     .arg(t));
    }
}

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
            case FileChange::kReplaced:
                m_cursor.StartOver();
                m_controller->Restarted();
                m_cursor.Index().BuildSome(kFirstRecords);
                m_cursor.Index().StartBuilding();
                Tell(
                    QStringLiteral("The data file was cut short or replaced: playing "
                                   "again from record 1"));
                emit StartedOver();
                break;
            case FileChange::kUnchanged:
                break;
        }
        Watch();
    }
    const long long count = m_cursor.Count();
    if (count != m_reportedCount) {
        m_reportedCount = count;
        emit RecordCountChanged(count);
    }
    // A file that is not followed is looked at only until it is indexed.
    if (!m_cursor.Following() && Indexed()) m_poll.stop();
}

double ReplaySession::LastTime() {
    const long long count = m_cursor.Count();
    if (count != m_lastTimeCount) {
        const std::optional<RecordPosition> last = m_cursor.Index().Locate(count);
        m_lastTime = last ? last->values.value[0] : 0.0;
        m_lastTimeCount = count;
    }
    return m_lastTime;
}

bool ReplaySession::TakeAutoplay() {
    const bool autoplay = m_autoplay;
    m_autoplay = false;
    return autoplay;
}

void ReplaySession::Reopened() {
    m_cursor.Reopened();
    m_controller->Restarted();
    if (m_cursor.Index().RecordCount() == 0) {
        m_cursor.Index().BuildSome(kFirstRecords);
        BeginIndexing();
    }
}
