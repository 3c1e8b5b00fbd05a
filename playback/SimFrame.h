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

// The data file that OpenSimFile opens: kSimFileName, relative to the working directory, until
// set otherwise.
void SetSimFilePath(std::string path);
const std::string& SimFilePath();

// Opens the data file (SimFilePath) for reading; never blocks, and refuses anything but a
// regular file.
void OpenSimFile();
// Reads the next 21 numbers of `stream` into `into` by the rules of formatted input: values the
// read does not convert keep what they held. Returns what fscanf returns: the count converted, or
// EOF when the input ended before the first conversion.
int ReadSimRecord(FILE* stream, SimFrame& into);
// ReadSimRecord that also gives value 0 as the double its text says, in `time`, when the read
// converts it (otherwise `time` keeps what it held, as value 0 does). `into` is exactly what
// ReadSimRecord makes of the same text.
int ReadSimRecordTimed(FILE* stream, SimFrame& into, double& time);
// Reads the next record of g_pSimFile into g_simFrame; the count converted is not examined.
void ReadSimFrame();
// Closes the stream; does nothing when it is not open.
void CloseSimFile();

// errno of the last OpenSimFile that failed (EISDIR for a directory), kSimFileNotRegular when
// it was a pipe, a socket or a device and was refused unread; 0 after one that succeeded.
int SimFileOpenError();
inline constexpr int kSimFileNotRegular = -1;

enum class FileType;
// Opens path for reading, never blocking and only if it is a regular file (what is opened is
// checked, not only the path). Null with *error as SimFileOpenError tells it, and *type what
// was found there.
FILE* OpenRegularFileForReading(const char* path, int* error, FileType* type);
// Why an open by OpenRegularFileForReading failed, for messages: the system's text for *error,
// or "Not a regular file (a named pipe)".
std::string OpenFailureReason(int error, FileType type);
// The path made absolute where it can be, for messages.
std::string PathForMessages(const std::string& path);
// The same in one line, for a run that ends on it.
std::string SimFileOpenFailure();
// What to tell the user after a failed open: the path tried and the system's reason.
std::string SimFileOpenErrorMessage();
