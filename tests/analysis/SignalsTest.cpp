/*
 * Checks the values derived from a recording (fingertip position, gap and contact, turning rate,
 * time step) against numbers worked out by hand. Generated record lines go straight into a
 * ContactSignals, or through a file into the CSV export, the value pass and the neighbour lookup,
 * which are expected to give the same kind of rows. A row needs the record after it for its rate,
 * so Take hands out the previous record's row and Last the one still held at the end. Derived
 * values are numbered on from the raw ones, so one index serves for both.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WorkDirTest.h"
#include "analysis/RecordNeighbours.h"
#include "analysis/Signals.h"
#include "playback/RecordIndex.h"
#include "playback/RecordValues.h"
#include "playback/ValuePass.h"
#include "playback/ValuesCsv.h"

namespace {

// A record line: time, object angle and the first fingertip's reach, the rest fixed. The first
// finger hangs straight down from the origin, 2 long (four links of half-length 0.25), its
// fingertip of radius 0.125 centred at (0, -2); the object, side 1, sits centred below it at
// (0, -2.625 - reach): reach 0 touches, reach 0.1 reaches in by 0.1.
std::string Line(double t, double angle, double reach) {
    // The stream keeps its default of six significant digits, so arguments should fit in them: the
    // largest angle used below, 90 * 49 * 49 = 216090, just does.
    std::ostringstream line;
    line.imbue(std::locale::classic());
    // 2.625 is the fingertip's depth 2, its radius 0.125 and half the object's side 0.5. With
    // reach 0.1 the field is 2.525: the near face lies at depth 2.025, the fingertip ends at
    // 2.125, and they overlap by 0.1.
    line << t << " 0 " << 2.625 - reach << " " << angle;
    line << " 0 0 0 0  0 0 0  0.25 0.25 0.25 0.25  0.5 0.5 0.5  1 4 0.125\n";
    return line.str();
}

class SignalsTest : public WorkDirTest {};

TEST_F(SignalsTest, RowsOfAStreamWorkedOutByHand) {
    // Times 0, 1, 3 and 3.5 with angles 0, 90, 450 and 360 (the square looks the same at
    // each): the turning rate is a central difference inside, a one-sided one at both ends.
    const double t[] = {0, 1, 3, 3.5}, angle[] = {0, 90, 450, 360}, reach[] = {-0.5, 0, 0.1, 0.004};
    // First (90 - 0) / 1, then (450 - 0) / (3 - 0), then (360 - 90) / (3.5 - 1), last (360 - 450)
    // / 0.5. The inner ones skip the record's own angle and divide by the time between its two
    // neighbours.
    const double omega[] = {90, 450.0 / 3, 270.0 / 2.5, -180};
    const double dt[] = {NAN, 1, 2, 0.5};
    const double gap[] = {0.5, 0, -0.1, -0.004};
    // Apart is 0, touching 1, reaching in 2. The last reach, 0.004, is an overlap but stays under
    // 0.01, so it still counts as touching.
    const float contact[] = {0, 1, 2, 1};  // the tolerance is 1 % of the side: 0.01
    ContactSignals signals;
    std::vector<SignalRow> rows;
    SignalRow row;
    for (int k = 0; k < 4; ++k) {
        SimFrame f = {};
        std::istringstream in(Line(t[k], angle[k], reach[k]));
        for (float& v : f.value) in >> v;
        if (signals.Take(f, row)) rows.push_back(row);
        // After record k has been taken there are k rows, not k + 1: the first Take yields
        // nothing, and the fourth row comes from Last below.
        EXPECT_EQ(rows.size(), static_cast<size_t>(k)) << "a row is settled by the next record";
    }
    ASSERT_TRUE(signals.Last(row));
    rows.push_back(row);
    for (int k = 0; k < 4; ++k) {
        const float* v = rows[static_cast<size_t>(k)].value;
        EXPECT_FLOAT_EQ(v[0], static_cast<float>(t[k])) << k;
        EXPECT_NEAR(v[kOmega], omega[k], 1e-4) << k;
        // NaN is unequal to everything, itself included, so the missing step needs its own test
        // instead of a comparison.
        if (std::isnan(dt[k]))
            EXPECT_TRUE(std::isnan(v[kTimeStep])) << "the first record has no step";
        else
            EXPECT_NEAR(v[kTimeStep], dt[k], 1e-6) << k;
        EXPECT_NEAR(v[kTip1X], 0.0, 1e-6) << k;
        EXPECT_NEAR(v[kTip1Y], -2.0, 1e-6) << k;
        EXPECT_NEAR(v[kTip1Gap], gap[k], 1e-6) << k;
        EXPECT_EQ(v[kTip1Contact], contact[k]) << k;
        // The second fingertip hangs at (4, -3), far beside the object.
        EXPECT_NEAR(v[kTip2X], 4.0, 1e-6) << k;
        EXPECT_NEAR(v[kTip2Y], -3.0, 1e-6) << k;
        EXPECT_EQ(v[kTip2Contact], 0.0f) << k;
    }
    // Started over, the first record has no neighbour before it again.
    signals.Restart();
    // The record held before Restart is gone, so there is no row to hand out until another one is
    // taken.
    EXPECT_FALSE(signals.Last(row));
}

TEST_F(SignalsTest, AToleranceGivenWins) {
    ContactTolerance wide;
    // The object's side is 1 here, so the default tolerance would be 0.01 and a reach of 0.15
    // would count as state 2. The absolute tolerance takes its place.
    wide.absolute = 0.2;
    ContactSignals signals(wide);
    SimFrame f = {};
    std::istringstream in(Line(0, 0, 0.15));
    for (float& v : f.value) in >> v;
    SignalRow row;
    // The result of Take is not looked at: a first record settles no row, and Last supplies it.
    signals.Take(f, row);
    ASSERT_TRUE(signals.Last(row));
    EXPECT_EQ(row.value[kTip1Contact], 1.0f) << "0.15 in is within 0.2";
    EXPECT_TRUE(std::isnan(row.value[kOmega])) << "one record: no rate";
}

TEST(SignalNames, NamedAndChosenLikeValues) {
    const char* names[] = {"tip1.x", "tip1.y",   "tip1.gap",     "tip1.contact", "tip2.x",
                           "tip2.y", "tip2.gap", "tip2.contact", "omega",        "dt"};
    // The names stand in the order of the derived values' numbers, and the loop reads one for each
    // of them. A new derived value needs its name added at the same position.
    for (int k = 0; k < kDerivedValueCount; ++k) {
        EXPECT_EQ(FindRecordValue(names[k]), kSimFrameValueCount + k) << names[k];
        EXPECT_STREQ(RecordValue(kSimFrameValueCount + k).name, names[k]);
    }
    EXPECT_EQ(FindRecordValue("TIP2.GAP"), kTip2Gap) << "in any case";
    EXPECT_FALSE(FindRecordValue("21")) << "derived values go by name";
    EXPECT_FALSE(FindRecordValue("tip3.x"));
    EXPECT_NE(RecordValueNames().find("tip1.contact"), std::string::npos);
    std::string error;
    const auto chosen = ChooseRecordValues({"angle", "omega", "tip1.gap", "omega"}, &error);
    ASSERT_TRUE(chosen) << error;
    // Four names give three numbers: the second omega is dropped, and the rest keep the order they
    // were asked for.
    EXPECT_EQ(*chosen, (std::vector<int>{3, kOmega, kTip1Gap}));
    EXPECT_TRUE(AnyDerivedValue(*chosen));
    EXPECT_FALSE(AnyDerivedValue({0, 3, 20}));
}

TEST_F(SignalsTest, CsvExportWritesDerivedColumnsWhateverTheLocale) {
    WriteSimFile(Line(0, 0, -0.5) + Line(1, 90, 0) + Line(3, 450, 0.1));
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next call to it.
    const std::string saved = old ? old : "C";
    // Where numbers are written "2,5", with the numeric rules the program keeps for reading.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Set after LC_ALL, which would otherwise put the comma back. If the German locale is not
    // installed the test still runs, and comma only changes the failure message.
    std::setlocale(LC_NUMERIC, "C");
    ContactSignals signals;
    std::string error;
    ASSERT_TRUE(WriteValuesCsv(kSimFileName, {kTip1Gap, kOmega, kTimeStep, kTip1Contact}, "out.csv",
                               &error, nullptr, nullptr, &signals))
        << error;
    std::setlocale(LC_ALL, saved.c_str());
    std::ifstream in("out.csv");
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header, "time,tip1.gap,omega,dt,tip1.contact") << (comma ? "de_DE" : "C");
    // Each line: five fields, numbers with '.' as they read back in the C locale.
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        // A number written as "2,5" would fall apart into two fields here, so the count of five
        // below also catches a decimal comma.
        std::vector<double> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, ',')) {
            std::istringstream number(field);
            number.imbue(std::locale::classic());
            double v = 0;
            // Stream extraction does not read "nan", so the word is turned into the value by hand.
            // Other fields must be used up to their last character.
            if (field == "nan")
                v = NAN;
            else
                EXPECT_TRUE(number >> v && number.peek() == EOF) << "'" << field << "'";
            fields.push_back(v);
        }
        EXPECT_EQ(fields.size(), 5u) << line;
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 3u) << "the last record is written too";
    // time, tip1.gap, omega (forward, central, backward), dt, tip1.contact
    const double want[3][5] = {{0, 0.5, 90, NAN, 0}, {1, 0, 150, 1, 1}, {3, -0.1, 180, 2, 2}};
    // The row at time 3 has no successor in this file, so its rate is (450 - 90) / 2 = 180, where
    // the four-record stream above gave 108 for the same record.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            if (std::isnan(want[r][c]))
                EXPECT_TRUE(std::isnan(rows[r][c])) << r << "," << c;
            else
                EXPECT_NEAR(rows[r][c], want[r][c], 1e-5) << r << "," << c;
        }
}

TEST_F(SignalsTest, ValuePassFillsTheSeriesWithDerivedValues) {
    std::string text;
    for (int k = 0; k < 50; ++k) text += Line(0.5 * k, 90.0 * k * k, k % 2 ? 0.1 : -0.2);
    WriteSimFile(text);
    SharedRecordSeries series({kOmega, kTip1Contact});
    ValuePass pass(kSimFileName, series, std::make_unique<ContactSignals>());
    pass.Start();
    // The series is read only after Wait, so the checks see a finished pass and not a part of it.
    pass.Wait();
    series.Read([](const RecordSeries& s) {
        ASSERT_EQ(s.RecordCount(), 50);
        // As many points as records means that each point stands for one record, so its Low is
        // that record's value.
        ASSERT_EQ(s.Size(), 50u);
        for (std::size_t i = 0; i < s.Size(); ++i) {
            const double k = static_cast<double>(i);
            // d(90k^2)/dt with t = k/2: central (90(k+1)^2 - 90(k-1)^2) / 1 = 360k.
            const double omega = i == 0 ? 180.0 : i == 49 ? 180.0 * (2 * k - 1) : 360.0 * k;
            // At the ends the step is 0.5: the first rate is 90 / 0.5 = 180, the last 90 * (49 *
            // 49 - 48 * 48) / 0.5 = 180 * 97.
            EXPECT_NEAR(s.Low(0, i), omega, 1e-3) << i;
            EXPECT_EQ(s.Low(1, i), i % 2 ? 2.0f : 0.0f) << i;
        }
    });
}

TEST_F(SignalsTest, NeighboursGiveTheStreamsRowsInAnyOrder) {
    std::string text;
    for (int k = 0; k < 300; ++k) text += Line(0.01 * k, std::sin(0.1 * k) * 30, 0.001 * k);
    WriteSimFile(text);
    ContactSignals signals;
    std::vector<SignalRow> expected;
    {
        FILE* in = std::fopen(kSimFileName, "r");
        SimFrame f = {};
        SignalRow row;
        while (ReadSimRecord(in, f) > 0)
            if (signals.Take(f, row)) expected.push_back(row);
        // Without this the 300th record would have no row, as no later record settles it.
        signals.Last(row);
        expected.push_back(row);
        std::fclose(in);
    }
    ASSERT_EQ(expected.size(), 300u);
    RecordIndex index(kSimFileName, 16);
    while (!index.IsComplete()) index.BuildSome(1000);
    RecordNeighbours neighbours(kSimFileName);
    // Steps forward, far jumps, steps back, both ends of the file and a return to records already
    // asked for, so that a row cannot depend on which one was read before it.
    const long long order[] = {1, 2, 3, 4, 100, 101, 99, 300, 299, 17, 16, 15, 250, 251, 1, 300};
    for (long long k : order) {
        SignalRow row;
        ASSERT_TRUE(neighbours.Row(k, index, CurrentContactTolerance(), row)) << k;
        for (int v = 0; v < kSignalCount; ++v) {
            // Records count from 1, the vector from 0.
            const float want = expected[static_cast<size_t>(k - 1)].value[v];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(row.value[v])) << "record " << k << " value " << v;
            else
                EXPECT_EQ(row.value[v], want) << "record " << k << " value " << v;
        }
    }
    SignalRow row;
    // One past the last record and, below, the number before the first: both are refused.
    EXPECT_FALSE(neighbours.Row(301, index, CurrentContactTolerance(), row));
    EXPECT_FALSE(neighbours.Row(0, index, CurrentContactTolerance(), row));
}

}  // namespace
