#pragma once

#include <QWidget>
#include <memory>
#include <span>
#include <vector>

#include "platform/SurfaceClient.h"
#include "view/CameraPose.h"
#include "view/CommandTarget.h"
#include "view/Palette.h"
#include "view/ViewTypes.h"

class CEnergyDlg;
class QPainter;
struct CPrintInfo;
class GLSurfaceWindow;
class QOpenGLContext;
class ViewHost;
enum class NamedView;
class ReplayClock;
class ReplaySession;
struct ReplayStart;
class QLabel;
class Run;
class RunSet;
class RunTimeline;
class ContactOverlay;
struct SimFrame;
enum class RunsLayout;

// The single OpenGL view: the surface, the playback frame, the camera and its navigation.
// Its members keep the system's names and are open to the tests that drive it.
class CPinzetView : public QWidget, public SurfaceClient, public CommandTarget {
    Q_OBJECT
public:
    explicit CPinzetView(QWidget* parent = nullptr);
    ~CPinzetView() override;

    // Window set-up in the order the frame window creates the view: PreCreateWindow opens the
    // data file, OnCreate makes the rendering context (0, or -1 when none can be had).
    bool PreCreateWindow();
    int OnCreate();
    void OnInitialUpdate();
    void OnDestroy();

    // Playback
    void SetRunning(int bRun);
    void RedrawNow();
    void OnDraw();
    void RenderFrame();
    void OnStart();
    void OnStop();
    void OnRestart();
    void OnUpdateStart(CommandState& state);
    void OnUpdateStop(CommandState& state);

    // Surface
    void OnSize(int cx, int cy) override;
    bool OnEraseBkgnd() { return true; }
    bool OnQueryNewPalette();
    void OnPaletteChanged(const void* changedBy);
    bool SetupPalette();
    void SetupGLState();
    // Schedules one coalesced repaint of the whole view.
    void Invalidate();
    void OnSurfacePaint() override;

    // Camera and navigation
    void NavigationStep();
    float ReadDepthAt(double x, double y);
    bool UnProjectPoint(double x, double y, double depth, double* X, double* Y, double* Z);
    void DrawRubberBand(Point p);
    void OnLButtonDown(unsigned flags, Point point) override;
    void OnLButtonUp(unsigned flags, Point point) override;
    void OnMouseMove(unsigned flags, Point point) override;
    bool OnMouseWheel(unsigned flags, short delta, Point screenPoint) override;
    void OnManualScaling();
    void OnZoomInitialState();
    void OnViewRotation();
    void OnRotateInitialState();

    // Panels
    void OnInformationDialog();
    void OnSpeed();

    // Printing: the current picture, drawn again offscreen with the current record and camera.
    QImage CurrentPicture(int width, int height);
    bool OnPreparePrinting(CPrintInfo* pInfo);
    void OnBeginPrinting(QPainter* pDC, CPrintInfo* pInfo);
    void OnEndPrinting(QPainter* pDC, CPrintInfo* pInfo);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // Replay, beside the plain playback: none unless enabled. The view's next frame shows
    // what the replay picks (one record a frame, or at real-time pace; sought records).
    void EnableReplay(const ReplayStart& start);
    void EnableReplay(const ReplayStart& start, std::unique_ptr<ReplayClock> clock);
    ReplaySession* Replay() const { return m_pReplay; }
    // Playing a followed file is at its end: no frame would show anything new.
    bool WaitingForRecords() const;
    // The record shown, from 1; 0 before the first or without a replay.
    long long CurrentRecord() const;
    // Shows record k (clamped to the records there are) at once, without reading the next one
    // and with the Information panel refreshed; the next frame that reads shows k + 1.
    // Playback goes on if it ran. False without a replay or a record.
    bool SeekToRecord(long long k);
    // Where the replay bar stands: the record, or with compared runs the place of their cursor
    // (see RunTimeline), from 1; 0 without a replay.
    long long CurrentPlace() const;
    // Shows place k as SeekToRecord shows a record (the same without compared runs).
    bool SeekToPlace(long long k);
    // Stops playback and shows the record (the place) delta on.
    void StepRecords(long long delta);
    // Play or pause; playing from the end of the records starts at the first.
    void TogglePlayback();

    // Other recordings shown with the replay's, in step with it by the set's cursor: the set's
    // first run is the replay's own recording. None: the replay alone.
    void SetComparedRuns(std::unique_ptr<RunSet> runs, RunsLayout layout);
    RunSet* ComparedRuns() const { return m_pRuns.get(); }
    // Contact markers and trails over the picture (analysis only); null for none.
    void SetContactOverlay(std::unique_ptr<ContactOverlay> overlay);
    ContactOverlay* Contacts() const { return m_pContacts.get(); }
    // Adds a run to the set; false when the set is full or there is none.
    bool AddComparedRun(std::unique_ptr<Run> run);
    RunsLayout Layout() const { return m_layout; }
    void SetLayout(RunsLayout layout);
    // The record each run showed in the last picture (the replay's first), from 1.
    const std::vector<long long>& ShownRecords() const { return m_shownRecords; }
    // The labels naming the runs in the picture, one a run.
    const std::vector<QLabel*>& RunLabels() const { return m_runLabels; }

    // Command routing
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // The camera the frame routine draws with now: the one camera state, kept in the camera
    // members, that every picture of the view is drawn from.
    CameraPose Camera() const;

    // Free camera, beside the navigation commands: none unless enabled. Enabling also makes
    // every resize place the lights as the start does (eye space), so that the picture never
    // depends on the window's history. The start camera is shown from the next frame on.
    void EnableFreeCamera(const CameraPose& start);
    bool FreeCameraEnabled() const { return m_bFreeCamera; }
    CameraPose StartCamera() const { return m_startCamera; }
    // A zoom or a rotation is chosen, pending or running: the mouse is theirs then.
    bool NavigationModeChosen() const;
    // Shows the picture from pose, the record unchanged; the next zoom or rotation starts there.
    void SetCamera(const CameraPose& pose);
    void ShowView(NamedView view);
    void FrameObject();
    void ToggleTracking();
    bool Tracking() const { return m_bTracking; }
    void OnLButtonDblClk(unsigned flags, Point point) override;
    void OnRButtonDown(unsigned flags, Point point) override;
    void OnRButtonUp(unsigned flags, Point point) override;
    void OnMButtonDown(unsigned flags, Point point) override;
    void OnMButtonUp(unsigned flags, Point point) override;
    GLSurfaceWindow* Surface() const { return m_surface; }
    // Frames drawn by the frame routine since the view was made.
    unsigned long FramesDrawn() const { return m_framesDrawn; }
    // The application the view registers with to be animated and prints through; none in a
    // view on its own.
    ViewHost* Host() const { return m_pHost; }
    void SetHost(ViewHost* host) { m_pHost = host; }

    // Members in declaration order, with the values the constructor gives them.
    int m_bLButtonDown = 0;
    int m_bZoomSelect = 0;
    int m_bZoomFly = 0;
    int m_bZoomReset = 0;
    int m_bHoldFrame = 0;
    int m_bFirstFrame = 1;
    int m_bRunning = 0;
    int m_bRotateSelect = 0;
    int m_bRotateFly = 0;
    Point m_ptLast = {0, 0};
    Point m_ptAnchor = {0, 0};
    Point m_ptRelease = {0, 0};
    Point m_ptCorner = {0, 0};
    CEnergyDlg* m_pInfoDlg = nullptr;
    double m_dAspect = 1.0;
    Vec3 m_center = {0, -1, 0};
    Vec3 m_centerBase = {0, 1, 0};
    Vec3 m_eye = {10, -2, 20};
    Vec3 m_eyeHome = {10, -2, 20};
    EyeXZ m_eyeBase = {10, 20};
    double m_dFovy = 20;
    double m_dFovyBase = 20;
    Vec3 m_pick = {0, -1, 0};  // no pick yet: the current centre
    int m_nZoomStep = 0;
    int m_nZoomSteps = 10;
    int m_nRotateStep = 0;
    int m_nRotateSteps = 100;
    QOpenGLContext* m_hRC = nullptr;
    CPalette* m_pPalette = nullptr;

signals:
    // The replay shows another record: sent by the frame that shows it, before its picture is
    // drawn, and by a seek once its picture is drawn.
    void CurrentRecordChanged(long long record);
    // m_bRunning changed.
    void RunningChanged(bool running);
    // The replay knows more records, or fewer after the file started over.
    void RecordCountChanged(long long count);
    // Something the replay tells in the status bar.
    void ReplayMessage(const QString& text);
    // A run was added to the compared runs, or the layout changed.
    void ComparedRunsChanged();
    // Playback stopped at the end, or at --until, and the program is to end.
    void ReplayFinished();
    // Something the free camera tells in the status bar (the view it shows, ...).
    void CameraMessage(const QString& text);
    // The first frame's picture has been presented (its Information panel opens next).
    void FirstFramePresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintEvent(QPaintEvent*) override {}
    // The frame routine's read: the next record, or what the replay picks.
    void AdvanceRecord();
    void NotifyRecordChanged();
    // Free camera: a drag, applied as the pointer moves; the pick of a double click, applied
    // where the depth buffer of the last frame can be read; tracking, applied per frame.
    enum class FreeDrag { kNone, kOrbit, kPan };
    bool FreeCameraTakesMouse() const { return m_bFreeCamera && !NavigationModeChosen(); }
    void BeginFreeDrag(FreeDrag drag, Point point);
    bool MoveFreeDrag(unsigned flags, Point point);
    void ApplyCentrePick();
    void ApplyTracking();
    // Draws the camera's new picture: at once while playing, else without reading a record.
    void RedrawCamera();
    // The picture of what is shown now, the compared runs' records included, at width × height
    // of the current surface.
    void DrawCurrentPicture(int width, int height);
    // The contact overlay over the picture just drawn, brought to the current record.
    void DrawContacts();
    // The runs' names in their corners of the picture, kept to what the runs show.
    void UpdateRunLabels();
    // Compared runs: the replay plays their places once there are two runs.
    void PlayComparedRuns();
    // The data file's record shown is the first run's record at the runs' cursor.
    void FollowComparedCursor();
    // The place of the cursor put on record k of the first run.
    long long PlaceOfFirstRunRecord(long long k);
    // Side by side: the viewport (x, y, width, height of the whole picture on the way in) and
    // the projection matrix of the pane that holds column x; false, leaving both, otherwise.
    bool ComparedPaneAt(double x, int viewport[4], double projection[16]) const;
    // The width over the height of the picture, or side by side of one pane.
    double PictureAspect() const;

    // The view's message map, one share per concern.
    static std::span<const CommandEntry<CPinzetView>> PlaybackCommands();
    static std::span<const CommandEntry<CPinzetView>> NavigationCommands();
    static std::span<const CommandEntry<CPinzetView>> PanelCommands();
    static std::span<const CommandEntry<CPinzetView>> PrintCommands();

    GLSurfaceWindow* m_surface = nullptr;
    QWidget* m_container = nullptr;
    ViewHost* m_pHost = nullptr;
    bool m_destroyed = false;
    bool m_surfacePrimed = false;
    // The first frame's Information panel opens once that frame's picture is presented.
    bool m_bPanelAfterSwap = false;
    unsigned long m_framesDrawn = 0;
    int m_appliedWidth = 0;
    int m_appliedHeight = 0;
    ReplaySession* m_pReplay = nullptr;
    bool m_bInRecordChange = false;
    bool m_bFreeCamera = false;
    CameraPose m_startCamera = kInitialCamera;
    FreeDrag m_freeDrag = FreeDrag::kNone;
    Point m_freeDragLast = {0, 0};
    bool m_bCentrePickPending = false;
    Point m_centrePickAt = {0, 0};
    bool m_bTracking = false;
    std::unique_ptr<RunSet> m_pRuns;
    std::unique_ptr<RunTimeline> m_pTimeline;
    // The contact overlays of the compared runs after the first (whose is m_pContacts).
    std::vector<std::unique_ptr<ContactOverlay>> m_runContacts;
    // Each run's contacts over its pane (or all over the overlaid picture).
    void DrawComparedContacts(const std::vector<const SimFrame*>& records, int width, int height);
    std::unique_ptr<ContactOverlay> m_pContacts;
    RunsLayout m_layout{};
    std::vector<long long> m_shownRecords;
    std::vector<QLabel*> m_runLabels;
};
