#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Modal dialogs in window tests. A modal dialog runs its own event loop, so a test answers it
// from a handler queued before the command that opens it. Whatever a handler does, the dialog is
// closed when it returns: a check that fails inside a handler ends the handler early, and the
// dialog must not stay up and hold the test inside exec() for ever.
namespace testing_support {

// Runs handler on the next modal window that opens (a file dialog, a message box, the About
// box...). Handlers queue up: each takes the next modal window after the previous one. The
// window is closed (rejected) after the handler if the handler left it open; that is reported
// by TakeUnexpectedModals.
void OnNextModal(std::function<void(QWidget*)> handler);
// The same for a modal window of class T only; one of another class is closed at once, reported
// by TakeUnexpectedModals, and the handler waits for the next one.
template <class T>
void OnNextModalOf(std::function<void(T*)> handler);
// True once every queued handler has run.
bool ModalHandlersDone();
// Drops handlers that never ran (a failed test must not leave them to the next one).
void ClearModalHandlers();
// Starts the guard without a handler. Once it runs, a modal window that no handler takes is
// closed after a while, so a test that went wrong ends instead of waiting for ever.
void GuardModals();
// The modal windows closed by the guard rather than answered by a handler, since last asked.
QStringList TakeUnexpectedModals();

namespace detail {
// Queues a handler that takes a modal window only when accepts says so.
void QueueModalHandler(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> handler,
                       const char* expected);
}  // namespace detail

template <class T>
void OnNextModalOf(std::function<void(T*)> handler) {
    detail::QueueModalHandler([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                              [handler](QWidget* w) { handler(qobject_cast<T*>(w)); },
                              T::staticMetaObject.className());
}

}  // namespace testing_support
