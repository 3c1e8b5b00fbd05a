// The view's side of comparing recordings: the other runs in step with the replay, drawn side
// by side or over it, and their names in the picture.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QLabel>

#include "panels/EnergyDlg.h"
#include "playback/RunSet.h"
#include "playback/RunTimeline.h"
#include "playback/SimFrame.h"
#include "view/CompareRenderer.h"
#include "view/ContactOverlay.h"
#include "view/FrameRenderer.h"
#include "view/PinzetView.h"
#include "view/ReplaySession.h"

namespace {
constexpr int kLabelMargin = 4;

// The channels are fractions from 0 to 1, and name() gives the "#rrggbb" form that the label's
// style attribute takes: 1, 0, 0 becomes "#ff0000".
QString ColourName(const OverlayColour& c) {
    return QColor::fromRgbF(c.r, c.g, c.b).name();
}
}  // namespace

// Takes the old set apart in the reverse of the order PlayComparedRuns builds it in: the replay
// holds a plain pointer to the timeline, and the timeline is built on *m_pRuns, so the replay lets
// go first, then the timeline goes, then the runs. A null or single-run set leaves the view with
// its plain picture.
void CPinzetView::SetComparedRuns(std::unique_ptr<RunSet> runs, RunsLayout layout) {
    if (m_pReplay != nullptr) m_pReplay->PlayPlaces(nullptr);
    m_pTimeline.reset();
    // These overlays are kept by run index and made from a run's path; left in place, an old one
    // would be used again for whichever new run has its index.
    m_runContacts.clear();
    m_pRuns = std::move(runs);
    m_layout = layout;
    m_shownRecords.clear();
    PlayComparedRuns();
    Invalidate();
    emit ComparedRunsChanged();
}

// False when there is no set to add to or the set refuses the run; then nothing is redrawn or
// signalled.
bool CPinzetView::AddComparedRun(std::unique_ptr<Run> run) {
    if (!m_pRuns || !m_pRuns->Add(std::move(run))) return false;
    m_pRuns->MakeNamesDistinct();
    PlayComparedRuns();
    Invalidate();
    emit ComparedRunsChanged();
    return true;
}

// Needs a replay and at least two runs. The first such call builds the timeline and hands it to
// the replay; later calls only rebuild it, so the pointer the replay holds stays good.
void CPinzetView::PlayComparedRuns() {
    if (!m_pRuns || m_pRuns->Size() < 2 || m_pReplay == nullptr) return;
    if (m_pTimeline) {
        // Another run: more places, the cursor where it was.
        m_pTimeline->Rebuild();
        return;
    }
    // From here on the cursor is where the replay stands: first on the record shown now.
    if (CurrentRecord() > 0)
        m_pRuns->ShowRecordOf(0, CurrentRecord());
    else
        m_pRuns->ToStart();
    // Built after the runs were put on their starting record.
    m_pTimeline = std::make_unique<RunTimeline>(*m_pRuns);
    m_pReplay->PlayPlaces(m_pTimeline.get());
    // SetRunning signals only a change of state, so the state already in force is passed on here.
    m_pReplay->Controller().RunningChanged(m_bRunning != 0);
}

// Brings the replay's file to the record the first run shows, counting from 1 even when that run
// stands before its first. With record 12 shown and 10 indexed nothing moves; a call made once 12
// is indexed seeks there. Both the replay and the runs must exist.
void CPinzetView::FollowComparedCursor() {
    SimFileCursor& file = m_pReplay->Cursor();
    const long long k = std::max(1LL, m_pRuns->Shown(0).record);
    // A record the replay's own index has still to reach is shown once it has.
    if (file.Current() != k && k <= file.Count()) file.SeekTo(k);
}

// Finds the place by moving: the runs' cursor stays on record k afterwards. The timeline must
// exist.
long long CPinzetView::PlaceOfFirstRunRecord(long long k) {
    m_pRuns->ShowRecordOf(0, k);
    return m_pTimeline->Current();
}

void CPinzetView::SetLayout(RunsLayout layout) {
    if (layout == m_layout) return;
    m_layout = layout;
    Invalidate();
    emit ComparedRunsChanged();
}

// Draws for the window and for CurrentPicture alike, so width and height are the target's and need
// not be the window's. With fewer than two runs it is the replay's frame alone.
void CPinzetView::DrawCurrentPicture(int width, int height) {
    if (!m_pRuns || m_pRuns->Size() < 2) {
        DrawFramePicture(g_simFrame, Camera(), width, height);
        DrawContacts();
        return;
    }
    // Without a replay to play their places the runs follow the first one's record.
    if (!m_pTimeline) m_pRuns->ShowRecordOf(0, std::max(1LL, CurrentRecord()));
    // Sized in full beforehand, since records keeps pointers into it that a growing vector would
    // leave dangling. Element 0 stays a zero record: the first run is drawn from g_simFrame.
    std::vector<SimFrame> others(m_pRuns->Size());
    std::vector<const SimFrame*> records{&g_simFrame};
    m_shownRecords.assign(1, CurrentRecord());
    for (std::size_t i = 1; i < m_pRuns->Size(); ++i) {
        const long long k = m_pRuns->Shown(i).record;
        // A run whose file went away meanwhile shows nothing new: its zero record.
        others[i] = m_pRuns->At(i).Record(k).value_or(SimFrame{});
        records.push_back(&others[i]);
        // Kept in step with records, index for index; DrawComparedContacts reads both.
        m_shownRecords.push_back(k);
    }
    DrawRunsPicture(records, m_layout, Camera(), width, height);
    if (m_pContacts) DrawComparedContacts(records, width, height);
}

// The first run uses the view's own overlay, each other run one of its own, so that trails of
// different recordings do not mix. Relies on m_pContacts being set and on m_shownRecords as
// DrawCurrentPicture has just filled it.
void CPinzetView::DrawComparedContacts(const std::vector<const SimFrame*>& records, int width,
                                       int height) {
    const std::size_t n = records.size();
    // Keeps the overlays already made and adds null ones for new runs; they are made below when
    // first needed.
    m_runContacts.resize(n);
    const bool side = m_layout == RunsLayout::kSide;
    if (!side) SetFrameCamera(Camera(), 0, 0, width, height);
    for (std::size_t i = 0; i < n; ++i) {
        ContactOverlay* overlay = m_pContacts.get();
        const RecordIndex* index = m_pReplay ? &m_pReplay->Cursor().Index() : nullptr;
        long long k = CurrentRecord();
        if (i > 0) {
            Run& run = m_pRuns->At(i);
            if (!m_runContacts[i])
                m_runContacts[i] =
                    std::make_unique<ContactOverlay>(m_pContacts->TrailLength(), run.Path());
            overlay = m_runContacts[i].get();
            // Repeated for every picture, as the overlay outlives the one it was made for.
            overlay->ShowTrailsAs(*m_pContacts);
            index = &run.Index();
            k = m_shownRecords[i];
        }
        if (side) {
            const PaneSpan pane = PaneOf(static_cast<int>(i), static_cast<int>(n), width);
            SetFrameCamera(Camera(), pane.x, 0, pane.width, height);
        }
        overlay->Follow(k, *records[i], index);
        // Follow is told of record 0 too; only the drawing is left out.
        if (k > 0) overlay->Draw(*records[i]);
    }
    // The whole surface again, as the picture leaves it.
    glViewport(0, 0, width, height);
}

// Labels are made as needed and never deleted here: those beyond the number of runs are hidden and
// serve again later. With fewer than two runs n is 0, which hides them all.
void CPinzetView::UpdateRunLabels() {
    // Labels are placed in the widget's own units; the panes split its width as the picture's.
    const int width = this->width();
    const std::size_t n = m_pRuns && m_pRuns->Size() > 1 ? m_pRuns->Size() : 0;
    while (m_runLabels.size() < n) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("runLabel%1").arg(m_runLabels.size() + 1));
        // Above the GL window, as the Information panel is.
        label->setAttribute(Qt::WA_NativeWindow);
        label->setAutoFillBackground(true);
        label->setTextFormat(Qt::RichText);
        label->setMargin(2);
        label->show();
        label->raise();
        // The new label has just been raised above everything, so the panel is put back on top.
        if (m_pInfoDlg != nullptr) m_pInfoDlg->raise();
        m_runLabels.push_back(label);
    }
    const bool overlay = m_layout == RunsLayout::kOverlay;
    int y = kLabelMargin;
    for (std::size_t i = 0; i < m_runLabels.size(); ++i) {
        QLabel* label = m_runLabels[i];
        if (i >= n) {
            label->hide();
            continue;
        }
        const RunShown shown = m_pRuns->Shown(i);
        // The label shows rich text, so a name such as "a<b" would otherwise be read as markup.
        QString text = QString::fromStdString(m_pRuns->At(i).Name()).toHtmlEscaped();
        if (shown.ended) text += QStringLiteral(" (ended)");
        if (shown.waiting) text += QStringLiteral(" (waiting)");
        if (overlay)
            text = QStringLiteral("<span style=\"color:%1\">■</span> ")
                       .arg(ColourName(OverlayColourOf(static_cast<int>(i)))) +
                   text;
        // This runs with every frame, so text, size and position are touched only when they
        // differ.
        if (label->text() != text) {
            label->setText(text);
            label->adjustSize();
        }
        const int x =
            overlay ? kLabelMargin
                    : PaneOf(static_cast<int>(i), static_cast<int>(n), width).x + kLabelMargin;
        const QPoint at(x, overlay ? y : kLabelMargin);
        if (label->pos() != at) label->move(at);
        if (label->isHidden()) label->show();
        // Used by the overlay layout only, where labels stack: with labels 20 high they start at
        // 4, 26 and 48.
        y += label->height() + 2;
    }
}

// Narrows viewport to the pane under x and fills in that pane's projection, for which a GL context
// must be current. When it returns false both arrays are as the caller passed them.
bool CPinzetView::ComparedPaneAt(double x, int viewport[4], double projection[16]) const {
    if (!m_pRuns || m_pRuns->Size() < 2 || m_layout != RunsLayout::kSide || viewport[3] <= 0)
        return false;
    const int n = static_cast<int>(m_pRuns->Size());
    PaneSpan pane{0, viewport[2]};
    // With panes at 0 and 400, each 400 wide, x = 500 fails the first test and stops at the second
    // pane. An x beyond the last pane gets the last one.
    for (int i = 0; i < n; ++i) {
        pane = PaneOf(i, n, viewport[2]);
        if (x < viewport[0] + pane.x + pane.width) break;
    }
    if (pane.width <= 0) return false;
    viewport[0] += pane.x;
    viewport[2] = pane.width;
    // The projection the pane was drawn with (see SetFrameCamera).
    glMatrixMode(GL_PROJECTION);
    // The matrix is built on GL's own stack and read back; the pop restores the projection in use.
    // The matrix mode ends as modelview, whatever it was before.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(Camera().fovy, static_cast<double>(pane.width) / viewport[3], 1.0, 100.0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return true;
}

// Side by side, what has to fit is one pane and not the window: an 800 × 400 surface with two
// panes of 400 gives 1.0 instead of 2.0. FrameObject fits its distance to this.
double CPinzetView::PictureAspect() const {
    if (!m_pRuns || m_pRuns->Size() < 2 || m_layout != RunsLayout::kSide || m_appliedHeight <= 0)
        return m_dAspect;
    const PaneSpan pane = PaneOf(0, static_cast<int>(m_pRuns->Size()), m_appliedWidth);
    return static_cast<double>(pane.width) / m_appliedHeight;
}
