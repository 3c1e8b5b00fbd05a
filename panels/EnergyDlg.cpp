#include "panels/EnergyDlg.h"

// Placeholder until the panel's fields exist.
CEnergyDlg::CEnergyDlg(QWidget* parent) : QWidget(parent) {}
void CEnergyDlg::RefreshFields() {}
