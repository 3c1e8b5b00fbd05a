/*
 * Holds the panel's layout as constant tables: fields, labels, separators and buttons with their
 * places in dialog units, and two lists of field ids. The panel builds its controls from the
 * layout tables, then uses one id list to attach the fields and the other to give them their font.
 * Control ids tie the tables together, so an id changed in one place has to change in the others.
 */
#include "panels/InformationTemplate.h"

namespace {
using enum FieldKind;
using enum LabelAlign;

// Rectangles are x, y, width, height. With base units of 8 by 16 pixels, the time field's {25, 69,
// 40, 17} becomes 50, 138, 80, 34, as x counts quarters and y eighths.
constexpr FieldSpec kFields[] = {
    {idc::kElasticEnergyLeft, SunkenEdit, {36, 7, 21, 17}},
    {idc::kElasticEnergyRight, SunkenEdit, {81, 7, 21, 18}},
    {idc::kTotalElasticEnergy, SunkenEdit, {36, 39, 25, 17}},
    {idc::kTime, RichEdit, {25, 69, 40, 17}},
    {idc::kLeftDesiredAngle1, Edit, {29, 91, 27, 18}},
    {idc::kLeftDesiredAngle2, Edit, {64, 91, 27, 18}},
    {idc::kLeftDesiredAngle3, Edit, {98, 91, 27, 18}},
    {idc::kLeftFingerAngle1, Edit, {29, 114, 27, 18}},
    {idc::kLeftFingerAngle2, Edit, {64, 114, 27, 18}},
    {idc::kLeftFingerAngle3, Edit, {98, 114, 27, 18}},
    {idc::kRightDesiredAngle1, Edit, {29, 142, 27, 18}},
    {idc::kRightDesiredAngle2, Edit, {64, 142, 27, 18}},
    {idc::kRightFingerAngle1, Edit, {29, 165, 27, 18}},
    {idc::kRightFingerAngle2, Edit, {64, 165, 27, 18}},
    {idc::kObjectDesiredOrientation, RichEdit, {61, 197, 39, 17}},
    {idc::kObjectOrientation, RichEdit, {61, 222, 39, 17}},
    {idc::kDesiredXobj, Edit, {30, 253, 27, 18}},
    {idc::kDesiredYobj, Edit, {102, 253, 26, 18}},
    {idc::kXobj, Edit, {30, 275, 27, 18}},
    {idc::kYobj, Edit, {102, 275, 26, 18}},
    {idc::kBiasedTorqueLeft, Edit, {29, 300, 39, 18}},
    {idc::kBiasedTorqueRight, Edit, {113, 300, 39, 18}},
};
static_assert(std::size(kFields) == kInformationFieldCount);

// Row labels wrap onto two lines in the room left of their fields; units and captions are one
// line as wide as their text.
constexpr LabelSpec kLabels[] = {
    {"Elastic Potential Energy", {3, 6, 31, 27}, Centre},
    {"Left", {40, 26, 0, 0}, Left},
    {"Right", {84, 26, 0, 0}, Left},
    {"[mNm]", {58, 12, 0, 0}, Left},
    {"[mNm]", {104, 12, 0, 0}, Left},
    {"Total Elastic Energy", {3, 36, 31, 27}, Centre},
    {"[mNm]", {62, 44, 0, 0}, Left},
    {"Time", {8, 74, 0, 0}, Centre},
    {"[sec]", {66, 74, 0, 0}, Left},
    {"Desired Angle", {3, 92, 25, 16}, Centre},
    {"Finger Angle", {4, 114, 24, 16}, Centre},
    {"[deg]", {126, 96, 0, 0}, Left},
    {"[deg]", {126, 118, 0, 0}, Left},
    {"Left", {138, 108, 0, 0}, Left},
    {"Desired Angle", {3, 142, 25, 16}, Centre},
    {"Finger Angle", {4, 165, 24, 16}, Centre},
    {"[deg]", {126, 146, 0, 0}, Left},
    {"[deg]", {126, 170, 0, 0}, Left},
    {"Right", {138, 159, 0, 0}, Left},
    {"Object Desired Orientation", {24, 194, 37, 24}, Centre},
    {"[deg]", {101, 202, 0, 0}, Left},
    {"Object Orientation", {26, 222, 34, 15}, Centre},
    {"[deg]", {101, 227, 0, 0}, Left},
    {"Desired Xobj", {2, 253, 27, 16}, Centre},
    {"[mm]", {58, 258, 0, 0}, Left},
    {"Desired Yobj", {79, 253, 22, 16}, Centre},
    {"[mm]", {129, 258, 0, 0}, Left},
    {"Xobj", {7, 279, 0, 0}, Centre},
    {"[mm]", {59, 280, 0, 0}, Left},
    {"Yobj", {83, 280, 0, 0}, Centre},
    {"[mm]", {129, 280, 0, 0}, Left},
    {"Biased Torque", {1, 300, 27, 16}, Centre},
    {"[Nm]", {69, 305, 0, 0}, Left},
    {"[Nm]", {153, 305, 0, 0}, Left},
};

// Each line runs the full width in a gap between two groups: the one at 64 lies between the total
// energy field, which ends at 39 + 17 = 56, and the time field, which starts at 69.
constexpr DlgRect kSeparators[] = {
    {0, 64, kInformationWidthDlu, 1},  {0, 88, kInformationWidthDlu, 1},
    {0, 136, kInformationWidthDlu, 1}, {0, 188, kInformationWidthDlu, 1},
    {0, 245, kInformationWidthDlu, 1},
};

// The panel finds both buttons by id to connect their clicks, so each needs its entry here.
constexpr ButtonSpec kButtons[] = {
    {idc::kStopButton, "Stop", {1, 322, 25, 15}},
    {idc::kCloseButton, "Close", {144, 321, 25, 15}},
};

// The position in this list is the field's slot in the panel's array, and the panel's lookup by id
// walks the same list, so the two stay in step if it is reordered. An id without a matching
// control leaves its slot null.
constexpr int kExchangeOrder[] = {
    1013, 1018, 1019, 1021, 1010, 1003, 1002, 1014, 1015, 1022, 1012,
    1016, 1023, 1027, 1020, 1026, 1025, 1024, 1030, 1031, 1028, 1029,
};
// This checks the number of entries only: an id listed twice in place of another would still
// compile.
static_assert(std::size(kExchangeOrder) == kInformationFieldCount);

// A field whose id is left out here would keep the dialog font instead of the larger value font.
constexpr int kFontOrder[] = {
    1016, 1012, 1015, 1014, 1022, 1021, 1030, 1031, 1028, 1029, 1002,
    1003, 1019, 1018, 1010, 1013, 1023, 1027, 1020, 1026, 1025, 1024,
};
static_assert(std::size(kFontOrder) == kInformationFieldCount);
}  // namespace

// The spans point into constant tables that last as long as the program, so callers may keep them.
std::span<const FieldSpec> InformationFields() {
    return kFields;
}
std::span<const LabelSpec> InformationLabels() {
    return kLabels;
}
std::span<const DlgRect> InformationSeparators() {
    return kSeparators;
}
std::span<const ButtonSpec> InformationButtons() {
    return kButtons;
}
std::span<const int> InformationExchangeOrder() {
    return kExchangeOrder;
}
std::span<const int> InformationFontOrder() {
    return kFontOrder;
}

// The result points into the table and is not owned by the caller; an id with no field entry gives
// null, which callers have to check.
const FieldSpec* FindInformationField(int id) {
    for (const FieldSpec& f : kFields) {
        if (f.id == id) return &f;
    }
    return nullptr;
}
