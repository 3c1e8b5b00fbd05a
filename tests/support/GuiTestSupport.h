#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class CMainFrame;
class CPinzetView;
class QWindow;

namespace testing_support {

// The values of one record as a test gives them: value 0 first; values not given are 0.
using SimRecord = std::vector<float>;
using SimRecordList = std::vector<SimRecord>;

// Writes gl.dat with the given text into the test's working directory (a fresh temporary
// directory chosen by the test main).
void WriteSimFile(const QByteArray& text);
// Removes gl.dat from the working directory.
void RemoveSimFile();
// A record line of 21 numbers: the values given, then zeros.
QByteArray RecordLine(std::initializer_list<float> values);
QByteArray RecordLine(const SimRecord& values);
// The text of a gl.dat holding these records, one line each.
QByteArray SimFileText(const SimRecordList& records);
// Records numbered 1..n in value 0, every other value 0.
SimRecordList CountingRecords(int n);
// The bundled sample gl.dat, as its bytes.
QByteArray SampleSimFile();
// Value 0 of the current record: the record's number in the files the tests write.
int CurrentRecordNumber();

// Starts the real main window through the application's start-up and waits until the view has
// drawn its first frame. Returns null if start-up failed.
CMainFrame* StartMainWindow();
// Closes it and puts the process-wide playback state back to its start values.
void CloseMainWindow();
CPinzetView* View();

// The system's text for an errno as the program says it, in the user's language (Qt's own
// error strings keep a few of them in English whatever the locale).
QString SystemReason(int error);

// Runs a real event loop (so the idle pump runs) until cond holds or timeoutMs passes.
bool RunUntil(const std::function<bool()>& cond, int timeoutMs = 10000);
// Runs a real event loop until the view has painted n more frames; false once timeoutMs pass
// without a frame.
bool RunFrames(int n, int timeoutMs = 10000);
// Frames painted by the view since start (counted by the paint routine's frame routine).
long PaintedFrames();

// What the window system shows of a window right now (what a user sees).
QImage GrabWindow(QWindow* window);

// Lets widgets released with deleteLater go, and the window system catch up.
void FlushDeferredDeletes();
// Makes a round trip to the X server and handles the events it sent before answering (an
// expose, a configure), so none of them is still on its way.
void SyncWithWindowSystem();
// Runs the event loop until the window system is quiet and no repaint of the view is pending,
// so a test that counts frames or reads the depth buffer next sees no late repaint.
bool SettleView(CPinzetView* view);

}  // namespace testing_support

// A QtTest main that runs the suite inside the real application object, in a fresh
// temporary working directory.
int RunGuiTestSuite(int argc, char** argv, QObject* suite);

#define TACTILO_GUI_TEST_MAIN(SuiteClass)           \
    int main(int argc, char** argv) {               \
        SuiteClass suite;                           \
        return RunGuiTestSuite(argc, argv, &suite); \
    }
