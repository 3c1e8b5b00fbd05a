/*
 * Builds the About box in its constructor. The font is set first, the base units are measured from
 * it, and the dialog's size and the places of its children are then converted from dialog units,
 * so the layout scales with the font. The dialog is the parent of each child and deletes it with
 * itself.
 */
#include "app/AboutDlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "panels/DialogControls.h"
#include "panels/DialogFont.h"
#include "panels/DialogUnits.h"

namespace {
struct StaticText {
    const char* name;
    QString text;
    int x, y, width, height;  // dialog units
};

QLabel* AddStatic(QDialog* dialog, const StaticText& s, DialogBaseUnits base) {
    auto* label = new QLabel(s.text, dialog);
    label->setObjectName(QString::fromLatin1(s.name));
    label->setGeometry(ToQRect(MapDialogRect({s.x, s.y, s.width, s.height}, base)));
    return label;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("Version Information"));
    setFont(DialogFont());
    // Has to follow setFont(): font() would otherwise give the inherited font, and the sizes below
    // would not fit the text.
    const DialogBaseUnits base = BaseUnitsOf(font());
    setFixedSize(DluToPixelsX(147, base), DluToPixelsY(94, base));

    // An icon control takes the icon's own size.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/res/tactilo-32.png")).pixmap(32, 32));
    // Only the position scales with the font; the size stays 32 pixels to match the pixmap.
    icon->setGeometry(DluToPixelsX(3, base), DluToPixelsY(4, base), 32, 32);

    // The four lines below the version are 10 units apart, from 22 to 52, and end at 60, above the
    // button at 73. qVersion() names the Qt library in use at run time.
    const StaticText texts[] = {
        {"versionText", QStringLiteral("Tactilo Version 2.2"), 28, 9, 109, 8},
        {"aboutLine1", QStringLiteral("Robot-hand simulation viewer"), 28, 22, 115, 8},
        {"aboutLine2", QStringLiteral("Two fingers turn a square"), 28, 32, 115, 8},
        {"aboutLine3", QStringLiteral("Plays gl.dat, a record a frame"), 28, 42, 115, 8},
        {"aboutLine4", QStringLiteral("Qt %1, OpenGL 1.1").arg(QString::fromLatin1(qVersion())), 28,
         52, 115, 8},
    };
    for (const StaticText& s : texts) AddStatic(this, s, base);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(ToQRect(MapDialogRect({56, 73, 34, 14}, base)));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
