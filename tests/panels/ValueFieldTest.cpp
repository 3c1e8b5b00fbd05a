// A value field on its own: the texts it draws itself look exactly as its editor draws them, and
// the editor takes the text the field shows as soon as the field is edited.
#include <QPainter>
#include <QTest>
#include <memory>

#include "PanelTestUtil.h"
#include "panels/DialogFont.h"
#include "panels/GlyphTiles.h"
#include "panels/ValueField.h"
#include "support/GuiTestSupport.h"
#include "support/ImageArtefacts.h"

namespace {

QImage Picture(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class ValueFieldTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<FieldLettering> lettering;

    ValueField* MakeField(FieldKind kind, QSize size, bool ownLettering) {
        auto* field = new ValueField(kind, parent.get());
        field->setFont(ValueFont(20));  // the panel's value font
        if (ownLettering) field->SetLettering(lettering.get());
        field->resize(size);
        field->show();
        return field;
    }

private slots:
    void init() {
        parent = std::make_unique<QWidget>();
        parent->resize(400, 200);
        parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
        lettering = std::make_unique<FieldLettering>(ValueFont(20));
    }
    void cleanup() { parent.reset(); }

    void ownDrawingLooksAsTheEditorDrawsTheSameTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bordered, narrow") << int(FieldKind::Edit) << QSize(47, 27);
        QTest::newRow("rich edit, wide") << int(FieldKind::RichEdit) << QSize(60, 26);
        QTest::newRow("sunken") << int(FieldKind::SunkenEdit) << QSize(37, 26);
    }
    void ownDrawingLooksAsTheEditorDrawsTheSameTexts() {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        ValueField* own = MakeField(FieldKind(kind), size, true);
        ValueField* editor = MakeField(FieldKind(kind), size, false);
        // Texts that fit, that scroll, that grow and shrink while scrolled, kerned pairs, the
        // empty text and what printf writes for the special values.
        const char* texts[] = {"66.0",
                               "1000000.0",
                               "100000.0",
                               "100001.0",
                               "100003.0",
                               "-0.25",
                               "3399999952144364249077324137993642967.0",
                               "12.5",
                               "Non",
                               "",
                               "nan",
                               "-inf",
                               "AV To 11",
                               "7.3",
                               "12345.678",
                               "12345.688"};
        for (const char* text : texts) {
            QVERIFY(own->WriteText(text) != ValueField::Write::kUnchanged);
            QCOMPARE(editor->WriteText(text), ValueField::Write::kWrittenToEditor);
            // On a scaled display the editor draws every text.
            QCOMPARE(own->DrawsOwnText(), own->devicePixelRatioF() == 1.0);
            const QImage drawn = Picture(own);
            const QImage edited = Picture(editor);
            if (drawn != edited) {
                qWarning() << "saved" << testing_support::SaveArtefact(drawn, "value_field_own")
                           << testing_support::SaveArtefact(edited, "value_field_editor");
            }
            QVERIFY2(drawn == edited, text);
            QCOMPARE(own->WriteText(text), ValueField::Write::kUnchanged);
        }
    }

    void aPicturePutTogetherFromGlyphTilesIsTheDrawnOne() {
        ValueField* narrow = MakeField(FieldKind::Edit, QSize(47, 27), true);
        ValueField* wide = MakeField(FieldKind::RichEdit, QSize(60, 26), true);
        if (narrow->devicePixelRatioF() != 1.0)
            QSKIP("the editor draws every text on this display");
        GlyphTiles tiles;
        const char* texts[] = {"66.0",      "1000000.0",
                               "100000.0",  "-0.25",
                               "12345.678", "Non",
                               "",          "nan",
                               "-inf",      "7.3",
                               "-30.5",     "0.000",
                               "AV To",     "3399999952144364249077324137993642967.0"};
        int composed = 0;
        for (ValueField* field : {narrow, wide}) {
            for (const char* text : texts) {
                field->WriteText(text);
                QImage drawn(field->size(), QImage::Format_RGB32);
                {
                    QPainter painter(&drawn);
                    field->DrawOwnPicture(painter);
                }
                QImage put(field->size(), QImage::Format_RGB32);
                put.fill(Qt::magenta);
                if (!field->ComposeOwnPicture(put, tiles)) continue;  // drawn instead
                ++composed;
                if (put != drawn) {
                    qWarning() << "saved"
                               << testing_support::SaveArtefact(put, "value_field_composed")
                               << testing_support::SaveArtefact(drawn, "value_field_drawn");
                }
                QVERIFY2(put == drawn, text);
            }
        }
        // Digits, signs and points stand on whole pixels and keep clear of each other.
        QVERIFY2(composed >= 2 * 12, qPrintable(QString::number(composed)));
    }

    void theEditorTakesTheShownTextOnceTheFieldIsEdited() {
        ValueField* field = MakeField(FieldKind::Edit, QSize(60, 26), true);
        if (field->devicePixelRatioF() != 1.0) QSKIP("the editor draws every text on this display");
        constexpr ValueField::WritePolicy kPlaying = {true, true};
        QCOMPARE(field->WriteText("12.5", kPlaying), ValueField::Write::kDrawnByField);
        QVERIFY(field->DrawsOwnText());
        QVERIFY(!field->EditorHoldsText());
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!field->DrawsOwnText());
        QCOMPARE(field->text(), QStringLiteral("12."));

        // Written again while playing, it paints the text itself again; asked for it, its
        // editor takes the text, and the field goes on painting it.
        QCOMPARE(field->WriteText("3.0", kPlaying), ValueField::Write::kDrawnByField);
        QVERIFY(!field->EditorHoldsText());
        field->SyncEditor();
        QVERIFY(field->EditorHoldsText());
        QVERIFY(field->DrawsOwnText());
        QCOMPARE(field->text(), QStringLiteral("3.0"));
        QCOMPARE(field->WriteText("3.0", kPlaying), ValueField::Write::kUnchanged);

        // Written while playback stands still, the editor takes the text at once.
        QCOMPARE(field->WriteText("3.5"), ValueField::Write::kWrittenToEditor);
        QVERIFY(field->DrawsOwnText());
        QCOMPARE(field->text(), QStringLiteral("3.5"));

        // A press of the mouse edits too: the editor holds the text before the press is handled.
        QCOMPARE(field->WriteText("4.25", kPlaying), ValueField::Write::kDrawnByField);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
        QVERIFY(!field->DrawsOwnText());
        QCOMPARE(field->text(), QStringLiteral("4.25"));
    }

    void textsWithoutTheFieldsOwnGlyphsGoToTheEditor() {
        ValueField* field = MakeField(FieldKind::Edit, QSize(60, 26), true);
        QCOMPARE(field->WriteText("\xb5"), ValueField::Write::kWrittenToEditor);
        QCOMPARE(field->text(), QStringLiteral("µ"));
        const std::string longer(ValueField::kMaxOwnText + 1, '9');
        QCOMPARE(field->WriteText(longer), ValueField::Write::kWrittenToEditor);
        QCOMPARE(field->text(), QString::fromStdString(longer));
        // A field without lettering leaves every text to the editor.
        ValueField* plain = MakeField(FieldKind::Edit, QSize(60, 26), false);
        QCOMPARE(plain->WriteText("1.0"), ValueField::Write::kWrittenToEditor);
        QVERIFY(!plain->DrawsOwnText());
    }
};

TACTILO_GUI_TEST_MAIN(ValueFieldTest)
#include "ValueFieldTest.moc"
