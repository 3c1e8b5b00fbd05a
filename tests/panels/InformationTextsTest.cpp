/*
 * Holds the panel's number texts to what snprintf gives in the C locale, and a refresh to a fixed
 * sequence of nineteen writes. InformationFieldWrites builds the ids and texts of a whole frame,
 * while FormatRefreshWrite formats a single write into the caller's buffer. The tests check these
 * two against each other, against FormatFixed's rules and against literal texts. Because snprintf
 * is the reference, a test that changes the numeric locale has to put it back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "panels/InformationTemplate.h"
#include "panels/InformationTexts.h"

namespace {

// The width is a minimum: 123456.7 keeps its 8 characters at width 3. A negative value that rounds
// to zero keeps its sign, as -0.04 shows.
TEST(FormatFixed, GivesWhatPrintfGivesForTheWidenedValue) {
    struct Case {
        float value;
        int width, precision;
        const char* expected;
    };
    const Case cases[] = {
        {2.0f, 4, 3, "2.000"},  {-0.25f, 4, 2, "-0.25"},       {7.26f, 3, 1, "7.3"},
        {5.0f, 4, 2, "5.00"},   {0.0f, 3, 1, "0.0"},           {-12.34f, 3, 1, "-12.3"},
        {0.25f, 3, 1, "0.2"},  // exactly half: printf rounds to even
        {-0.04f, 3, 1, "-0.0"}, {123456.7f, 3, 1, "123456.7"}, {0.5f, 4, 3, "0.500"},
        {-0.0f, 4, 2, "-0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.width, c.precision), c.expected) << c.value;
    }
}

TEST(FormatFixed, GrowsWithTheNumberInsteadOfOverflowing) {
    const float extremes[] = {1e38f, FLT_MAX, -FLT_MAX, 3.0e30f};
    for (float v : extremes) {
        // The longest text here is that of -FLT_MAX, 1 + 39 + 1 + 3 = 44 characters, so the
        // reference is not cut.
        char reference[512];
        std::snprintf(reference, sizeof reference, "%4.3f", double{v});
        const std::string text = FormatFixed(v, 4, 3);
        EXPECT_EQ(text, reference);
        EXPECT_GE(text.size(), 35u);  // 31 digits or more before the point
    }
    EXPECT_EQ(FormatFixed(-FLT_MAX, 3, 1).size(), 1u + 39u + 2u);  // sign, digits, ".0"
    EXPECT_EQ(FormatFixed(std::numeric_limits<float>::infinity(), 3, 1), "inf");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<float>::infinity(), 4, 2), "-inf");
    EXPECT_EQ(FormatFixed(std::nanf(""), 3, 1), "nan");
    // Padding goes on the left: the four characters of 1.50 get four blanks to fill a width of 8.
    EXPECT_EQ(FormatFixed(1.5, 8, 2), "    1.50");
}

TEST(FormatFixed, WritesAPointWhateverTheNumericLocale) {
    // The program keeps the C rules for numbers; a panel must not depend on that.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "de_DE.UTF-8 is not generated (scripts/setup.sh generates it)";
    // Shows that the locale took effect; without the comma here the checks below would prove
    // nothing.
    char reference[32];
    std::snprintf(reference, sizeof reference, "%4.3f", 2.5);
    EXPECT_STREQ(reference, "2,500") << "the locale writes a comma";
    EXPECT_EQ(FormatFixed(2.5, 4, 3), "2.500");
    EXPECT_EQ(FormatFixed(-12.25f, 3, 1), "-12.2");
    SimFrame frame = {};
    frame.value[0] = 2.5f;
    char buffer[16];
    const int length = FormatRefreshWrite(frame, 0, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), "2.500");
    // The locale belongs to the whole process, and other tests compare with snprintf. The checks
    // since the change are EXPECTs, so a failure still gets here; a failed ASSERT would return
    // first.
    std::setlocale(LC_NUMERIC, "C");
}

// The terminator takes one of the 4 bytes, which leaves "2.5" of "2.500". The result is the length
// of the whole text, so a length not below the buffer's size means that the text was cut.
TEST(FormatFixed, ABufferTooSmallGetsTheStartAndTheWholeLength) {
    SimFrame frame = {};
    frame.value[0] = 2.5f;
    char buffer[4];
    EXPECT_EQ(FormatRefreshWrite(frame, 0, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "2.5");
    EXPECT_EQ(FormatFixed(1.5, 8, 2), "    1.50");
    EXPECT_EQ(FormatRefreshWrite(frame, 0, buffer, 1), 5);
    EXPECT_STREQ(buffer, "");
}

// No two values share a whole part, so a write that takes the wrong index shows even after
// rounding to one decimal. Value 4, for example, is 100 + 4 + 0.25 * 1 = 104.25.
SimFrame DistinctFrame() {
    SimFrame frame = {};
    for (int i = 0; i < kSimFrameValueCount; ++i) frame.value[i] = 100.0f + i + 0.25f * (i % 3);
    return frame;
}

TEST(InformationFieldWrites, WritesNineteenFieldsInRefreshOrder) {
    const auto writes = InformationFieldWrites(SimFrame{});
    const int expectedOrder[] = {1016, 1015, 1014, 1012, 1023, 1027, 1020, 1026, 1019, 1018,
                                 1013, 1025, 1024, 1021, 1022, 1030, 1031, 1028, 1029};
    ASSERT_EQ(writes.size(), std::size(expectedOrder));
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].id, expectedOrder[i]) << i;
    // The energy fields keep whatever they hold.
    for (const FieldWrite& w : writes) {
        EXPECT_NE(w.id, idc::kElasticEnergyLeft);
        EXPECT_NE(w.id, idc::kElasticEnergyRight);
        EXPECT_NE(w.id, idc::kTotalElasticEnergy);
    }
}

// Ten fields show a value, two show "Non" and seven an empty text. An empty text still counts as a
// write, which keeps the total at nineteen.
TEST(InformationFieldWrites, EachFieldShowsItsValueWithItsFormat) {
    const SimFrame frame = DistinctFrame();
    struct Expected {
        int id;
        std::string text;
    };
    auto v = [&](int i, const char* format) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, double{frame.value[i]});
        return std::string(buffer);
    };
    const Expected expected[] = {
        {1016, v(0, "%4.3f")},
        {1015, v(5, "%3.1f")},
        {1014, v(4, "%3.1f")},
        {1012, v(3, "%4.2f")},
        {1023, v(1, "%3.1f")},
        {1027, v(2, "%3.1f")},
        {1020, "Non"},
        {1026, "Non"},
        {1019, v(18, "%3.1f")},
        {1018, ""},
        {1013, ""},
        {1025, ""},
        {1024, ""},
        {1021, ""},
        {1022, v(6, "%3.1f")},
        {1030, ""},
        {1031, ""},
        {1028, v(7, "%3.1f")},
        {1029, v(8, "%3.1f")},
    };
    const auto writes = InformationFieldWrites(frame);
    ASSERT_EQ(writes.size(), std::size(expected));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].id, expected[i].id);
        EXPECT_EQ(writes[i].text, expected[i].text) << "field " << writes[i].id;
    }
    // Literal texts, so that the helper v cannot hide an error it shares with the code.
    EXPECT_EQ(writes[0].text, "100.000");
    EXPECT_EQ(writes[3].text, "103.00");
}

TEST(InformationFieldWrites, TheDocumentedRecordShowsTheDocumentedTexts) {
    SimFrame frame = {};
    frame.value[0] = 2.0f;
    frame.value[3] = -0.25f;
    frame.value[4] = 7.26f;
    const auto writes = InformationFieldWrites(frame);
    auto textOf = [&](int id) {
        for (const FieldWrite& w : writes)
            if (w.id == id) return w.text;
        // A marker instead of an empty string, because an empty text is a valid write.
        return std::string("<absent>");
    };
    EXPECT_EQ(textOf(idc::kTime), "2.000");
    EXPECT_EQ(textOf(idc::kObjectOrientation), "-0.25");
    EXPECT_EQ(textOf(idc::kLeftFingerAngle1), "7.3");
    EXPECT_EQ(textOf(idc::kLeftFingerAngle2), "0.0");
}

}  // namespace

// All values of a frame are equal here, so this is about the form and length of the texts; which
// value goes to which field is checked with DistinctFrame.
TEST(RefreshWrites, OneAtATimeGiveTheSameTextsInTheSameFieldsEvenAtTheExtremes) {
    const float extremes[] = {0.0f,         -FLT_MAX, FLT_MAX,
                              1e-45f,       -0.25f,   std::numeric_limits<float>::infinity(),
                              std::nanf("")};
    for (float v : extremes) {
        SimFrame frame;
        for (float& value : frame.value) value = v;
        const std::vector<FieldWrite> writes = InformationFieldWrites(frame);
        ASSERT_EQ(writes.size(), static_cast<std::size_t>(kRefreshWriteCount));
        for (int i = 0; i < kRefreshWriteCount; ++i) {
            char buffer[64];
            const int length = FormatRefreshWrite(frame, i, buffer, sizeof buffer);
            // The length counts the whole text, even one that was cut, so it must be below the
            // buffer's size before it is used to read from the buffer.
            ASSERT_LT(length, static_cast<int>(sizeof buffer)) << "the refresh's buffer holds it";
            EXPECT_EQ(RefreshWriteFieldId(i), writes[i].id);
            EXPECT_EQ(std::string(buffer, length), writes[i].text) << v;
        }
    }
}

TEST(FormatFixed, GivesWhatPrintfGivesForAnyFloat) {
    // Every sign, exponent and a spread of mantissas: halfway cases, negative zero, the smallest
    // subnormals, infinities and NaNs of both signs; in the formats the fields use.
    std::mt19937 random(2024);
    std::vector<std::uint32_t> patterns = {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u,
                                           0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u,
                                           0x7f7fffffu, 0xff7fffffu, 0x3e800000u, 0xbe800000u,
                                           0x3d4ccccdu, 0x3f000000u, 0x41200000u};
    // The generator has a fixed seed, so each run tries the same patterns and a failure can be
    // repeated.
    for (int i = 0; i < 60000; ++i) patterns.push_back(random());
    const struct {
        int width;
        int precision;
        const char* format;
    } formats[] = {{4, 3, "%4.3f"}, {3, 1, "%3.1f"}, {4, 2, "%4.2f"}};
    for (std::uint32_t pattern : patterns) {
        float value;
        // Copies the bits; a conversion would give the float nearest to the integer instead.
        std::memcpy(&value, &pattern, sizeof value);
        for (const auto& f : formats) {
            char printed[512];
            std::snprintf(printed, sizeof printed, f.format, static_cast<double>(value));
            ASSERT_EQ(FormatFixed(value, f.width, f.precision), printed)
                << f.format << " of " << std::hex << pattern;
        }
    }
}

// Size 6 leaves room for five characters and the terminator. With size 0 the call only asks for
// the length.
TEST(RefreshWrites, CutATooLongTextAsSnprintfDoes) {
    SimFrame frame = {};
    frame.value[0] = -123456.789f;  // "-123456.789": 11 characters
    char buffer[6];
    EXPECT_EQ(FormatRefreshWrite(frame, 0, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "-1234");
    EXPECT_EQ(FormatRefreshWrite(frame, 0, buffer, 0), 11);
}
