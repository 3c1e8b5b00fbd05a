#include "app/StatusBarPanes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include "app/LockKeys.h"
#include "app/ResourceText.h"
#include "res/Strings.h"

namespace {
bool KeyOn(const LockKeyState& keys, int id) {
    switch (id) {
        case res::kIndicatorKana:
            return keys.kana;
        case res::kIndicatorCaps:
            return keys.caps;
        case res::kIndicatorNum:
            return keys.num;
        case res::kIndicatorScroll:
            return keys.scroll;
        default:
            return false;
    }
}

// Lock keys can change in any window, so besides every key press here they are read again
// now and then.
constexpr int kPollMs = 250;
}  // namespace

CStatusBarPanes::CStatusBarPanes(QStatusBar* bar) : QObject(bar), m_bar(bar) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CStatusBarPanes::UpdateIndicators);
}

bool CStatusBarPanes::SetIndicators(std::span<const int> ids) {
    for (int id : ids) {
        if (id == 0) {
            // A normal widget of the bar: hidden while a prompt is shown, back when it goes.
            m_message = new QLabel(LoadText(res::kIdleMessage), m_bar);
            m_message->setObjectName(QStringLiteral("messagePane"));
            m_bar->addWidget(m_message, 1);
            continue;
        }
        const QString text = LoadText(id);
        if (text.isEmpty()) return false;
        auto* label = new QLabel(m_bar);
        label->setObjectName(QStringLiteral("indicator%1").arg(id));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // The pane keeps the width of its text while the key is off and shows nothing.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
        m_bar->addPermanentWidget(label);
        m_panes.push_back({id, label});
    }
    qApp->installEventFilter(this);
    m_poll.start();
    UpdateIndicators();
    return true;
}

void CStatusBarPanes::UpdateIndicators() {
    const LockKeyState keys = QueryLockKeys();
    for (const Pane& pane : m_panes) {
        const QString text = KeyOn(keys, pane.id) ? LoadText(pane.id) : QString();
        if (pane.label->text() != text) pane.label->setText(text);
    }
}

void CStatusBarPanes::ShowPrompt(const QString& prompt) {
    if (m_message) m_message->clear();
    if (prompt.isEmpty())
        m_bar->clearMessage();
    else
        m_bar->showMessage(prompt);
}

void CStatusBarPanes::ShowIdle() {
    m_bar->clearMessage();
    if (m_message) m_message->setText(LoadText(res::kIdleMessage));
}

QLabel* CStatusBarPanes::Indicator(int id) const {
    for (const Pane& pane : m_panes)
        if (pane.id == id) return pane.label;
    return nullptr;
}

bool CStatusBarPanes::eventFilter(QObject* watched, QEvent* event) {
    // One key event passes here once for every widget it travels through: read the keys once.
    if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress) &&
        !m_updatePending) {
        m_updatePending = true;
        QTimer::singleShot(0, this, [this] {
            m_updatePending = false;
            UpdateIndicators();
        });
    }
    return QObject::eventFilter(watched, event);
}
