#pragma once

#include <span>

#include "panels/DialogUnits.h"

// Dialog template 101, the Information panel: its size, fields, labels, separators and buttons.

inline constexpr int kInformationTemplateId = 101;
inline constexpr const char* kInformationCaption = "Information Dialog";
inline constexpr int kInformationWidthDlu = 169;
inline constexpr int kInformationHeightDlu = 337;
inline constexpr int kInformationFieldCount = 22;

// Control ids of template 101.
namespace idc {
inline constexpr int kElasticEnergyLeft = 1002;
inline constexpr int kElasticEnergyRight = 1003;
inline constexpr int kTotalElasticEnergy = 1010;
inline constexpr int kCloseButton = 1011;
inline constexpr int kObjectOrientation = 1012;
inline constexpr int kObjectDesiredOrientation = 1013;
inline constexpr int kLeftFingerAngle1 = 1014;
inline constexpr int kLeftFingerAngle2 = 1015;
inline constexpr int kTime = 1016;
inline constexpr int kStopButton = 1017;
inline constexpr int kLeftDesiredAngle1 = 1018;
inline constexpr int kLeftDesiredAngle2 = 1019;
inline constexpr int kDesiredXobj = 1020;
inline constexpr int kLeftDesiredAngle3 = 1021;
inline constexpr int kLeftFingerAngle3 = 1022;
inline constexpr int kXobj = 1023;
inline constexpr int kBiasedTorqueLeft = 1024;
inline constexpr int kBiasedTorqueRight = 1025;
inline constexpr int kDesiredYobj = 1026;
inline constexpr int kYobj = 1027;
inline constexpr int kRightFingerAngle1 = 1028;
inline constexpr int kRightFingerAngle2 = 1029;
inline constexpr int kRightDesiredAngle1 = 1030;
inline constexpr int kRightDesiredAngle2 = 1031;
}  // namespace idc

enum class FieldKind {
    Edit,        // bordered, scrolls horizontally
    SunkenEdit,  // sunken client edge, no horizontal scrolling
    RichEdit,    // first-version rich edit, one line
};

struct FieldSpec {
    int id;
    FieldKind kind;
    DlgRect rect;
};

enum class LabelAlign { Left, Centre };

// A static label; a rectangle of width and height 0 is as large as its text.
struct LabelSpec {
    const char* text;
    DlgRect rect;
    LabelAlign align;
};

struct ButtonSpec {
    int id;
    const char* text;
    DlgRect rect;
};

// The 22 value fields in template order.
std::span<const FieldSpec> InformationFields();
// Every static label, unit and group caption.
std::span<const LabelSpec> InformationLabels();
// The black separator frames, each across the whole width and 1 unit high.
std::span<const DlgRect> InformationSeparators();
std::span<const ButtonSpec> InformationButtons();
// The order in which data exchange attaches the field objects.
std::span<const int> InformationExchangeOrder();
// The order in which the value font goes to the fields.
std::span<const int> InformationFontOrder();
// The field with this id, or null.
const FieldSpec* FindInformationField(int id);
