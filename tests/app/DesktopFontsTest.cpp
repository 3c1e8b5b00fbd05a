// The fonts on a desktop without the set-up script's fonts. Registered with fontconfig limited
// to a few font folders: one set with a Japanese Gothic that is not IPA P Gothic, one with no
// Japanese font at all.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QTest>

#include "app/MainFrame.h"
#include "app/StatusBarPanes.h"
#include "panels/DialogFont.h"
#include "panels/EnergyDlg.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

// Checks which fonts the menus, the status bar and the Information panel end up with on a desktop
// that lacks the usual ones. An environment variable says whether the run has a Japanese font,
// initTestCase holds that against Qt's font database, and the tests then skip or branch on it.
// Each test gets a fresh main window, opened by init and closed by cleanup. Families are compared
// as QFontInfo resolves them, because a QFont only carries the request.
bool JapaneseExpected() {
    return qEnvironmentVariableIsSet("TACTILO_TEST_JAPANESE_FONT");
}

// The face the font itself resolves to, not a fallback, shows the character.
bool OwnFaceShows(const QFont& font, char32_t c) {
    return QRawFont::fromFont(font).supportsCharacter(static_cast<uint>(c));
}

// What the system makes of the generic name, asked at run time because it depends on the installed
// fonts. Both fallback branches below use it as the expected family.
QString SansSerifFamily() {
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    return QFontInfo(font).family();
}

// Depth first, each menu before its submenus, so that entries at every level get checked.
void CollectMenus(QMenu* menu, QList<QMenu*>& out) {
    out << menu;
    for (QAction* a : menu->actions())
        if (a->menu()) CollectMenus(a->menu(), out);
}

}  // namespace

class DesktopFontsTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

private slots:
    void initTestCase() {
        // A variable that disagrees with the installed fonts would send the tests down the wrong
        // branch. A failure in initTestCase keeps them from running at all.
        const bool japanese = !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
        QCOMPARE(japanese, JapaneseExpected());
        QVERIFY2(!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")),
                 "the run is meant for a desktop without IPA P Gothic");
    }
    void init() {
        WriteSimFile(RecordLine({1.5f, 0.1f, 0.2f, 3.0f}));
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        QVERIFY(view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen);
    }
    void cleanup() { CloseMainWindow(); }

    void menuAndStatusTextsShowInAFontWithTheirGlyphs() {
        if (!JapaneseExpected()) QSKIP("no font on this desktop has Japanese glyphs");
        QList<QMenu*> menus;
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu()) CollectMenus(a->menu(), menus);
        int japanese = 0;
        for (QMenu* menu : menus) {
            const QFontMetrics metrics(menu->font());
            for (QAction* a : menu->actions()) {
                for (char32_t c : a->text().toUcs4()) {
                    // Latin letters, digits and the mnemonic ampersand lie below U+3000 and are
                    // passed over; katakana such as U+30A2, half-width forms such as U+FF9A and
                    // kanji such as U+6587 lie above and are checked.
                    if (c < 0x3000) continue;
                    ++japanese;
                    QVERIFY2(metrics.inFontUcs4(c), qPrintable(a->text() + QLatin1String(" in ") +
                                                               QFontInfo(menu->font()).family()));
                }
            }
        }
        // Without this count the test would pass on empty or purely Latin menus, where the loop
        // checks nothing.
        QVERIFY(japanese > 20);
        const QFontMetrics pane(frame->StatusPanes()->MessagePane()->font());
        for (char32_t c : frame->StatusPanes()->MessagePane()->text().toUcs4())
            QVERIFY(pane.inFontUcs4(c));
    }

    void dialogFontIsAJapaneseGothicOrElseTheSansSerif() {
        const QFont dialog = DialogFont();
        QCOMPARE(dialog.pointSize(), 9);
        const QLabel* label = view->m_pInfoDlg->ClientArea()->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(QFontInfo(label->font()).family(), QFontInfo(dialog).family());
        if (JapaneseExpected()) {
            // One full-width katakana, one half-width katakana and one kanji. The raw font is
            // asked, so a glyph borrowed from a fallback font does not count.
            for (char32_t c : {U'\u30A2', U'\uFF9A', U'\u6587'})
                QVERIFY2(OwnFaceShows(dialog, c), qPrintable(QFontInfo(dialog).family()));
        } else {
            QCOMPARE(QFontInfo(dialog).family(), SansSerifFamily());
        }
    }

    void valueFontHasArialsMetricsOrElseIsTheSansSerif() {
        const QString family = QFontInfo(view->m_pInfoDlg->m_font).family();
        const QStringList metricCompatible = {
            QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        // One installed family of the three is enough to demand a metric-compatible face; only
        // when none is there may the plain sans-serif stand in.
        bool installed = false;
        for (const QString& f : metricCompatible) installed |= QFontDatabase::hasFamily(f);
        if (installed)
            QVERIFY2(metricCompatible.contains(family), qPrintable(family));
        else
            QCOMPARE(family, SansSerifFamily());
        // The height is ascent plus descent in pixels. Both ends of 17 to 20 are allowed, in
        // either branch above.
        const QFontMetrics cell(view->m_pInfoDlg->m_font);
        QVERIFY2(cell.height() <= 20 && cell.height() >= 17,
                 qPrintable(QString::number(cell.height())));
    }
};

TACTILO_GUI_TEST_MAIN(DesktopFontsTest)
#include "DesktopFontsTest.moc"
