#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <sstream>
#include <string>

#include "analysis/ContactReport.h"

namespace {

// The first finger hangs straight down from the origin (2 long, fingertip of radius 0.125
// centred at (0, -2)); the object, side 1, sits below it, its top `reach` into the fingertip
// (below 0: apart). The second finger hangs far beside it.
SimFrame Record(double t, double angle, double reach) {
    SimFrame f = {};
    std::istringstream in(std::to_string(t) + " 0 " + std::to_string(2.625 - reach) + " " +
                          std::to_string(angle) +
                          " 0 0 0 0  0 0 0  0.25 0.25 0.25 0.25  0.5 0.5 0.5  1 4 0.125");
    in.imbue(std::locale::classic());
    for (float& v : f.value) in >> v;
    return f;
}

RunReport Report(const std::vector<double>& times, const std::vector<double>& reach,
                 const std::vector<double>& angle = {}) {
    RunReportBuilder builder{ContactTolerance{}};
    for (size_t k = 0; k < times.size(); ++k)
        builder.Take(Record(times[k], angle.empty() ? 0.0 : angle[k], reach[k]), times[k]);
    return builder.Finish("run", "run/gl.dat");
}

TEST(RunReport, ContactsWorkedOutByHand) {
    // The tolerance is 1 % of the side: 0.01. Records 3-4 and 7 reach in, record 7 deepest.
    const RunReport r =
        Report({0, 1, 2, 3, 4, 5, 6, 7}, {-0.5, 0.005, 0.02, 0.03, 0, -0.2, 0.25, -0.3});
    EXPECT_EQ(r.records, 8);
    EXPECT_DOUBLE_EQ(r.duration, 7);
    const RunReport::Tip& tip = r.tips[0];
    ASSERT_TRUE(tip.firstContactTime);
    EXPECT_DOUBLE_EQ(*tip.firstContactTime, 1) << "record 2 touches first";
    EXPECT_EQ(tip.contactRecords, 5) << "records 2, 3, 4, 5 and 7";
    ASSERT_TRUE(tip.deepest);
    EXPECT_NEAR(tip.deepest->depth, 0.25, 1e-6);
    EXPECT_EQ(tip.deepest->record, 7);
    EXPECT_DOUBLE_EQ(tip.deepest->time, 6);
    EXPECT_EQ(tip.penetrationSpans, 2);
    ASSERT_EQ(tip.spans.size(), 2u);
    EXPECT_EQ(tip.spans[0].first, 3);
    EXPECT_EQ(tip.spans[0].last, 4);
    EXPECT_EQ(tip.spans[1].first, 7);
    EXPECT_EQ(tip.spans[1].last, 7);
    // The second fingertip never comes near.
    EXPECT_FALSE(r.tips[1].firstContactTime);
    EXPECT_FALSE(r.tips[1].deepest);
    EXPECT_EQ(r.tips[1].penetrationSpans, 0);
    EXPECT_NEAR(r.tolerance, 0.01, 1e-9);
}

TEST(RunReport, StepsAndTurning) {
    // Steps of 0.5 but one of 1.5 and one backwards; the angle turns by 90 (square looks the
    // same) each half second but once by 360 in 0.5 s.
    const std::vector<double> t = {0, 0.5, 1, 2.5, 3, 2.9, 3.4};
    const std::vector<double> a = {0, 90, 180, 270, 630, 720, 810};
    const RunReport r = Report(t, std::vector<double>(t.size(), -1), a);
    ASSERT_TRUE(r.dtMin && r.dtMax);
    EXPECT_NEAR(*r.dtMin, -0.1, 1e-12);
    EXPECT_NEAR(*r.dtMax, 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(r.usualStep, 0.5) << "the median step";
    EXPECT_EQ(r.irregularSteps, 2) << "1.5 and -0.1";
    EXPECT_DOUBLE_EQ(r.rotationTotal, 810);
    // Central differences: record 5: (720 - 270) / (2.9 - 2.5) = 1125; record 6: (810 - 630)
    // / (3.4 - 3) = 450; the largest magnitude is 1125.
    ASSERT_TRUE(r.omegaMax);
    EXPECT_NEAR(*r.omegaMax, 1125, 1e-6);
}

TEST(RunReport, EmptyAndSingleRecordRuns) {
    const RunReport none = Report({}, {});
    EXPECT_EQ(none.records, 0);
    EXPECT_FALSE(none.dtMin);
    EXPECT_FALSE(none.omegaMax);
    const RunReport one = Report({5}, {0.1});
    EXPECT_EQ(one.records, 1);
    EXPECT_DOUBLE_EQ(one.duration, 0);
    EXPECT_FALSE(one.dtMin) << "no step";
    EXPECT_FALSE(one.omegaMax) << "no rate from one record";
    EXPECT_EQ(one.tips[0].penetrationSpans, 1);
    // Both formats still carry the run.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ReportJson({one})));
    ASSERT_TRUE(doc.isObject());
    EXPECT_TRUE(doc["runs"][0]["dt"]["min"].isNull());
    EXPECT_EQ(doc["runs"][0]["tips"][0]["penetration_spans"].toInt(), 1);
}

// The README's example of the JSON: every key it names, in the places it names them, with the
// kind of value it shows, is what a report writes, and the other way round.
void SameShape(const QJsonValue& example, const QJsonValue& actual, const std::string& where) {
    if (example.isNull() || actual.isNull()) return;  // null stands for what a run has not got
    ASSERT_EQ(example.type(), actual.type()) << where;
    if (example.isObject()) {
        const QJsonObject e = example.toObject(), a = actual.toObject();
        EXPECT_EQ(e.keys(), a.keys()) << where;
        for (const QString& key : e.keys())
            if (a.contains(key)) SameShape(e[key], a[key], where + "." + key.toStdString());
    } else if (example.isArray() && !example.toArray().isEmpty() && !actual.toArray().isEmpty()) {
        SameShape(example.toArray().first(), actual.toArray().first(), where + "[0]");
    }
}

TEST(RunReport, JsonHasTheReadmesSchema) {
    QFile readme(QStringLiteral(TACTILO_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    const qsizetype begin = text.indexOf("<!-- report-schema -->");
    const qsizetype end = text.indexOf("<!-- end report-schema -->");
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    QByteArray block = text.mid(begin, end - begin);
    block = block.mid(block.indexOf("```json") + 7);
    block = block.left(block.indexOf("```"));
    QJsonParseError error;
    const QJsonDocument example = QJsonDocument::fromJson(block, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    // A run with everything: contacts, a deepest reach, spans, a problem.
    RunReport r = Report({0, 1, 2, 3}, {-0.5, 0.005, 0.1, 0});
    r.problems.push_back({12, 9, 12, "x 0.5", "the read stops"});
    r.problemCount = 1;
    const QJsonDocument actual = QJsonDocument::fromJson(
        QByteArray::fromStdString(ReportJson({r, Report({0}, {-1})})), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    SameShape(example.object(), actual.object(), "report");
    EXPECT_EQ(actual["version"].toInt(), 1);
    EXPECT_EQ(actual["runs"].toArray().size(), 2);
    const QJsonObject run = actual["runs"][0].toObject();
    EXPECT_EQ(run["tips"].toArray().size(), 2);
    EXPECT_NEAR(run["tips"][0]["deepest"]["depth"].toDouble(), 0.1, 1e-6);
    EXPECT_EQ(run["tips"][0]["deepest"]["record"].toInt(), 3) << "records from 1";
    EXPECT_EQ(run["tips"][0]["spans"][0].toArray(), (QJsonArray{3, 3}));
    EXPECT_NEAR(run["tips"][0]["touching_fraction"].toDouble(), 0.75, 1e-12);
    EXPECT_TRUE(run["tips"][1]["deepest"].isNull());
}

TEST(RunReport, TextsAreValidJsonAndCsvWhateverTheyHold) {
    RunReport r = Report({0, 1}, {0, 0});
    r.name = "a \"quoted\", odd\nname";
    r.problems.push_back({1, 1, 1, std::string("bad \xff\xfe bytes \x01 and \xc3\xa9"), "what"});
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ReportJson({r})));
    ASSERT_TRUE(doc.isObject()) << ReportJson({r});
    EXPECT_EQ(doc["runs"][0]["name"].toString(), QString::fromStdString(r.name));
    EXPECT_EQ(doc["runs"][0]["problems"][0]["text"].toString(),
              QString::fromUtf8("bad \xef\xbf\xbd\xef\xbf\xbd bytes \x01 and \xc3\xa9"));
    const std::string csv = ReportCsv({r, r});
    EXPECT_EQ(csv.substr(0, csv.find('\n')).find("name,path,records,duration,dt_min"), 0u);
    // name, path, 2 records over 1 s, steps 1 and 1, none irregular, no problem counted, the
    // first fingertip touching from 0 all the time, never reaching in; the second far off.
    EXPECT_NE(
        csv.find("\"a \"\"quoted\"\", odd\nname\",run/gl.dat,2,1,1,1,0,0,0,1,,,,0,,0,,,,0,0,0\n"),
        std::string::npos)
        << csv;
}

}  // namespace
