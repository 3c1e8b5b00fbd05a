#pragma once

#include <QString>

class CPinzetView;
class QPrinter;

// What the view needs of the application it lives in; the application implements it.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The view the idle pump repaints frame after frame; null when none runs.
    virtual void SetAnimatedView(CPinzetView* view) = 0;
    virtual CPinzetView* AnimatedView() const = 0;
    // The printer of the print commands, with what Print Setup last chose.
    virtual QPrinter* Printer() = 0;
    // The document's title, the name a print job carries.
    virtual QString DocumentTitle() const = 0;
};
