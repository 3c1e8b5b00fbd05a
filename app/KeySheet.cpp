/*
 * Lists the keys in a two-level tree and closes on nearly any input. Lines gathers flat rows from
 * the key table and then the accelerators, leaving out contact keys that no action of the frame
 * answers; the constructor puts them under group headings. Clicks reach the dialog in two ways,
 * through the event filter on the list's viewport and through mousePressEvent, while keys come to
 * keyPressEvent because the list takes no focus.
 */
#include "app/KeySheet.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MainFrame.h"
#include "app/ResourceText.h"
#include "res/MainFrameResources.h"
#include "view/KeyTable.h"

namespace {
// A menu item's text without its mnemonic mark and key column.
QString PlainMenuText(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    // Removed whole before the bare marks, or "Open(&O)" would leave "Open(O)" instead of "Open".
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}
// Whether one of the window's actions answers the key.
bool Bound(const CMainFrame* frame, const char* keys) {
    if (frame == nullptr) return false;
    // Compared as parsed sequences, so the spelling of the key in the table need not match the
    // action's own.
    const QKeySequence key(QString::fromUtf8(keys), QKeySequence::PortableText);
    for (const QAction* action : frame->findChildren<QAction*>())
        if (action->shortcuts().contains(key)) return true;
    return false;
}
}  // namespace

QList<CKeySheet::Line> CKeySheet::Lines(const CMainFrame* frame) {
    QList<Line> lines;
    for (const KeyEntry& entry : KeyTable()) {
        // The contact keys come with the contact options only.
        if (entry.group == KeyGroup::kContacts && !Bound(frame, entry.keys)) continue;
        lines.append({QString::fromUtf8(KeyGroupTitle(entry.group)), QString::fromUtf8(entry.keys),
                      entry.mouse, QString::fromUtf8(entry.what)});
    }
    const QString menus = QStringLiteral("Menus");
    for (const res::Accelerator& accel : res::MainAccelerators()) {
        const QAction* action = frame ? frame->Action(accel.id) : nullptr;
        // An action without a menu item has no text of its own, so its status tip describes the
        // key instead.
        const QString what = action ? PlainMenuText(action->text()) : QString();
        lines.append({menus, ResourceText(accel.keys), false,
                      what.isEmpty() && action ? action->statusTip() : what});
    }
    return lines;
}

CKeySheet::CKeySheet(CMainFrame* frame) : QDialog(frame) {
    setObjectName(QStringLiteral("keySheet"));
    setWindowTitle(QStringLiteral("Keys and mouse"));
    m_sheet = new QTreeWidget(this);
    m_sheet->setObjectName(QStringLiteral("keySheetList"));
    m_sheet->setColumnCount(2);
    m_sheet->setHeaderLabels({QStringLiteral("Key or mouse"), QStringLiteral("Does")});
    m_sheet->setRootIsDecorated(false);
    m_sheet->setFocusPolicy(Qt::NoFocus);
    m_sheet->setSelectionMode(QAbstractItemView::NoSelection);
    QTreeWidgetItem* group = nullptr;
    for (const Line& line : Lines(frame)) {
        // A heading starts whenever the group differs from the line before, so a group's lines
        // have to be adjacent or its heading appears twice.
        if (group == nullptr || group->text(0) != line.group) {
            group = new QTreeWidgetItem(m_sheet, {line.group});
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setExpanded(true);
        }
        // Mouse actions are shown as written; parsing them as key sequences would lose their text.
        const QString keys = line.mouse ? line.keys
                                        : QKeySequence(line.keys, QKeySequence::PortableText)
                                              .toString(QKeySequence::NativeText);
        new QTreeWidgetItem(group, {keys, line.what});
    }
    m_sheet->expandAll();
    m_sheet->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Clicks on the list go to its viewport, not to the dialog.
    m_sheet->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_sheet);
    resize(560, 640);
}

bool CKeySheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CKeySheet::keyPressEvent(QKeyEvent* event) {
    // Esc, or any other key: a modifier on its own is the start of one.
    switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return;
        default:
            close();
    }
}

// Reached by clicks on the margin around the list.
void CKeySheet::mousePressEvent(QMouseEvent*) {
    close();
}
