#pragma once

#include <cstdio>
#include <string>

// One time step of the simulation as it stands in gl.dat: value 0 (time) to value 20.
struct SimFrame {
    float value[21];
};

inline constexpr int kSimFrameValueCount = 21;
inline constexpr const char* kSimFileName = "gl.dat";

// The current record; all zero at start, written only by ReadSimFrame.
extern SimFrame g_simFrame;
// The open stream on gl.dat, or null when it is not open.
extern FILE* g_pSimFile;

// Opens gl.dat in the current working directory for reading; never blocks, and refuses
// anything but a regular file.
void OpenSimFile();
// Reads the next 21 numbers of the stream into g_simFrame by the rules of formatted input.
void ReadSimFrame();
// Closes the stream; does nothing when it is not open.
void CloseSimFile();

// errno of the last OpenSimFile that failed (EISDIR for a directory), kSimFileNotRegular when
// it was a pipe, a socket or a device and was refused unread; 0 after one that succeeded.
int SimFileOpenError();
inline constexpr int kSimFileNotRegular = -1;
// What to tell the user after a failed open: the path tried and the system's reason.
std::string SimFileOpenErrorMessage();
