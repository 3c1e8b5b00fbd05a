// The Information panel on a plain parent window: template layout, fonts, refresh, buttons,
// dragging, opening and releasing panels.
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <new>

#include "PanelAllocationFailure.h"
#include "PanelTestUtil.h"
#include "X11Stacking.h"
#include "panels/DialogControls.h"
#include "panels/DialogFont.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationPanelOpen.h"
#include "panels/InformationTemplate.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"
#include "support/ModalGuard.h"

using namespace testing_support;

namespace {

// Gives the point in the panel's coordinates, because the clicks are sent to the panel's window
// and not to the control.
QPoint CentreIn(QWidget* panel, QWidget* control) {
    return control->mapTo(panel, control->rect().center());
}

// Goes through the panel's native window, so Qt itself has to find the control under the point,
// and a control that is covered or misplaced would miss the click. The panel must already have a
// window handle.
void Click(CEnergyDlg* panel, QWidget* control) {
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, CentreIn(panel, control));
}

// Finds the label built from a template entry by its text, its top edge and its horizontal
// position. Text alone is not enough, since the same words may stand in several places. Returns
// null when nothing matches, which the caller reports as a misplaced label.
QLabel* LabelAt(QWidget* client, const LabelSpec& spec, DialogBaseUnits units) {
    const PixelRect at = MapDialogRect(spec.rect, units);
    for (QLabel* label : client->findChildren<QLabel*>()) {
        if (label->text() != QString::fromUtf8(spec.text) || label->y() != at.y) continue;
        if (spec.align == LabelAlign::Left && label->x() == at.x) return label;
        if (spec.align == LabelAlign::Centre) {
            // A centred label keeps its centre; one sized to its text starts where it says.
            const bool sized = spec.rect.w != 0;
            // Compares doubled centres to stay in whole numbers. A label grown from x 46, width 59
            // to x 44, width 64 has 152 against 151, and the tolerance of 1 accepts that half
            // pixel. For an entry of zero width this value is not used, only the left edge counts.
            const int expected = sized ? 2 * at.x + at.w : 2 * label->x() + label->width();
            if (sized ? std::abs(2 * label->x() + label->width() - expected) <= 1
                      : label->x() == at.x)
                return label;
        }
    }
    return nullptr;
}

}  // namespace

// QtTest runs the private slots in order, with init() before and cleanup() after each test
// function or data row. A test therefore starts with a new parent window, an empty slot and zeroed
// playback globals, and may leave its panels behind for cleanup() to destroy.
class EnergyDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createMakesAHiddenNativeChildAtTheTopLeft();
    void createFailsWithoutParentOrTemplate_data();
    void createFailsWithoutParentOrTemplate();
    void fieldsButtonsAndSeparatorsSitWhereTheTemplatePutsThem();
    void labelsSitWhereTheTemplatePutsThemAndFitTheirText();
    void fontsAreTheDialogGothicAndTheValueArial();
    void fieldsAreBuiltAsTheirTemplateKinds();
    void refreshWritesTheRecordAndOverwritesTypedText();
    void stopRequestsAHoldAndNothingElse();
    void closeDestroysTheWindowButKeepsTheObject();
    void captionDragMovesThePanelWithinItsParent();
    void opensAreIndependentAndClosedPanelsAreReleased();
    void windowCreationFailureIsReported();
    void objectCreationFailureIsReported();
    void panelLiesAboveANativeSiblingOnScreen();
    void panelIsDrawnInTheDialogFont();

private:
    // Opens a panel the way the program does, through the slot that refers to the current one. A
    // non-null result does not prove the panel is open: after a failed window creation the slot
    // still refers to the unopened object.
    CEnergyDlg* OpenOnParent() {
        OpenInformationPanel(m_parent.get(), m_slot, CEnergyDlg::IDD);
        return m_slot;
    }

    // Owns the panels as Qt children, so resetting it destroys whatever a test left open.
    std::unique_ptr<QWidget> m_parent;
    // Refers to the current panel without owning it. It dangles once the parent is destroyed,
    // which is why init() clears it before the next open.
    CEnergyDlg* m_slot = nullptr;
};

// The playback state and the simulation frame are globals that the panel reads and writes, so
// values left by one test would show up in the next.
void EnergyDlgTest::init() {
    g_playback = {};
    g_simFrame = {};
    m_slot = nullptr;
    m_parent = std::make_unique<QWidget>();
    m_parent->setGeometry(0, 0, 800, 700);
    m_parent->show();
    // Clicks, stacking and screen grabs need a parent that is really on the screen, and show()
    // alone only asks for that.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
}

// The modal handlers go first, so that one which did not run cannot answer a box in a later test.
// The flush comes last to finish deletions that were put off to the event loop, before the next
// test starts.
void EnergyDlgTest::cleanup() {
    ClearModalHandlers();
    m_parent.reset();
    FlushDeferredDeletes();
}

void EnergyDlgTest::createMakesAHiddenNativeChildAtTheTopLeft() {
    // Something else in the parent has to hold the focus, otherwise the check below that showing
    // the panel does not take it would prove nothing.
    auto* input = new QLineEdit(m_parent.get());
    input->setGeometry(400, 600, 100, 30);
    input->show();
    input->setFocus();

    // Create() makes the panel a child of the parent, which then deletes it, so the test does not.
    auto* panel = new CEnergyDlg;
    QCOMPARE(panel->m_bOpen, 0);
    QVERIFY(panel->Create(CEnergyDlg::IDD, m_parent.get()));
    QCOMPARE(panel->parentWidget(), m_parent.get());
    QVERIFY(!panel->isWindow());
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->pos(), QPoint(0, 0));
    QCOMPARE(panel->m_bOpen, 1);  // set at the end of the dialog's initialisation
    // An object that already has its window refuses to create a second one.
    QVERIFY(!panel->Create(CEnergyDlg::IDD, m_parent.get()));

    panel->ShowWithoutActivating();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(panel->internalWinId() != 0);
    QVERIFY(panel->windowHandle() != nullptr);
    // raise() moves a widget to the end of its parent's child list, so the last child is the
    // topmost one.
    QCOMPARE(m_parent->children().last(), panel);  // raised above its siblings
    // focusWidget() remembers the chosen child even while the window is not active, so the result
    // does not depend on the window manager.
    QCOMPARE(m_parent->focusWidget(), input);      // the focus stayed where it was
    for (int id : InformationExchangeOrder()) QVERIFY(!panel->Field(id)->hasFocus());
}

// The first two rows pass a valid parent with an id that Create() refuses, the third passes no
// parent at all.
void EnergyDlgTest::createFailsWithoutParentOrTemplate_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<bool>("withParent");
    QTest::newRow("unknown template") << 999 << true;
    QTest::newRow("speed page template") << 102 << true;
    QTest::newRow("no parent") << 101 << false;
}

void EnergyDlgTest::createFailsWithoutParentOrTemplate() {
    QFETCH(int, templateId);
    QFETCH(bool, withParent);
    // The unique_ptr frees the panel in every row, also in the one where there is no parent to do
    // it.
    auto panel = std::make_unique<CEnergyDlg>();
    QVERIFY(!panel->Create(templateId, withParent ? m_parent.get() : nullptr));
    QCOMPARE(panel->m_bOpen, 0);
    // After a failed Create() the object must behave as one without a window: lookups give null,
    // there is nothing to destroy, and a request to show it has no effect.
    QVERIFY(panel->Field(idc::kTime) == nullptr);
    QVERIFY(panel->ClientArea() == nullptr);
    QVERIFY(!panel->DestroyWindow());
    panel->ShowWithoutActivating();
    QVERIFY(!panel->isVisible());
}

void EnergyDlgTest::fieldsButtonsAndSeparatorsSitWhereTheTemplatePutsThem() {
    CEnergyDlg* panel = OpenOnParent();
    QVERIFY(panel);
    const DialogBaseUnits units = panel->BaseUnits();
    QCOMPARE(units.cx, BaseUnitsOf(DialogFont()).cx);
    QCOMPARE(units.cy, BaseUnitsOf(DialogFont()).cy);
    // A 9-point proportional Gothic at 96 dpi: about 1.5 pixels a unit each way.
    QVERIFY2(units.cx >= 5 && units.cx <= 8, qPrintable(QString::number(units.cx)));
    QVERIFY2(units.cy >= 10 && units.cy <= 16, qPrintable(QString::number(units.cy)));

    QWidget* client = panel->ClientArea();
    QVERIFY(client);
    // With base units of 6 by 12 this is 254 by 506 pixels. The client area has exactly the
    // template's size, and the caption strip comes on top of it.
    QCOMPARE(client->size(), ToRect(MapDialogRect({0, 0, 169, 337}, units)).size());
    QVERIFY(panel->rect().contains(client->geometry()));
    QVERIFY(client->y() > 10);  // the caption strip lies above the client area

    for (const FieldSpec& spec : InformationFields()) {
        QLineEdit* field = panel->Field(spec.id);
        QVERIFY2(field, qPrintable(QString::number(spec.id)));
        QCOMPARE(field->parentWidget(), client);
        // Fields are children of the client area, so the converted template rectangle can be
        // compared directly, without adding the caption's height.
        QCOMPARE(field->geometry(), ToRect(MapDialogRect(spec.rect, units)));
        QVERIFY(field->isVisible());
        // Opening a panel writes no values, the fields stay empty until the first refresh.
        QVERIFY(field->text().isEmpty());
        QVERIFY(!field->isReadOnly());
        QVERIFY(field->hasFrame());
        QVERIFY(field->focusPolicy() & Qt::TabFocus);
    }
    // Field() answers for edit fields only, the id of a button gives null.
    QVERIFY(panel->Field(idc::kStopButton) == nullptr);

    for (const ButtonSpec& spec : InformationButtons()) {
        QPushButton* button = panel->Button(spec.id);
        QVERIFY(button);
        QCOMPARE(button->text(), QString::fromUtf8(spec.text));
        QCOMPARE(button->geometry(), ToRect(MapDialogRect(spec.rect, units)));
    }

    const QImage image = panel->grab().toImage();
    for (const DlgRect& separator : InformationSeparators()) {
        const QRect at = ToRect(MapDialogRect(separator, units));
        QCOMPARE(at.width(), client->width());
        // childAt() returns the topmost child at that point, so this also shows that no other
        // control covers the separator's middle.
        QWidget* frame = client->childAt(at.center());
        QVERIFY(frame);
        QCOMPARE(frame->geometry(), at);
        // The image was taken of the whole panel, so positions in the client area must be shifted
        // by the client's own offset before they are looked up in it.
        const QRect onPanel = at.translated(client->pos());
        QCOMPARE(InkPixels(image, onPanel), onPanel.width() * onPanel.height());
        // Nothing black right above and below it.
        QVERIFY(InkPixels(image, onPanel.translated(0, -3)) < onPanel.width() / 10);
    }
}

void EnergyDlgTest::labelsSitWhereTheTemplatePutsThemAndFitTheirText() {
    CEnergyDlg* panel = OpenOnParent();
    const DialogBaseUnits units = panel->BaseUnits();
    QWidget* client = panel->ClientArea();
    // Catches a label that was added or left out, which the lookup of each template entry might
    // not show.
    QCOMPARE(client->findChildren<QLabel*>().size(), qsizetype(InformationLabels().size()));
    for (const LabelSpec& spec : InformationLabels()) {
        const QString where =
            QStringLiteral("%1 at %2,%3").arg(spec.text).arg(spec.rect.x).arg(spec.rect.y);
        QLabel* label = LabelAt(client, spec, units);
        QVERIFY2(label, qPrintable(where));
        const QFontMetrics metrics(label->font());
        const QRect at = ToRect(MapDialogRect(spec.rect, units));
        // An entry of zero width takes its size from the text and stays on one line. The others
        // have a given width, wrap inside it and may have been enlarged, hence the lower bounds
        // below.
        if (spec.rect.w == 0) {
            QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(where));
            QVERIFY(!label->wordWrap());
        } else {
            QVERIFY(label->wordWrap());
            QVERIFY2(label->width() >= at.width(), qPrintable(where));
            // Both directions matter: the wrapped lines must fit the height, and since wrapping
            // breaks only between words, a word wider than the label would be cut off.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(where));
            for (const QString& word : label->text().split(' '))
                QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(where));
        }
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        QCOMPARE(horizontal, spec.align == LabelAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
        QVERIFY(label->alignment() & Qt::AlignTop);
    }
}

void EnergyDlgTest::fontsAreTheDialogGothicAndTheValueArial() {
    CEnergyDlg* panel = OpenOnParent();
    // QFontInfo describes the font that was really found, while QFont would repeat the requested
    // name even after a substitution. The family may be reported under its Japanese name, so both
    // spellings are accepted.
    const QFontInfo dialog(panel->ClientArea()->findChildren<QLabel*>().first()->font());
    QVERIFY2(dialog.family().contains("Gothic", Qt::CaseInsensitive) ||
                 dialog.family().contains(QStringLiteral("ゴシック")),
             qPrintable(dialog.family()));
    QCOMPARE(QFontInfo(panel->Button(idc::kStopButton)->font()).family(), dialog.family());
    QCOMPARE(QFontInfo(panel->font()).pointSize(), 9);

    const QFontInfo value(panel->m_font);
    // Liberation Sans has the same metrics as Arial and commonly stands in for it on Linux.
    QVERIFY2(value.family() == "Arial" || value.family() == "Liberation Sans",
             qPrintable(value.family()));
    const QFontMetrics cell(panel->m_font);
    // A range and not one number, because the two accepted families and the font rendering may
    // round the height differently.
    QVERIFY2(cell.height() <= 20 && cell.height() >= 18,
             qPrintable(QString::number(cell.height())));
    QVERIFY(!panel->m_font.italic() && !panel->m_font.underline() && !panel->m_font.strikeOut());
    QCOMPARE(panel->m_font.weight(), QFont::Normal);
    for (int id : InformationFontOrder()) QCOMPARE(panel->Field(id)->font(), panel->m_font);
}

void EnergyDlgTest::fieldsAreBuiltAsTheirTemplateKinds() {
    CEnergyDlg* panel = OpenOnParent();
    // Nineteen digits are more than a sunken field can show, and the changing digits make a lost
    // or reordered character visible.
    const QString typed = QStringLiteral("1234567890123456789");
    for (const FieldSpec& spec : InformationFields()) {
        const QString id = QString::number(spec.id);
        QLineEdit* field = panel->Field(spec.id);
        QVERIFY2(!field->isReadOnly(), qPrintable(id));
        const bool sunken = spec.kind == FieldKind::SunkenEdit;

        // The edge: square, one plain line round a bordered field; a client edge of two lines,
        // dark above and left, light below and right, round a sunken one.
        const QImage edge = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette& colours = field->palette();
        // Pixels of the field, however many pixels of the display each one covers.
        const qreal scale = edge.devicePixelRatio();
        // Takes positions in widget coordinates. On a display with a scale of 2, the point (5, 3)
        // is read from image pixel (10, 6).
        const auto colourAt = [&](int x, int y) {
            return edge.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        // Expected colours come from the field's own palette, so the test holds under any colour
        // scheme.
        const auto role = [&](QPalette::ColorRole r) { return colours.color(r).rgb(); };
        const int w = field->width(), h = field->height();
        if (sunken) {
            // The samples lie at the middle of each side, away from the corners where the dark and
            // the light lines meet. Index 0 is the outer line and 1 the inner one, and on the far
            // sides w - 1 is outer and w - 2 inner.
            QCOMPARE(colourAt(0, h / 2), role(QPalette::Dark));
            QCOMPARE(colourAt(w / 2, 0), role(QPalette::Dark));
            QCOMPARE(colourAt(1, h / 2), role(QPalette::Shadow));
            QCOMPARE(colourAt(w / 2, 1), role(QPalette::Shadow));
            QCOMPARE(colourAt(w - 1, h / 2), role(QPalette::Light));
            QCOMPARE(colourAt(w / 2, h - 1), role(QPalette::Light));
            QCOMPARE(colourAt(w - 2, h / 2), role(QPalette::Midlight));
            QCOMPARE(colourAt(w / 2, h - 2), role(QPalette::Midlight));
        } else {
            // The four corners are included because a frame with rounded corners would pass at the
            // middles of the sides and fail here.
            for (const QPoint p :
                 {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                  QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
                QVERIFY2(colourAt(p.x(), p.y()) == role(QPalette::Mid),
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(id).arg(p.x()).arg(p.y())));
            // The background starts right at the second pixel, so the line is exactly one pixel
            // wide.
            QCOMPARE(colourAt(1, h / 2), role(QPalette::Base));
        }
        QCOMPARE(colourAt(w / 2, h / 2), role(QPalette::Base));

        // Typing a text longer than the field: a field that scrolls takes all of it, a sunken
        // one only as much as it can show from its first character on.
        QTest::keyClicks(field, typed);
        const QString kept = field->text();
        if (sunken) {
            // The kept text must be a true beginning of what was typed: some of it, in order, and
            // not all of it.
            QVERIFY2(!kept.isEmpty() && typed.startsWith(kept) && kept.size() < typed.size(),
                     qPrintable(id + ": " + kept));
            QVERIFY(field->fontMetrics().horizontalAdvance(kept) < field->width());
        } else {
            QCOMPARE(kept, typed);
        }
    }
}

void EnergyDlgTest::refreshWritesTheRecordAndOverwritesTypedText() {
    CEnergyDlg* panel = OpenOnParent();
    // Typed text in each field lets the test tell three results apart afterwards: overwritten with
    // a value, cleared, and left alone.
    for (int id : InformationExchangeOrder()) QTest::keyClicks(panel->Field(id), "77");
    QCOMPARE(panel->Field(idc::kLeftDesiredAngle1)->text(), QStringLiteral("77"));

    // Each index gets its own value, so the text in a field tells which entry it came from:
    // value[5] is -6 and must appear as "-6.0", value[18] is -19 and must appear as "-19.0".
    for (int i = 0; i < kSimFrameValueCount; ++i) g_simFrame.value[i] = -1.0f - i;
    g_simFrame.value[0] = 2.0f;
    g_simFrame.value[3] = -0.25f;
    // Shows the rounding to one decimal, 7.26 to "7.3". The time is written with three decimals
    // and the object orientation with two.
    g_simFrame.value[4] = 7.26f;
    panel->RefreshFields();

    const struct {
        int id;
        const char* text;
    } expected[] = {
        {idc::kTime, "2.000"},
        {idc::kObjectOrientation, "-0.25"},
        {idc::kLeftFingerAngle1, "7.3"},
        {idc::kLeftFingerAngle2, "-6.0"},
        {idc::kLeftFingerAngle3, "-7.0"},
        {idc::kRightFingerAngle1, "-8.0"},
        {idc::kRightFingerAngle2, "-9.0"},
        {idc::kXobj, "-2.0"},
        {idc::kYobj, "-3.0"},
        {idc::kLeftDesiredAngle2, "-19.0"},
        {idc::kDesiredXobj, "Non"},
        {idc::kDesiredYobj, "Non"},
        {idc::kLeftDesiredAngle1, ""},
        {idc::kLeftDesiredAngle3, ""},
        {idc::kRightDesiredAngle1, ""},
        {idc::kRightDesiredAngle2, ""},
        {idc::kObjectDesiredOrientation, ""},
        {idc::kBiasedTorqueLeft, ""},
        {idc::kBiasedTorqueRight, ""},
        // never written: what the user typed stays
        {idc::kElasticEnergyLeft, "77"},
        {idc::kElasticEnergyRight, "77"},
        {idc::kTotalElasticEnergy, "77"},
    };
    // Guards the table itself: a row dropped by mistake would otherwise leave a field untested
    // without any failure.
    QCOMPARE(std::size(expected), std::size_t{22});
    for (const auto& e : expected) {
        QCOMPARE(panel->Field(e.id)->text(), QString::fromUtf8(e.text));
    }
    QCOMPARE(panel->m_bOpen, 1);

    // A second refresh of the same record changes nothing.
    panel->RefreshFields();
    QCOMPARE(panel->Field(idc::kTime)->text(), QStringLiteral("2.000"));
    QCOMPARE(panel->Field(idc::kElasticEnergyLeft)->text(), QStringLiteral("77"));
}

void EnergyDlgTest::stopRequestsAHoldAndNothingElse() {
    CEnergyDlg* panel = OpenOnParent();
    // The delay starts at 40 so that a click which reset the playback state would be noticed.
    g_playback = {40, 0, 0};
    g_simFrame.value[0] = 1.5f;
    panel->RefreshFields();
    Click(panel, panel->Button(idc::kStopButton));
    QCOMPARE(g_playback.stopRequested, 1);
    QCOMPARE(g_playback.frameDelayMs, 40);
    QCOMPARE(g_playback.speedPanelOpen, 0);
    QCOMPARE(panel->m_bOpen, 1);
    QVERIFY(panel->isVisible());
    // The stop request leaves the displayed values as the last refresh wrote them.
    QCOMPARE(panel->Field(idc::kTime)->text(), QStringLiteral("1.500"));
    // Pressing it again keeps the request; only Start and Restart clear it.
    Click(panel, panel->Button(idc::kStopButton));
    QCOMPARE(g_playback.stopRequested, 1);
}

void EnergyDlgTest::closeDestroysTheWindowButKeepsTheObject() {
    // QPointer turns null when its object is deleted, which lets the test look for the deletion
    // without touching freed memory.
    QPointer<CEnergyDlg> panel = OpenOnParent();
    QPointer<QPushButton> close = panel->Button(idc::kCloseButton);
    Click(panel, close);
    QCOMPARE(panel->m_bOpen, 0);
    QVERIFY(!panel->isVisible());
    // The lookup gives null as soon as the window is closed, before the deferred deletions run, so
    // a refresh in between finds no controls to write into.
    QVERIFY(panel->Field(idc::kTime) == nullptr);
    FlushDeferredDeletes();
    QVERIFY(close.isNull());   // the window's controls are gone ...
    QVERIFY(!panel.isNull());  // ... but the view may still look at the object it points to
    QVERIFY(panel->ClientArea() == nullptr);
    QCOMPARE(panel->m_bOpen, 0);
    // Must be harmless, because the slot can still refer to a closed panel when the next frame
    // arrives.
    panel->RefreshFields();  // nothing to write into
    QVERIFY(!panel->DestroyWindow());
    panel->ShowWithoutActivating();
    QVERIFY(!panel->isVisible());  // a closed panel is never shown again
}

void EnergyDlgTest::captionDragMovesThePanelWithinItsParent() {
    CEnergyDlg* panel = OpenOnParent();
    QWindow* window = panel->windowHandle();
    // The distance from the panel's corner to the cursor, which the drag has to keep: with the
    // cursor at (130, 86) in the parent, the panel goes to (130 - 30, 86 - 6) = (100, 80).
    const QPoint grab(30, 6);  // on the caption strip
    QVERIFY(panel->ClientArea()->y() > grab.y());

    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    // Window-local positions: where the cursor is, relative to where the panel is now.
    auto moveTo = [&](QPoint inParent) { QTest::mouseMove(window, inParent - panel->pos()); };
    moveTo(QPoint(130, 86));
    QTRY_COMPARE(panel->pos(), QPoint(100, 80));
    moveTo(QPoint(300, 200));
    QTRY_COMPARE(panel->pos(), QPoint(270, 194));
    // Out of the parent the cursor stays at its edge.
    moveTo(QPoint(-200, -100));
    // The cursor is held at (0, 0), so the panel's corner lies at minus the grab point, partly
    // outside the parent.
    QTRY_COMPARE(panel->pos(), QPoint(-30, -6));
    // The target lies far outside the panel's window, and QtTest warns about that. The call must
    // come before the move, since it announces a message that is expected next.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
    moveTo(QPoint(5000, 5000));
    // The cursor is held at the last pixel: in a parent of 800 by 700 that is (799, 699), which
    // puts the panel at (769, 693).
    QTRY_COMPARE(panel->pos(), QPoint(m_parent->width() - 1 - 30, m_parent->height() - 1 - 6));
    moveTo(QPoint(230, 106));
    // Back inside, the panel follows with the original grab distance, so being held at the edge
    // has not shifted it.
    QTRY_COMPARE(panel->pos(), QPoint(200, 100));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab);

    // After the release, and from the client area, the mouse moves nothing.
    QTest::mouseMove(window, grab + QPoint(50, 50));
    const QPoint onClient = panel->ClientArea()->mapTo(panel, QPoint(2, 150));
    QTest::mousePress(window, Qt::LeftButton, {}, onClient);
    QTest::mouseMove(window, onClient + QPoint(60, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onClient + QPoint(60, 40));
    // Lets pending mouse events arrive first, otherwise an unwanted move could come after the
    // comparison and go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(panel->pos(), QPoint(200, 100));
    QCOMPARE(panel->m_bOpen, 1);
}

void EnergyDlgTest::opensAreIndependentAndClosedPanelsAreReleased() {
    QPointer<CEnergyDlg> first = OpenOnParent();
    QVERIFY(first && first->isVisible() && first->m_bOpen);
    QPointer<CEnergyDlg> second = OpenOnParent();
    QVERIFY(second && second != first);
    // The slot follows the newest panel. The earlier one stays open as a child of the parent, but
    // refreshes made through the slot no longer reach it.
    QCOMPARE(m_slot, second.data());
    QVERIFY(first->isVisible());  // the earlier panel stays, on top of each other
    QCOMPARE(first->m_bOpen, 1);
    QCOMPARE(second->pos(), first->pos());
    QCOMPARE(m_parent->children().last(), second.data());

    g_simFrame.value[0] = 3.0f;
    m_slot->RefreshFields();  // what a frame does: only the panel the slot points to
    QCOMPARE(second->Field(idc::kTime)->text(), QStringLiteral("3.000"));
    QCOMPARE(first->Field(idc::kTime)->text(), QString());

    // The first panel's buttons still work, and closing it affects only itself.
    Click(first, first->Button(idc::kStopButton));
    QCOMPARE(g_playback.stopRequested, 1);
    Click(first, first->Button(idc::kCloseButton));
    FlushDeferredDeletes();
    // A panel which the slot no longer refers to is deleted when it closes. The current one,
    // below, outlives its closing because the slot still refers to it.
    QVERIFY(first.isNull());  // nothing can use it again
    QVERIFY(second->isVisible());
    QCOMPARE(second->m_bOpen, 1);

    // The current panel, closed, stays until it is replaced.
    Click(second, second->Button(idc::kCloseButton));
    FlushDeferredDeletes();
    QVERIFY(!second.isNull());
    QCOMPARE(second->m_bOpen, 0);
    QPointer<CEnergyDlg> third = OpenOnParent();
    FlushDeferredDeletes();
    // Opening the next panel releases the closed one that the slot referred to until then.
    QVERIFY(second.isNull());
    QVERIFY(third->isVisible());
    QCOMPARE(m_parent->findChildren<CEnergyDlg*>().size(), 1);
}

void EnergyDlgTest::windowCreationFailureIsReported() {
    QPointer<CEnergyDlg> earlier = OpenOnParent();
    QString text;
    QString title;
    int buttons = 0;
    CEnergyDlg* slotDuringBox = nullptr;
    // The start value of -1 differs from both states of the flag, so a 0 afterwards proves that
    // the handler ran and saw an unopened panel.
    int openDuringBox = -1;
    // The handler has to be set before the open, because the message box blocks inside that call
    // until its button is clicked. It also records what the slot holds while the box is up.
    OnNextModalOf<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        buttons = box->buttons().size();
        slotDuringBox = m_slot;
        openDuringBox = m_slot ? m_slot->m_bOpen : -1;
        box->button(QMessageBox::Ok)->click();
    });
    OpenInformationPanel(m_parent.get(), m_slot, 999);
    QCOMPARE(text, QStringLiteral("Error creating Dialog"));
    QCOMPARE(title, QApplication::applicationDisplayName());
    QCOMPARE(buttons, 1);
    QVERIFY(slotDuringBox != nullptr);
    // The slot is already switched to the new object when the box appears, not only after the box
    // is closed.
    QVERIFY(slotDuringBox != earlier.data());
    QCOMPARE(openDuringBox, 0);
    QCOMPARE(m_slot, slotDuringBox);  // referenced but never marked open
    QCOMPARE(m_slot->m_bOpen, 0);
    QVERIFY(!m_slot->isVisible());
    // A failed open leaves the earlier panel working, although the slot has moved away from it.
    QVERIFY(earlier && earlier->isVisible() && earlier->m_bOpen);

    // Replacing the unopened panel releases it.
    QPointer<CEnergyDlg> unopened = m_slot;
    OpenOnParent();
    FlushDeferredDeletes();
    QVERIFY(unopened.isNull());
    QVERIFY(m_slot->isVisible());
}

void EnergyDlgTest::objectCreationFailureIsReported() {
    QPointer<CEnergyDlg> earlier = OpenOnParent();
    Click(earlier, earlier->Button(idc::kCloseButton));
    QString text;
    // Starts as a non-null pointer, so that null afterwards can only come from the handler.
    CEnergyDlg* slotDuringBox = earlier;
    OnNextModalOf<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        slotDuringBox = m_slot;
        box->button(QMessageBox::Ok)->click();
    });
    // Makes the next allocation of a panel fail. The flag is cleared when it takes effect, so the
    // check after the open shows that the failure really happened and that later opens are not
    // affected.
    g_failNextPanelAllocation = true;
    OpenInformationPanel(m_parent.get(), m_slot, CEnergyDlg::IDD);
    QVERIFY(!g_failNextPanelAllocation);
    QCOMPARE(text, QStringLiteral("Error Creating Dialog Object"));
    QVERIFY(slotDuringBox == nullptr);
    // With no object to refer to, the slot is null during the box and after it, unlike after a
    // failed window creation.
    QVERIFY(m_slot == nullptr);
    FlushDeferredDeletes();
    QVERIFY(earlier.isNull());  // the closed panel it replaced is released
    QVERIFY(m_parent->findChildren<CEnergyDlg*>().isEmpty());

    // The next attempt works again.
    QVERIFY(OpenOnParent() != nullptr);
    QCOMPARE(m_slot->m_bOpen, 1);
}

void EnergyDlgTest::panelLiesAboveANativeSiblingOnScreen() {
    // The panel's window is made before a native sibling filling the parent, as the view's GL
    // window does, comes up; showing the panel still puts it on top.
    auto* panel = new CEnergyDlg;
    QVERIFY(panel->Create(CEnergyDlg::IDD, m_parent.get()));
    // The native window must exist before the sibling does, since a window made later would lie on
    // top anyway and the test would show nothing.
    QVERIFY(panel->internalWinId() != 0);
    auto* surface = new QWindow;
    // The container takes ownership of the window, and the parent owns the container, so cleanup()
    // removes both.
    QWidget* container = QWidget::createWindowContainer(surface, m_parent.get());
    container->setGeometry(m_parent->rect());
    container->show();
    QVERIFY(QTest::qWaitForWindowExposed(surface));
    {
        // Prints the order before the panel is shown, to help when the test fails. Nothing is
        // checked here.
        auto st = X11ChildrenBottomFirst(m_parent->winId());
        for (auto w : st)
            qWarning() << "before" << w << (w == panel->winId()) << (w == container->winId());
    }
    panel->ShowWithoutActivating();
    QVERIFY(QTest::qWaitForWindowExposed(panel->windowHandle()));

    // Stacking order of the parent's X children, bottom first.
    const std::vector<unsigned long> stack = X11ChildrenBottomFirst(m_parent->winId());
    // An index of -1 means the window was not found. As the container's index is checked to be at
    // least 0, a missing panel also fails the comparison after it.
    int panelIndex = -1, containerIndex = -1;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] == panel->winId()) panelIndex = int(i);
        if (stack[i] == container->winId()) containerIndex = int(i);
    }
    QVERIFY(containerIndex >= 0);
    QVERIFY(panelIndex > containerIndex);

    // On screen: the caption strip's colour at the panel's top left.
    const QColor caption = panel->palette().color(QPalette::Active, QPalette::Highlight);
    // Lies near the right end of the caption strip, 8 pixels in and 4 down, away from the caption
    // text on the left.
    const QPoint probe = panel->mapToGlobal(QPoint(panel->width() - 8, 4));
    // Grabs from the screen and not from the widget, so a window covering the panel would be seen.
    // Painting reaches the screen with a delay, hence the repeated tries for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        QColor(panel->screen()->grabWindow(0, probe.x(), probe.y(), 1, 1).toImage().pixel(0, 0)) ==
            caption,
        5000);
}

void EnergyDlgTest::panelIsDrawnInTheDialogFont() {
    CEnergyDlg* panel = OpenOnParent();
    g_simFrame.value[0] = 12.5f;
    panel->RefreshFields();
    // Brought to the same format as the images drawn below, so that pixels can be compared
    // directly.
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QWidget* client = panel->ClientArea();
    const QColor background = client->palette().color(QPalette::Window);

    // Each label against the same text drawn in the dialog font and, to show the comparison
    // tells fonts apart, in another sans serif.
    QFont other(QStringLiteral("DejaVu Sans"));
    // The same size as the dialog font, so the difference comes from the typeface.
    other.setPointSize(9);
    int totalDiff = 0, totalOtherDiff = 0;
    QStringList failures;
    QImage marked = image;
    QPainter mark(&marked);
    mark.setPen(Qt::magenta);
    for (QLabel* label : client->findChildren<QLabel*>()) {
        const QRect onPanel = label->geometry().translated(client->pos());
        const QImage actual = image.copy(onPanel);
        int flags = int(label->alignment());
        // The label's alignment does not contain its word wrap. Without this flag the expected
        // text would be drawn on one line and differ from each wrapped label.
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        // Repeats the label's drawing with its size, background, colour and flags, leaving the
        // font as the one thing that varies.
        auto render = [&](const QFont& font) {
            QImage expected(onPanel.size(), QImage::Format_RGB32);
            expected.fill(background);
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(label->palette().color(QPalette::WindowText));
            painter.drawText(expected.rect(), flags, label->text());
            return expected;
        };
        // The limits below depend on the label: a text of 5 characters needs at least 15 ink
        // pixels, and with 200 of them at most 20 pixels may differ.
        const int ink = InkPixels(actual, actual.rect());
        const int diff = DifferingPixels(actual, render(label->font()));
        totalDiff += diff;
        totalOtherDiff += DifferingPixels(actual, render(other));
        // Outlines go onto the copy only, as the original image is still compared for the labels
        // that follow.
        mark.drawRect(onPanel.adjusted(0, 0, -1, -1));
        // Readable: glyphs inside the rectangle, matching the dialog font's rendering.
        if (ink < 3 * label->text().size() || diff > ink / 10)
            failures << QStringLiteral("%1 ink %2 diff %3").arg(label->text()).arg(ink).arg(diff);
    }
    mark.end();
    // The pictures are saved before the checks, because a failing QVERIFY2 leaves the function at
    // once.
    if (!failures.isEmpty() || totalOtherDiff < 5 * std::max(1, totalDiff)) {
        qWarning() << "saved" << SaveArtefact(image, QStringLiteral("actual"))
                   << SaveArtefact(marked, QStringLiteral("labels-marked"));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    // The other font must differ at least five times as much as the dialog font. The lower bound
    // of 1 keeps the check meaningful for a perfect match: with no differing pixels, the other
    // font still needs 5.
    QVERIFY2(totalOtherDiff >= 5 * std::max(1, totalDiff),
             qPrintable(QStringLiteral("%1 vs %2").arg(totalDiff).arg(totalOtherDiff)));

    // The caption and the field text are there too.
    const QRect caption(1, 1, panel->width() - 2, client->y() - 4);
    int captionText = 0;
    const QRgb strip = panel->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // Counts pixels in the leftmost 110 columns that are not the strip's colour, which is where
    // the caption text stands.
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x < caption.left() + 110; ++x)
            if (image.pixel(x, y) != strip) ++captionText;
    QVERIFY2(captionText > 100, qPrintable(QString::number(captionText)));
    QLineEdit* time = panel->Field(idc::kTime);
    // Shrinking the rectangle by 3 pixels on each side leaves out the field's edge, so the count
    // comes from the digits.
    QVERIFY(InkPixels(image, time->geometry().adjusted(3, 3, -3, -3).translated(client->pos())) >
            40);
}

// Provides main() with a QApplication and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(EnergyDlgTest)
#include "EnergyDlgTest.moc"
