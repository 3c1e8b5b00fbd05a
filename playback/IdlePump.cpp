#include "playback/IdlePump.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <cstdio>

IdlePump::IdlePump(std::function<bool()> onIdle, QObject* parent)
    : QObject(parent), m_onIdle(std::move(onIdle)) {
    QAbstractEventDispatcher* dispatcher =
        QAbstractEventDispatcher::instance(QThread::currentThread());
    if (dispatcher)
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdlePump::OnAboutToBlock);
}

void IdlePump::OnAboutToBlock() {
    // A modal loop opened from inside a frame must not paint another frame inside that one, and
    // the idle work of the main loop waits while a modal dialog or a menu is open, as it waits
    // for the framework's own loops for those. Closing either ends in events, after which the
    // loop is about to block again and the pump goes on.
    if (m_inIdle || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return;
    m_inIdle = true;
    const bool again = m_onIdle();
    m_inIdle = false;
    if (again) {
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    }
}
