#pragma once

#include <QFont>
#include <QWidget>
#include <array>
#include <memory>

#include "panels/DialogUnits.h"
#include "panels/InformationTemplate.h"
#include "panels/ValueField.h"

class FieldPresenter;
class QPushButton;
class ToolCaptionStrip;

// The Information panel: a small modeless panel inside the view that shows the values of the
// current record, refreshed every frame. Built from template 101 as a native child window of
// the view, so the scene drawn beneath it never paints over it.
class CEnergyDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = kInformationTemplateId;

    // No parent yet: the parent is given when the window is created.
    CEnergyDlg();
    ~CEnergyDlg() override;

    // Creates the panel's window from a template as a hidden child of pParentWnd at its top left.
    // False when there is no parent, the template is unknown, or the window exists already.
    bool Create(int nIDTemplate, QWidget* pParentWnd);
    // Marks the panel closed and destroys its window; false when there was no window.
    virtual bool DestroyWindow();
    // Runs when the window has been created: attaches the fields, gives them the value font and
    // marks the panel open. True: the default focus handling.
    virtual bool OnInitDialog();

    // Writes the current record into the fields. While `playing` (frames follow each other back
    // to back) the fields' editors may take their texts later, when something reads a field or
    // playback stops (SyncFieldEditors).
    void RefreshFields(bool playing = false);
    // Every field's editor takes the text the field shows.
    void SyncFieldEditors();
    // Puts the fields the last refresh changed onto the screen now rather than on the next pass
    // of the event loop; nothing when none changed.
    void PaintChangedFields();

    void OnBnClickedClose();
    void OnBnClickedStop();

    // Shows the created window at its place above its siblings without taking the focus.
    void ShowWithoutActivating();
    // Nothing refers to this panel any more: it is deleted now if its window is gone, or else as
    // soon as the window is closed.
    void ReleaseWhenClosed();

    // The value field with this id while the window exists, otherwise null. Its editor holds the
    // text the field shows.
    ValueField* Field(int id) const;
    QPushButton* Button(int id) const;
    // The template's client area, laid out in dialog units; null once the window is gone.
    QWidget* ClientArea() const { return m_client; }
    DialogBaseUnits BaseUnits() const { return m_units; }

    int m_bOpen = 0;
    QFont m_font;

protected:
    // Attaches the field objects to their fields.
    virtual void DoDataExchange();
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFromTemplate();

    std::array<ValueField*, kInformationFieldCount> m_fields{};  // in data-exchange order
    std::array<ValueField*, 19> m_refreshTargets{};              // in refresh order
    // The value each refresh target was last written from; while the field draws its text
    // itself, the value that text shows.
    std::array<float, 19> m_shownValues{};
    std::unique_ptr<FieldLettering> m_lettering;
    std::unique_ptr<FieldPresenter> m_presenter;
    ToolCaptionStrip* m_caption = nullptr;
    QWidget* m_client = nullptr;
    DialogBaseUnits m_units = {0, 0};
    bool m_hasWindow = false;
    bool m_releaseOnClose = false;
    bool m_fieldsChanged = false;
    bool m_editorsWritten = false;
};
