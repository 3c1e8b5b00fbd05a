/*
 * Builds runs one after another on a worker thread while a timer polls atomics for progress. The
 * worker fills m_runs and then sets m_done; the other side touches m_runs only after seeing m_done
 * and joining the thread. That order is what lets m_runs go without a lock.
 */
#include "app/CompareWindowLoader.h"

#include <cmath>

#include "playback/Run.h"

CompareWindowLoader::CompareWindowLoader(std::vector<Recording> recordings, std::size_t adding,
                                         QObject* parent)
    : QObject(parent), m_adding(adding) {
    // Read before the thread starts, since its lambda moves the recordings away.
    if (!recordings.empty())
        m_name = QString::fromStdString(recordings.back().name.empty()
                                            ? RunNameFor(recordings.back().path)
                                            : recordings.back().name);
    m_look.setInterval(kLookIntervalMs);
    connect(&m_look, &QTimer::timeout, this, &CompareWindowLoader::Look);
    m_look.start();
    m_thread = std::thread([this, recordings = std::move(recordings)] {
        std::vector<std::unique_ptr<Run>> runs;
        RunIndexing indexing;
        indexing.cancel = &m_cancel;
        for (std::size_t i = 0; i < recordings.size() && !m_cancel.load(); ++i) {
            // The first of two is the replay's own recording: its share is the first half.
            const double base = static_cast<double>(i) / recordings.size();
            indexing.progress = [this, base, n = recordings.size()](long long records,
                                                                    double share) {
                m_records.store(records);
                // With two recordings, a share of 0.5 in the second gives 0.5 + 0.5 / 2 = 0.75,
                // shown as 75 %.
                m_share.store(base + share / n);
            };
            runs.push_back(std::make_unique<Run>(recordings[i].path, recordings[i].name, indexing));
        }
        m_runs = std::move(runs);
        m_done.store(true);
    });
}

CompareWindowLoader::~CompareWindowLoader() {
    // Set before the join, which would otherwise last until every recording is indexed.
    m_cancel.store(true);
    if (m_thread.joinable()) m_thread.join();
}

QString CompareWindowLoader::ProgressText() const {
    return QStringLiteral("Indexing %1: %2 % (%3 records)")
        .arg(m_name)
        .arg(static_cast<int>(std::floor(m_share.load() * 100)))
        .arg(m_records.load());
}

void CompareWindowLoader::Look() {
    if (!m_done.load()) {
        emit Progress(ProgressText());
        return;
    }
    // Stopped first, so that Ready is emitted once even if a receiver runs an event loop.
    m_look.stop();
    if (m_thread.joinable()) m_thread.join();
    emit Ready();
}

std::vector<std::unique_ptr<Run>> CompareWindowLoader::TakeRuns() {
    if (!m_done.load()) return {};
    if (m_thread.joinable()) m_thread.join();
    return std::move(m_runs);
}
