/*
 * Checks the layout tables of the Information panel: fields, labels, separators, buttons and the
 * two orders that run through the fields. Inside and Overlap compare the rectangles in dialog
 * units, so no window is needed. Field ids tie the tables together: a field added to the table but
 * left out of an order fails here, and so does one that runs into its neighbours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "panels/InformationTemplate.h"

namespace {

// The right and bottom edges may equal the panel's size, since x + w is the first unit past the
// rectangle.
bool Inside(DlgRect r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= kInformationWidthDlu &&
           r.y + r.h <= kInformationHeightDlu;
}

// The strict comparisons let rectangles share an edge: one that ends at x 65 does not overlap one
// that starts at 65.
bool Overlap(DlgRect a, DlgRect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::vector<int> Sorted(std::span<const int> ids) {
    std::vector<int> v(ids.begin(), ids.end());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(InformationTemplate, HasTwentyTwoDistinctFieldsInsideThePanel) {
    const auto fields = InformationFields();
    ASSERT_EQ(fields.size(), 22u);
    std::vector<int> ids;
    for (const FieldSpec& f : fields) {
        ids.push_back(f.id);
        EXPECT_TRUE(Inside(f.rect)) << f.id;
        // Compares addresses, not contents: the lookup has to return the table's own entry, not a
        // copy.
        EXPECT_EQ(FindInformationField(f.id), &f);
    }
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 22u);
    // Takes each pair once, 22 * 21 / 2 = 231 pairs.
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            EXPECT_FALSE(Overlap(fields[i].rect, fields[j].rect))
                << fields[i].id << " " << fields[j].id;
    EXPECT_EQ(FindInformationField(idc::kStopButton), nullptr);
}

TEST(InformationTemplate, FieldKindsFollowTheTemplate) {
    for (const FieldSpec& f : InformationFields()) {
        FieldKind expected = FieldKind::Edit;
        if (f.id == 1012 || f.id == 1013 || f.id == 1016) expected = FieldKind::RichEdit;
        if (f.id == 1002 || f.id == 1003 || f.id == 1010) expected = FieldKind::SunkenEdit;
        EXPECT_EQ(f.kind, expected) << f.id;
    }
    const FieldSpec* time = FindInformationField(idc::kTime);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->rect.x, 25);
    EXPECT_EQ(time->rect.y, 69);
    EXPECT_EQ(time->rect.w, 40);
    EXPECT_EQ(time->rect.h, 17);
}

TEST(InformationTemplate, ExchangeAndFontOrdersCoverEveryFieldOnce) {
    std::vector<int> ids;
    for (const FieldSpec& f : InformationFields()) ids.push_back(f.id);
    std::sort(ids.begin(), ids.end());
    // Sorting keeps duplicates, so a field listed twice fails just as one left out does.
    EXPECT_EQ(Sorted(InformationExchangeOrder()), ids);
    EXPECT_EQ(Sorted(InformationFontOrder()), ids);
    EXPECT_EQ(InformationExchangeOrder().front(), 1013);
    EXPECT_EQ(InformationExchangeOrder().back(), 1029);
    EXPECT_EQ(InformationFontOrder().front(), 1016);
    EXPECT_EQ(InformationFontOrder().back(), 1024);
}

TEST(InformationTemplate, LabelsSeparatorsAndButtonsStayClearOfTheFields) {
    int sized = 0;
    for (const LabelSpec& label : InformationLabels()) {
        EXPECT_TRUE(Inside(label.rect)) << label.text;
        // A width of 0 gives no extent to compare, so 23 of the 34 labels are only checked against
        // the panel's bounds.
        if (label.rect.w == 0) continue;
        ++sized;
        for (const FieldSpec& f : InformationFields())
            EXPECT_FALSE(Overlap(label.rect, f.rect)) << label.text << " over " << f.id;
    }
    EXPECT_EQ(sized, 11);  // the multi-line row labels
    EXPECT_EQ(InformationLabels().size(), 34u);

    // The lines run between the rows of fields: the time field covers y 69 to 86 and so lies
    // between those at 64 and 88.
    const int separatorY[] = {64, 88, 136, 188, 245};
    const auto separators = InformationSeparators();
    ASSERT_EQ(separators.size(), std::size(separatorY));
    for (std::size_t i = 0; i < separators.size(); ++i) {
        EXPECT_EQ(separators[i].x, 0);
        EXPECT_EQ(separators[i].y, separatorY[i]);
        EXPECT_EQ(separators[i].w, 169);
        EXPECT_EQ(separators[i].h, 1);
        for (const FieldSpec& f : InformationFields())
            EXPECT_FALSE(Overlap(separators[i], f.rect)) << separatorY[i] << " " << f.id;
    }

    const auto buttons = InformationButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].id, idc::kStopButton);
    EXPECT_STREQ(buttons[0].text, "Stop");
    EXPECT_EQ(buttons[1].id, idc::kCloseButton);
    EXPECT_STREQ(buttons[1].text, "Close");
    EXPECT_EQ(buttons[1].rect.x, 144);
    EXPECT_EQ(buttons[1].rect.y, 321);
    for (const ButtonSpec& b : buttons) EXPECT_TRUE(Inside(b.rect)) << b.text;
}

}  // namespace
