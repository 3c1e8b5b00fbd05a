// Where typing goes: the view has the keyboard from start-up and after a click on it; a field of
// the Information panel only after a click into that field.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTemplate.h"
#include "platform/GLSurfaceWindow.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;
using namespace app_test;

class KeyboardFocusTest : public QObject {
    Q_OBJECT
    CMainFrame* frame = nullptr;
    CPinzetView* view = nullptr;

    // Types into the main window, as the keyboard does: to whatever has the focus there.
    void Type(const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QTest::keyClicks(target, text);
    }
    QString FieldText(int id) { return view->m_pInfoDlg->Field(id)->text(); }

private slots:
    void init() {
        frame = StartMainWindow();
        QVERIFY(frame);
        view = View();
        QVERIFY(view->m_pInfoDlg && view->m_pInfoDlg->m_bOpen);
        Activate(frame);
    }
    void cleanup() { CloseMainWindow(); }

    void theViewHasTheKeyboardWhenTheWindowIsActivated() {
        QTRY_COMPARE(QApplication::activeWindow(), frame);
        QCOMPARE(QApplication::focusWidget(), view);
        Type(QStringLiteral("12"));
        for (int id : {idc::kElasticEnergyLeft, idc::kElasticEnergyRight, idc::kTotalElasticEnergy})
            QCOMPARE(FieldText(id), QString());
    }

    void aClickIntoAFieldGivesItTheKeyboardAndAClickOnTheViewTakesItBack() {
        QLineEdit* field = view->m_pInfoDlg->Field(idc::kElasticEnergyRight);
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
        Type(QStringLiteral("3.5"));
        QCOMPARE(FieldText(idc::kElasticEnergyRight), QStringLiteral("3.5"));

        const QPoint free(view->Surface()->width() - 20, view->Surface()->height() / 2);
        QTest::mouseClick(view->Surface(), Qt::LeftButton, {}, free);
        QCOMPARE(QApplication::focusWidget(), view);
        Type(QStringLiteral("7"));
        QCOMPARE(FieldText(idc::kElasticEnergyRight), QStringLiteral("3.5"));

        // Another window and back: the view keeps the keyboard.
        QApplication::setActiveWindow(nullptr);
        Activate(frame);
        QTRY_COMPARE(QApplication::focusWidget(), view);
    }

    void aNewPanelDoesNotTakeTheKeyboard() {
        CEnergyDlg* first = view->m_pInfoDlg;
        frame->RouteCommand(cmd::kInformationDialog);
        QVERIFY(view->m_pInfoDlg != first);
        QVERIFY(RunUntil([&] { return view->m_pInfoDlg->isVisible(); }));
        QCOMPARE(QApplication::focusWidget(), view);
    }
};

TACTILO_GUI_TEST_MAIN(KeyboardFocusTest)
#include "KeyboardFocusTest.moc"
