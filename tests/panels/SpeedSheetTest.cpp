// The speed sheet on its own: its look, the slider's steps, OK and Cancel.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <functional>

#include "PanelTestUtil.h"
#include "panels/DialogFont.h"
#include "panels/PropSheet.h"
#include "playback/PlaybackState.h"

namespace {

// What the sheet showed while it was up.
struct Seen {
    // -1 means that the action never ran, and RunSheet puts -2 where the page had no slider
    // attached. Neither can be mistaken for a position from 0 to 100.
    int speedPanelOpen = -1;
    int sliderAtStart = -1;
    int sliderAfter = -1;
    int posAfter = -1;
    bool sliderHasFocus = false;
};

// Shows a fresh sheet modally, runs act on it once it is up, and reports what it saw. act must
// end the sheet (OK, Cancel, Escape, close box).
Seen RunSheet(const std::function<void(CPropSheet&)>& act) {
    Seen seen;
    CPropSheet sheet(QStringLiteral("Property"), nullptr, 0);
    // DoModal blocks until the sheet is closed, so the action is queued beforehand and runs inside
    // the sheet's own event loop. With the sheet as context, the call is dropped if the sheet is
    // gone first.
    QTimer::singleShot(0, &sheet, [&] {
        QSlider* slider = sheet.m_propSpeed.m_sliderSpeed;
        seen.speedPanelOpen = g_playback.speedPanelOpen;
        seen.sliderAtStart = slider ? slider->value() : -2;
        seen.sliderHasFocus = sheet.focusWidget() == slider;
        act(sheet);
        // By now act has usually closed the sheet, but the sheet is a local object of RunSheet, so
        // its slider and page can still be read.
        seen.sliderAfter = slider ? slider->value() : -2;
        seen.posAfter = sheet.m_propSpeed.m_nSliderPos;
        if (sheet.isVisible()) sheet.reject();  // never hang on a sheet act left open
    });
    sheet.DoModal();
    return seen;
}

QAbstractButton* ButtonOf(CPropSheet& sheet, QDialogButtonBox::StandardButton which) {
    // The result is null when the sheet has no such button, which the test for the missing Apply
    // button makes use of.
    return sheet.ButtonBox()->button(which);
}

}  // namespace

class SpeedSheetTest : public QObject {
    Q_OBJECT

private slots:
    // The playback state is global and outlives a test, so it is reset before each one and before
    // each data row.
    void init() { g_playback = {}; }

    void sheetHasTitleIconOneTabAndOkCancelOnly();
    void pageFollowsItsTemplate();
    void keysStepLikeATrackbar_data();
    void keysStepLikeATrackbar();
    void clickInTheChannelStepsByAPage();
    void okStoresThePositionEvenWhenUntouched();
    void cancelEscapeAndCloseBoxLeaveTheDelay_data();
    void cancelEscapeAndCloseBoxLeaveTheDelay();
    void everyOpeningStartsAtZero();
    void scrollsOfAnotherSliderAreIgnored();
};

void SpeedSheetTest::sheetHasTitleIconOneTabAndOkCancelOnly() {
    // A plain coloured icon is given to the application, and one pixel from its middle is enough
    // to recognise it on the sheet, which is given no icon here.
    QPixmap icon(32, 32);
    icon.fill(Qt::darkCyan);
    QApplication::setWindowIcon(QIcon(icon));

    CPropSheet sheet(QStringLiteral("Property"), nullptr, 0);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Property"));
    QVERIFY(sheet.isModal());
    const QImage shown = sheet.windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(shown.pixelColor(16, 16), QColor(Qt::darkCyan));

    QCOMPARE(sheet.TabControl()->count(), 1);
    QCOMPARE(sheet.TabControl()->tabText(0), QStringLiteral("Speed"));
    // The page is a member of the sheet, not a separate object, so the tab must hold the address
    // of that very member.
    QCOMPARE(sheet.TabControl()->widget(0), &sheet.m_propSpeed);
    QCOMPARE(sheet.TabControl()->currentIndex(), 0);

    const auto buttons = sheet.ButtonBox()->buttons();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(ButtonOf(sheet, QDialogButtonBox::Ok));
    QVERIFY(ButtonOf(sheet, QDialogButtonBox::Cancel));
    QVERIFY(!ButtonOf(sheet, QDialogButtonBox::Apply));
    for (QAbstractButton* b : buttons)
        QVERIFY(sheet.ButtonBox()->buttonRole(b) != QDialogButtonBox::ApplyRole);

    // Nothing is held before the sheet is shown.
    QCOMPARE(g_playback.speedPanelOpen, 0);
}

void SpeedSheetTest::pageFollowsItsTemplate() {
    CPropSheet sheet(QStringLiteral("Property"), nullptr, 0);
    CPropSpeed& page = sheet.m_propSpeed;
    const DialogBaseUnits units = page.BaseUnits();
    // The page's units must come from the dialog font, because the positions below are worked out
    // from them; another font would shift and scale the whole layout.
    QCOMPARE(units.cx, BaseUnitsOf(DialogFont()).cx);
    QVERIFY(QFontInfo(page.font()).family().contains("Gothic", Qt::CaseInsensitive));

    QLabel* text = page.findChild<QLabel*>();
    QVERIFY(text);
    QCOMPARE(text->text(), QString::fromUtf8(kSpeedText));
    QCOMPARE(text->pos(), ToRect(MapDialogRect(kSpeedTextRect, units)).topLeft());
    QVERIFY(text->wordWrap());
    // The label wraps, so the height it needs depends on its width. It may be higher than needed,
    // but not lower.
    QVERIFY(text->height() >= text->heightForWidth(text->width()));  // no line cut off

    // The slider is looked up by its object name, which is its control id written as text.
    QSlider* slider = page.findChild<QSlider*>(QStringLiteral("1000"));
    QVERIFY(slider);
    // The slider only has to lie within the template's rectangle; it need not fill it.
    QVERIFY(ToRect(MapDialogRect(kSpeedSliderRect, units)).contains(slider->geometry()));
    QVERIFY(text->geometry().bottom() < slider->geometry().top());
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->tickPosition(), QSlider::TicksAbove);
    QVERIFY(slider->focusPolicy() & Qt::TabFocus);
    QVERIFY(page.m_sliderSpeed == nullptr);  // attached when the page initialises

    // The page may be larger than the template asks for, but never smaller, or controls placed by
    // the template could be cut off.
    const PixelRect size = MapDialogRect({0, 0, kSpeedWidthDlu, kSpeedHeightDlu}, units);
    QVERIFY(page.width() >= size.w && page.height() >= size.h);

    // QCOMPARE inside returns early from act; RunSheet then closes the sheet.
    RunSheet([&](CPropSheet& s) {
        QSlider* attached = s.m_propSpeed.m_sliderSpeed;
        // The range and the steps are checked on a shown sheet, since the member pointer is set
        // only when the page initialises. It must be the same slider that the search by name
        // finds.
        QCOMPARE(attached, s.m_propSpeed.findChild<QSlider*>(QStringLiteral("1000")));
        QCOMPARE(attached->minimum(), 0);
        QCOMPARE(attached->maximum(), 100);
        QCOMPARE(attached->tickInterval(), 10);
        QCOMPARE(attached->pageStep(), 5);
        QCOMPARE(attached->singleStep(), 20);
        s.accept();
    });
}

// An arrow key moves by 20 and a page key by 5, so two pages and one line give 5 + 5 + 20 = 30,
// and a line forward and a page back give 20 - 5 = 15. Steps past an end stop there: 5 - 20 gives
// 0 and 100 + 20 gives 100. Down and Page Down increase the value, the opposite of a QSlider left
// at its defaults.
void SpeedSheetTest::keysStepLikeATrackbar_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");
    QTest::newRow("right arrow") << QList<int>{Qt::Key_Right} << 20;
    QTest::newRow("down arrow") << QList<int>{Qt::Key_Down} << 20;
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 5;
    QTest::newRow("two pages, one line")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Right} << 30;
    QTest::newRow("line forward, page back") << QList<int>{Qt::Key_Right, Qt::Key_PageUp} << 15;
    QTest::newRow("left arrow at 0") << QList<int>{Qt::Key_Left} << 0;
    QTest::newRow("up arrow after page") << QList<int>{Qt::Key_PageDown, Qt::Key_Up} << 0;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 100;
    QTest::newRow("past the end") << QList<int>{Qt::Key_End, Qt::Key_Right} << 100;
    QTest::newRow("end then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
}

void SpeedSheetTest::keysStepLikeATrackbar() {
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);
    // No row expects 77, so a delay that OK failed to store would be noticed in each of them.
    g_playback.frameDelayMs = 77;
    Seen seen = RunSheet([&](CPropSheet& s) {
        for (int key : keys) QTest::keyClick(s.m_propSpeed.m_sliderSpeed, Qt::Key(key));
        ButtonOf(s, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(seen.sliderAtStart, 0);
    QVERIFY(seen.sliderHasFocus);
    QCOMPARE(seen.speedPanelOpen, 1);
    // The same number must turn up in three places: on the slider, in the page's own copy and,
    // after OK, in the playback state.
    QCOMPARE(seen.sliderAfter, expected);
    QCOMPARE(seen.posAfter, expected);
    QCOMPARE(g_playback.frameDelayMs, expected);
    QCOMPARE(g_playback.speedPanelOpen, 0);
}

void SpeedSheetTest::clickInTheChannelStepsByAPage() {
    Seen seen = RunSheet([&](CPropSheet& s) {
        QSlider* slider = s.m_propSpeed.m_sliderSpeed;
        // The click goes to the sheet's window, so the point is mapped from the slider to the
        // sheet. It lies far from the handle, which is at 0.
        const QPoint nearRightEnd =
            slider->mapTo(&s, QPoint(slider->width() - 10, slider->height() / 2));
        QTest::mouseClick(s.windowHandle(), Qt::LeftButton, {}, nearRightEnd);
        ButtonOf(s, QDialogButtonBox::Ok)->click();
    });
    // One click moves by a single page of 5 towards the mouse; a slider that jumped to the clicked
    // point would end up near 100.
    QCOMPARE(seen.sliderAfter, 5);
    QCOMPARE(g_playback.frameDelayMs, 5);
}

void SpeedSheetTest::okStoresThePositionEvenWhenUntouched() {
    // The sheet does not take over the current delay: the slider starts at 0, so OK turns 60 into
    // 0 even if nothing was moved.
    g_playback.frameDelayMs = 60;
    g_playback.stopRequested = 1;
    Seen seen = RunSheet([](CPropSheet& s) { ButtonOf(s, QDialogButtonBox::Ok)->click(); });
    QCOMPARE(seen.speedPanelOpen, 1);
    QCOMPARE(seen.sliderAtStart, 0);
    QCOMPARE(g_playback.frameDelayMs, 0);
    QCOMPARE(g_playback.speedPanelOpen, 0);
    QCOMPARE(g_playback.stopRequested, 1);  // untouched
}

void SpeedSheetTest::cancelEscapeAndCloseBoxLeaveTheDelay_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

void SpeedSheetTest::cancelEscapeAndCloseBoxLeaveTheDelay() {
    QFETCH(int, how);
    g_playback.frameDelayMs = 33;
    Seen seen = RunSheet([&](CPropSheet& s) {
        // The slider is moved to 100 first, so that there is a change to throw away. The page's
        // copy still reads 100 afterwards, while the delay stays at 33.
        QTest::keyClick(s.m_propSpeed.m_sliderSpeed, Qt::Key_End);
        if (how == 0) ButtonOf(s, QDialogButtonBox::Cancel)->click();
        if (how == 1) QTest::keyClick(&s, Qt::Key_Escape);
        if (how == 2) s.close();
    });
    QCOMPARE(seen.speedPanelOpen, 1);
    QCOMPARE(seen.posAfter, 100);
    QCOMPARE(g_playback.frameDelayMs, 33);
    QCOMPARE(g_playback.speedPanelOpen, 0);
}

void SpeedSheetTest::everyOpeningStartsAtZero() {
    // The first sheet stores 100. The second must still start at 0, which shows that neither the
    // slider nor the page's copy is filled from the stored delay.
    RunSheet([](CPropSheet& s) {
        QTest::keyClick(s.m_propSpeed.m_sliderSpeed, Qt::Key_End);
        ButtonOf(s, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(g_playback.frameDelayMs, 100);
    Seen seen = RunSheet([](CPropSheet& s) { ButtonOf(s, QDialogButtonBox::Cancel)->click(); });
    QCOMPARE(seen.sliderAtStart, 0);
    QCOMPARE(seen.posAfter, 0);
    QCOMPARE(g_playback.frameDelayMs, 100);
}

void SpeedSheetTest::scrollsOfAnotherSliderAreIgnored() {
    CPropSpeed page;
    // The page is used without a sheet here, so the call that attaches its slider is made by hand.
    // Before it m_sliderSpeed is null.
    page.OnInitDialog();
    QSlider other;
    other.setRange(0, 100);
    other.setValue(42);
    // The other slider stands at 42, a value that would show up in m_nSliderPos if the page did
    // not check where the scroll came from. A null sender must be ignored in the same way.
    page.OnHScroll(&other);
    page.OnHScroll(nullptr);
    QCOMPARE(page.m_nSliderPos, 0);
    page.m_sliderSpeed->setValue(55);  // a drag or a key: the page reads it back at once
    QCOMPARE(page.m_nSliderPos, 55);
    // With no sheet to end the page, OnCancel is called directly, and the speedPanelOpen flag must
    // be 0 afterwards so that nothing stays held.
    page.OnCancel();
    QCOMPARE(g_playback.speedPanelOpen, 0);
}

QTEST_MAIN(SpeedSheetTest)
#include "SpeedSheetTest.moc"
