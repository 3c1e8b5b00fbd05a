#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class Run;

// Recordings to compare, indexed on a thread of their own so the window goes on meanwhile. The
// UI thread looks at how far indexing got and takes the runs once all are indexed; nothing
// crosses from the thread but plain values. Deleting the loader stops the indexing at its next
// step and waits for it.
class CompareWindowLoader : public QObject {
    Q_OBJECT
public:
    struct Recording {
        std::string path;
        std::string name;  // empty: the run's own short name
    };
    static constexpr int kLookIntervalMs = 100;

    // `adding`: how many of them become runs of a set that has its first (for counting).
    CompareWindowLoader(std::vector<Recording> recordings, std::size_t adding, QObject* parent);
    ~CompareWindowLoader() override;

    // The runs, each indexed or with its problem; empty until Ready, and once taken.
    std::vector<std::unique_ptr<Run>> TakeRuns();
    std::size_t Adding() const { return m_adding; }
    // The last recording's short name, for telling what is being indexed.
    const QString& Name() const { return m_name; }
    // "Indexing coarse.dat: 42 % (120000 records)".
    QString ProgressText() const;

signals:
    // How far indexing got, about every kLookIntervalMs.
    void Progress(const QString& text);
    // All are indexed: TakeRuns gives them.
    void Ready();

private:
    void Look();

    QString m_name;
    std::size_t m_adding = 0;
    QTimer m_look;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<long long> m_records{0};
    std::atomic<double> m_share{0};
    std::vector<std::unique_ptr<Run>> m_runs;  // the thread's until m_done
    std::thread m_thread;
};
