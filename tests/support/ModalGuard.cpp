/*
 * Answers or closes modal windows from a timer, which keeps firing inside a dialog's own event
 * loop while the test is held in exec(). Each tick, Watch looks at the active modal window and
 * hands it to the first queued handler, or times it as a stray when the queue is empty. Windows
 * that had to be closed here collect in g_unexpected until a test takes the list.
 */
#include "support/ModalGuard.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

namespace testing_support {
namespace {

struct Handler {
    std::function<bool(QWidget*)> accepts;  // null: any modal window
    std::function<void(QWidget*)> run;
    // Class name for the report; OnNextModal leaves it null along with accepts, and then it is not
    // read.
    const char* expected = nullptr;
};

QQueue<Handler> g_handlers;
QTimer* g_watch = nullptr;
QPointer<QWidget> g_stray;
QElapsedTimer g_straySince;
QStringList g_unexpected;

// Long enough for any handler queued late; only ever reached when a test has gone wrong.
constexpr int kStrayModalMs = 5000;

QString Name(QWidget* modal) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
}

void Close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

void Answer(QWidget* modal) {
    // Taken off the queue and held by value first, so the handler may queue others or clear the
    // queue without destroying itself.
    const Handler handler = g_handlers.takeFirst();
    // Turns null if the handler gets the window deleted, so the check below never touches a dead
    // widget.
    QPointer<QWidget> open = modal;
    handler.run(modal);
    if (open && open->isVisible()) {
        g_unexpected << Name(open) + QStringLiteral(" left open by its handler");
        Close(open);
    }
}

void Watch() {
    QWidget* modal = QApplication::activeModalWidget();
    // Only a modal window that has been shown can be driven.
    if (modal == nullptr || !modal->isVisible()) return;
    if (!g_handlers.isEmpty()) {
        const Handler& next = g_handlers.head();
        if (!next.accepts || next.accepts(modal)) {
            Answer(modal);
        } else {
            g_unexpected << Name(modal) + QStringLiteral(" instead of a ") +
                                QString::fromLatin1(next.expected);
            // The handler stays at the head of the queue for the next window.
            Close(modal);
        }
        return;
    }
    // A different window restarts the clock.
    if (modal != g_stray) {
        g_stray = modal;
        g_straySince.start();
    } else if (g_straySince.elapsed() > kStrayModalMs) {
        g_unexpected << Name(modal);
        Close(modal);
    }
}

void EnsureWatch() {
    if (g_watch) return;
    // Owned by the application object, which must therefore exist before the first handler is
    // queued.
    g_watch = new QTimer(qApp);
    g_watch->setInterval(5);
    QObject::connect(g_watch, &QTimer::timeout, Watch);
    g_watch->start();
}

}  // namespace

void OnNextModal(std::function<void(QWidget*)> handler) {
    EnsureWatch();
    g_handlers.append({nullptr, std::move(handler), nullptr});
}

namespace detail {
void QueueModalHandler(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> handler,
                       const char* expected) {
    EnsureWatch();
    g_handlers.append({std::move(accepts), std::move(handler), expected});
}
}  // namespace detail

bool ModalHandlersDone() {
    return g_handlers.isEmpty();
}

void ClearModalHandlers() {
    g_handlers.clear();
}

void GuardModals() {
    EnsureWatch();
}

QStringList TakeUnexpectedModals() {
    const QStringList list = g_unexpected;
    g_unexpected.clear();
    return list;
}

}  // namespace testing_support
