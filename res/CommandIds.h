#pragma once

// Command ids: the program's own and the standard file, edit, bar and help commands.
namespace cmd {
inline constexpr int kViewRotation = 32771;
inline constexpr int kManualScaling = 32772;
inline constexpr int kZoomInitialState = 32773;
inline constexpr int kStartSimulation = 32774;  // has a prompt, no menu item
inline constexpr int kStart = 32775;
inline constexpr int kStop = 32776;
inline constexpr int kRestart = 32777;
inline constexpr int kSpeed = 32778;
inline constexpr int kInformationDialog = 32779;
inline constexpr int kRotateInitialState = 32781;

inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMruFile1 = 57616;
inline constexpr int kFileMruLast = 57631;  // the id range the recent-file entries may use
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
}  // namespace cmd
