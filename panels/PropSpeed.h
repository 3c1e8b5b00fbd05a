#pragma once

#include <QWidget>

#include "panels/DialogUnits.h"
#include "panels/SpeedTemplate.h"

class QAbstractSlider;
class QSlider;

// The speed page: a slider whose position becomes the pause after every frame once the sheet's
// OK is pressed. Built from template 102; its caption is the page's tab.
class CPropSpeed : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = kSpeedTemplateId;

    Q_INVOKABLE explicit CPropSpeed(QWidget* parent = nullptr);

    // Attaches the slider object to control 1000.
    virtual void DoDataExchange();
    // Sets up the slider and holds playback while the page is up; true: the sheet sets the focus.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A scroll of the slider that scrolled: every movement is read back at once.
    void OnHScroll(QAbstractSlider* pScrolled);

    DialogBaseUnits BaseUnits() const { return m_units; }

    int m_nSliderPos = 0;
    QSlider* m_sliderSpeed = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DialogBaseUnits m_units;
};
