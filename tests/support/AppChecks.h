#pragma once

#include <QString>

class CEnergyDlg;
class CPinzetView;

// Checks on the running application that the reliability tests make after frames.
namespace reliability {

// The view's OpenGL state between frames, read with its context current.
struct GLStateReading {
    bool current = false;  // the context could be made current
    unsigned error = 0;    // the first GL error pending since the last reading, 0 for none
    int modelviewDepth = 0;
    int projectionDepth = 0;
};
GLStateReading ReadGLState(CPinzetView* view);

// Empty when the application is consistent: the main window and this view still there, the
// pump registered exactly while the view runs, every flag 0 or 1, no GL error pending, both
// matrix stacks one deep. Otherwise what is wrong.
QString ConsistencyProblem(CPinzetView* view);

// Empty when every field the refresh writes shows the whole printf text of the current record.
QString PanelTextProblem(const CEnergyDlg* panel);

}  // namespace reliability
