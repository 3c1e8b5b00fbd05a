// Under a locale that writes numbers "2,5" the viewer still reads records and writes the panel's
// values with ".". Registered several times, each with a comma-decimal locale in a different
// variable of the environment.
#include <langinfo.h>
#include <locale.h>

#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <cstring>
#include <iterator>

#include "app/MainFrame.h"
#include "panels/EnergyDlg.h"
#include "panels/InformationTemplate.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "support/GuiTestSupport.h"
#include "view/PinzetView.h"

using namespace testing_support;

namespace {

// One record as a simulation writes it, and the values the C rules read from it.
const QByteArray kRecord =
    "2.5 0.0375 -2.75e-1 12.25 7.26 10.5 10 10 5.75 10 10 "
    "0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.05 0.1 0.01\n";
constexpr float kValues[kSimFrameValueCount] = {
    2.5f,  0.0375f, -0.275f, 12.25f, 7.26f, 10.5f, 10.0f, 10.0f, 5.75f, 10.0f, 10.0f,
    0.02f, 0.02f,   0.02f,   0.02f,  0.02f, 0.02f, 0.02f, 0.05f, 0.1f,  0.01f};

// The decimal separator the environment asks for, as the C library would take it up.
QByteArray EnvironmentDecimalPoint() {
    locale_t wanted = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (wanted == static_cast<locale_t>(0)) return {};
    const QByteArray point = nl_langinfo_l(RADIXCHAR, wanted);
    freelocale(wanted);
    return point;
}

QString FieldText(CPinzetView* view, int id) {
    QLineEdit* field = view->m_pInfoDlg ? view->m_pInfoDlg->Field(id) : nullptr;
    return field ? field->text() : QStringLiteral("<no field %1>").arg(id);
}

}  // namespace

class CommaDecimalLocaleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(EnvironmentDecimalPoint() == ",",
                 "the environment names no comma-decimal locale that the C library knows "
                 "(scripts/setup.sh generates de_DE.UTF-8 and fr_FR.UTF-8)");
    }

    void cleanup() { CloseMainWindow(); }

    void recordIsReadAndShownWithPoints() {
        WriteSimFile(kRecord);
        CMainFrame* frame = StartMainWindow();
        QVERIFY(frame);
        CPinzetView* view = View();
        for (int i = 0; i < kSimFrameValueCount; ++i)
            QVERIFY2(g_simFrame.value[i] == kValues[i],
                     qPrintable(QStringLiteral("value %1 reads as %2, expected %3")
                                    .arg(i)
                                    .arg(double(g_simFrame.value[i]))
                                    .arg(double(kValues[i]))));

        // The frame after the first fills the panel; a hold keeps the record.
        view->m_bHoldFrame = 1;
        view->RedrawNow();
        QCOMPARE(FieldText(view, idc::kTime), QStringLiteral("2.500"));
        QCOMPARE(FieldText(view, idc::kObjectOrientation), QStringLiteral("12.25"));
        QCOMPARE(FieldText(view, idc::kLeftFingerAngle1), QStringLiteral("7.3"));
        QCOMPARE(FieldText(view, idc::kLeftDesiredAngle2), QStringLiteral("0.1"));
        QCOMPARE(FieldText(view, idc::kYobj), QStringLiteral("-0.3"));

        // What the file drew is the picture of the record the C rules read.
        view->m_pInfoDlg->hide();
        view->m_bHoldFrame = 1;
        view->RedrawNow();
        const QImage read = GrabWindow(view->Surface());
        std::copy(std::begin(kValues), std::end(kValues), g_simFrame.value);
        view->m_bHoldFrame = 1;
        view->RedrawNow();
        QCOMPARE(read, GrabWindow(view->Surface()));

        // Menus, panels and dialogs leave the numeric rules alone.
        frame->RouteCommand(cmd::kInformationDialog);
        frame->UpdateCommandStates();
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    }
};

TACTILO_GUI_TEST_MAIN(CommaDecimalLocaleTest)
#include "CommaDecimalLocaleTest.moc"
