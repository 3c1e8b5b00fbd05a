#pragma once

#include <QString>

struct CommandLineInfo;
class CMainFrame;
class CKeySheet;

// Starts the view's free camera from the command line's start camera, binds the camera, view
// and sheet keys from the key table, and adds Copy camera and the named views to the replay
// bar. Status-bar messages of the camera go to the frame's status bar.
void StartFreeCamera(CMainFrame* frame, const CommandLineInfo& info);

// Puts the view's camera on the clipboard and in the status bar as command-line options, and
// returns that text.
QString CopyCamera(CMainFrame* frame);

// Opens the key sheet (or raises the one open) and returns it.
CKeySheet* ShowKeySheet(CMainFrame* frame);
