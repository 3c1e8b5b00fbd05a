// The view's side of a replay: the frame routine's read, seeking and stepping.
#include <QMetaObject>

#include "playback/SimFrame.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

void CPinzetView::EnableReplay(const ReplayStart& start) {
    EnableReplay(start, nullptr);
}

void CPinzetView::EnableReplay(const ReplayStart& start, std::unique_ptr<ReplayClock> clock) {
    delete m_pReplay;
    m_pReplay = new ReplaySession(start, std::move(clock), this);
    ReplaySession* replay = m_pReplay;
    replay->Controller().RunningChanged(m_bRunning != 0);
    connect(this, &CPinzetView::RunningChanged, replay,
            [replay](bool running) { replay->Controller().RunningChanged(running); });
    connect(replay, &ReplaySession::RecordCountChanged, this, &CPinzetView::RecordCountChanged);
    connect(replay, &ReplaySession::Message, this, &CPinzetView::ReplayMessage);
    // Shown at once, playing or not.
    connect(replay, &ReplaySession::StartedOver, this, &CPinzetView::Invalidate);
    // A start reached after the first frame is shown, and played when asked.
    connect(replay, &ReplaySession::StartReached, this, [this] {
        if (!m_destroyed) {
            // Compared runs: their cursor goes to the start, which the file's cursor shows.
            if (m_pReplay->PlaysPlaces()) PlaceOfFirstRunRecord(CurrentRecord());
            NotifyRecordChanged();
            Invalidate();
        }
    });
    connect(replay, &ReplaySession::AutoplayDue, this, [this] {
        if (!m_destroyed) OnStart();
    });
    if (replay->Controller().SeekPending()) NotifyRecordChanged();
}

bool CPinzetView::WaitingForRecords() const {
    return m_pReplay != nullptr && m_bRunning != 0 && m_pReplay->Controller().WaitingForRecords();
}

long long CPinzetView::CurrentRecord() const {
    return m_pReplay != nullptr ? m_pReplay->CurrentRecord() : 0;
}

void CPinzetView::AdvanceRecord() {
    if (m_pReplay == nullptr) {
        ReadSimFrame();
        return;
    }
    const FrameOutcome out = m_pReplay->Controller().Advance(m_bRunning != 0);
    if (m_pReplay->PlaysPlaces()) FollowComparedCursor();
    if (!out.message.empty()) emit ReplayMessage(QString::fromStdString(out.message));
    if (out.changed) NotifyRecordChanged();
    if (out.stop) {
        SetRunning(0);
        // After this frame: whoever ends the program must not do it inside the frame.
        if (out.quit)
            QMetaObject::invokeMethod(this, &CPinzetView::ReplayFinished, Qt::QueuedConnection);
    }
    if (m_bFirstFrame && m_pReplay->TakeAutoplay()) {
        // The first frame opens the Information panel, which stops playback: start after it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_destroyed) OnStart();
            },
            Qt::QueuedConnection);
    }
}

void CPinzetView::NotifyRecordChanged() {
    // Inside the frame, before its picture is drawn: a seek from a slot is what it draws.
    m_bInRecordChange = true;
    emit CurrentRecordChanged(CurrentRecord());
    m_bInRecordChange = false;
}

bool CPinzetView::SeekToRecord(long long k) {
    if (m_pReplay == nullptr || m_destroyed) return false;
    // Compared runs: the cursor goes to the first run's record k, the others follow it.
    if (m_pReplay->PlaysPlaces()) k = PlaceOfFirstRunRecord(k);
    return SeekToPlace(k);
}

long long CPinzetView::CurrentPlace() const {
    return m_pReplay != nullptr ? m_pReplay->Places().Current() : 0;
}

bool CPinzetView::SeekToPlace(long long k) {
    if (m_pReplay == nullptr || m_destroyed) return false;
    ReplayController& replay = m_pReplay->Controller();
    if (!replay.SeekTo(k)) return false;
    if (m_pReplay->PlaysPlaces()) FollowComparedCursor();
    if (m_bInRecordChange) {
        // Asked while a frame tells of its record: that frame draws this one instead.
        replay.DropPendingSeek();
        return true;
    }
    const unsigned long before = m_framesDrawn;
    RedrawNow();
    // A frame that ran showed the record; otherwise the next one shows it.
    if (m_framesDrawn != before)
        replay.DropPendingSeek();
    else
        Invalidate();
    emit CurrentRecordChanged(CurrentRecord());
    return true;
}

void CPinzetView::StepRecords(long long delta) {
    if (m_pReplay == nullptr) return;
    SetRunning(0);
    SeekToPlace(CurrentPlace() + delta);
}

void CPinzetView::TogglePlayback() {
    if (m_bRunning) {
        OnStop();
        return;
    }
    if (m_pReplay != nullptr && m_pReplay->Controller().AtEnd()) SeekToPlace(1);
    OnStart();
}
