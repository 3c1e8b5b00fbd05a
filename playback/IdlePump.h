#pragma once

#include <QObject>
#include <functional>

// Runs an idle handler whenever the UI thread's event queue is empty. While the handler asks
// for more, the loop is woken at once instead of blocking, so frames follow back to back and
// input is handled between them. It waits while a modal dialog or a menu is open.
class IdlePump : public QObject {
public:
    explicit IdlePump(std::function<bool()> onIdle, QObject* parent = nullptr);

private:
    void OnAboutToBlock();

    std::function<bool()> m_onIdle;
    bool m_inIdle = false;
};
