/*
 * Builds named texts that put the same kind of numbered records into different layouts: line
 * breaks, separators, odd number syntax and early ends. Record makes one run of numbers, Records
 * strings several together, and Fixtures assembles the list. Most values tell their record and
 * place, so a reader that slips by one number shows it at once.
 */
#pragma once

#include <string>
#include <vector>

#include "playback/SimFrame.h"

// Small data files, one for each rule of formatted input that decides what a record holds.
namespace reading_rules {

struct Fixture {
    const char* name;
    std::string text;
};

// 21 numbers base, base + 1, ... on one line (count of them, ended by `end`).
inline std::string Record(int base, int count = kSimFrameValueCount, const char* end = "\n") {
    std::string s;
    // Record(100, 3) gives "100 101 102" and the line end.
    for (int k = 0; k < count; ++k) s += (k ? " " : "") + std::to_string(base + k);
    return s + end;
}

inline std::string Records(int n, int count = kSimFrameValueCount, const char* end = "\n") {
    std::string s;
    // Steps of 100 keep records apart, as long as count stays at 100 or below.
    for (int i = 0; i < n; ++i) s += Record(i * 100, count, end);
    return s;
}

inline const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = [] {
        std::string twoALine, spread, signs, syntax;
        for (int i = 0; i < 20; ++i) twoALine += Record(i * 200, 21, " ") + Record(i * 200 + 100);
        // Breaks fall after values 4, 9, 14 and 19, so value 20 shares its line with the start of
        // the next record.
        for (int i = 0; i < 30; ++i)
            for (int k = 0; k < kSimFrameValueCount; ++k)
                spread += std::to_string(i * 100 + k) + (k % 5 == 4 ? "\n\n" : "\t");
        // "1 2 --" ends a record at the second sign; "- " and "in " take characters and
        // convert nothing.
        for (int i = 0; i < 6; ++i)
            signs += Record(i * 1000) + "1 2 --" + Record(i * 1000 + 100) + "- " +
                     Record(i * 1000 + 200) + "in " + Record(i * 1000 + 300);
        // Twenty words make 21 numbers, because formatted input splits "1.5-2" into 1.5 and -2.
        for (int i = 0; i < 10; ++i)
            syntax += "nan -inf -0 0x1.8p3 1e-40 1e39 3.4028235e38 0.1 0.3333333333 -7.25e-3 " +
                      std::to_string(i) + " 1E2 .5 5. +3 1.5e+2 -0.0 -2.5e1 1.5-2 7\n";
        // Lines and records drift apart when the counts differ: 30 lines of 20 numbers are 600,
        // which is 28 records of 21 and 12 numbers over.
        return std::vector<Fixture>{
            {"one record a line", Records(40)},
            {"two records a line", twoALine},
            {"one record over lines with blank lines and tabs", spread},
            {"20 numbers a line", Records(30, 20)},
            {"22 numbers a line", Records(30, 22)},
            {"a letter in the middle", Records(25) + "1 2 x 4 5\n" + Records(10)},
            {"a truncated last record", Records(30) + "7 8 9"},
            {"no newline after the last record", Records(29) + Record(5000, 21, "")},
            {"CR LF", Records(40, 21, "\r\n")},
            {"empty", ""},
            {"only whitespace", " \n\t\r\n\n"},
            {"lone signs between records", signs},
            {"number syntax", syntax},
            {"a sign at the end", Records(5) + "-"},
            {"the end inside a number", Records(5) + "1 2 3."},
        };
    }();
    return fixtures;
}

}  // namespace reading_rules
