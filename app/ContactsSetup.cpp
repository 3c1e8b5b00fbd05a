/*
 * Sets up contact analysis for a view: an overlay, key actions, and a background pass that finds
 * penetration spans. The pass hands its report to the UI thread through a queued call, which marks
 * the scrubber and fills a list sorted by first record. The jump keys search that list from the
 * current record, so until the report arrives they do nothing. Span data is touched only on the UI
 * thread; the worker shares just the cancel flag.
 */
#include "app/ContactsSetup.h"

#include <QAction>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/ContactReport.h"
#include "analysis/Signals.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "docks/ReplayBar.h"
#include "playback/SimFrame.h"
#include "view/ContactOverlay.h"
#include "view/KeyTable.h"
#include "view/PinzetView.h"

namespace {

const QColor kSpanColour[2] = {QColor(255, 0, 255), QColor(150, 0, 200)};

// Reads the whole file once on a thread of its own for the spans where a fingertip reaches in;
// the marks go onto the scrubber when it is done. Stops with the window.
class CContactSpans : public QObject {
public:
    CContactSpans(CMainFrame* frame, std::string path) : QObject(frame) {
        setObjectName(QStringLiteral("contactSpans"));
        m_thread = std::thread([this, path] {
            auto report = std::make_shared<RunReport>();
            std::string error;
            // When this returns false nothing is posted: no marks appear and "done" stays unset.
            if (!ReportRun(path, {}, CurrentContactTolerance(), *report, &error, &m_cancel)) return;
            // Queued to this object's thread, because Found changes widgets and m_spans. The
            // shared pointer keeps the report alive after the worker's function has returned.
            QMetaObject::invokeMethod(
                this, [this, report] { Found(*report); }, Qt::QueuedConnection);
        });
    }
    ~CContactSpans() override {
        // The worker uses this object and m_cancel, so it has to end before the members go;
        // destroying a joinable std::thread would also terminate the program.
        m_cancel = true;
        if (m_thread.joinable()) m_thread.join();
    }

    // Every span of both fingertips by its first record.
    const std::vector<RecordSpan>& Spans() const { return m_spans; }
    bool Done() const { return m_done; }

    // Strictly after k, so repeated presses move on: with spans starting at 10 and 50, record 10
    // gives 50, and record 50 gives 0, meaning none.
    long long NextAfter(long long k) const {
        for (const RecordSpan& s : m_spans)
            if (s.first > k) return s.first;
        return 0;
    }
    // Keeps the last match, which is the nearest one only because the list is sorted: with starts
    // 10 and 50, both record 30 and record 50 give 10.
    long long PreviousBefore(long long k) const {
        long long found = 0;
        for (const RecordSpan& s : m_spans)
            if (s.first < k) found = s.first;
        return found;
    }

private:
    void Found(const RunReport& report) {
        std::vector<ScrubberMark> marks;
        for (int t = 0; t < 2; ++t)
            for (const RecordSpan& s : report.tips[t].spans) {
                marks.push_back({s.first, s.last, kSpanColour[t]});
                m_spans.push_back(s);
            }
        // The spans were appended one fingertip after the other, so their starts are not in order
        // until here.
        std::sort(m_spans.begin(), m_spans.end(),
                  [](const RecordSpan& a, const RecordSpan& b) { return a.first < b.first; });
        if (auto* bar = parent()->findChild<CReplayBar*>())
            bar->SetScrubberMarks(QStringLiteral("penetration"), std::move(marks));
        m_done = true;
        // ContactSpansOf reads this by name, as the class is local to this file; it is set after
        // the spans and marks are in place.
        setProperty("done", true);
    }

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::vector<RecordSpan> m_spans;
    bool m_done = false;
};

// A command of the key table as an action of the window, with the keys the table gives it.
QAction* Key(CMainFrame* frame, const char* name, KeyCommand command) {
    auto* action = new QAction(frame);
    action->setObjectName(QString::fromLatin1(name));
    QList<QKeySequence> keys;
    // A command may have several entries: all their keys are kept, while the text comes from the
    // last. Mouse entries are no key sequences and are skipped.
    for (const KeyEntry& entry : KeyTable())
        if (entry.command == command && !entry.mouse) {
            keys.append(QKeySequence(QString::fromUtf8(entry.keys), QKeySequence::PortableText));
            action->setText(QString::fromUtf8(entry.what));
        }
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    frame->addAction(action);
    return action;
}

}  // namespace

void StartContacts(CMainFrame* frame, const AnalysisOptions& options) {
    CPinzetView* view = frame->GetActiveView();
    if (view == nullptr || !options.shown) return;
    const std::string path = SimFilePath();
    view->SetContactOverlay(std::make_unique<ContactOverlay>(options.trails, path));
    auto* spans = new CContactSpans(frame, path);

    if (options.trails > 0) {
        const struct {
            const char* name;
            KeyCommand command;
            TrailHistory::Path path;
        } trails[] = {
            {"trailTip1", KeyCommand::kTrailTip1, TrailHistory::kTip1},
            {"trailTip2", KeyCommand::kTrailTip2, TrailHistory::kTip2},
            {"trailObject", KeyCommand::kTrailObject, TrailHistory::kObject},
        };
        for (const auto& t : trails) {
            QAction* action = Key(frame, t.name, t.command);
            const TrailHistory::Path which = t.path;
            QObject::connect(action, &QAction::triggered, view, [view, which] {
                // Looked up at each press rather than captured, so the action holds no pointer to
                // an overlay that the view may have replaced.
                if (ContactOverlay* overlay = view->Contacts()) overlay->ToggleTrail(which);
                view->Invalidate();
            });
        }
    }
    QAction* next = Key(frame, "nextPenetration", KeyCommand::kNextPenetration);
    QAction* previous = Key(frame, "previousPenetration", KeyCommand::kPreviousPenetration);
    // Becomes null when the spans object is deleted, which the actions check before using it.
    QPointer<CContactSpans> found(spans);
    QObject::connect(next, &QAction::triggered, view, [view, found] {
        if (!found) return;
        if (const long long k = found->NextAfter(view->CurrentRecord())) view->SeekToRecord(k);
    });
    QObject::connect(previous, &QAction::triggered, view, [view, found] {
        if (!found) return;
        if (const long long k = found->PreviousBefore(view->CurrentRecord())) view->SeekToRecord(k);
    });
}

QObject* ContactSpansOf(CMainFrame* frame) {
    auto* spans = frame->findChild<QObject*>(QStringLiteral("contactSpans"));
    return spans && spans->property("done").toBool() ? spans : nullptr;
}
