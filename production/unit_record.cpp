/*
 * Turns the record's enums into the fixed words that records store and export, and parses those
 * words back. Each enum has one constexpr table of value and word pairs, and wordOf and valueOf
 * search that same table, so writing a word and reading it back always agree.
 */
#include "production/unit_record.h"

#include <array>
#include <utility>

namespace kcon::production {

namespace {

// Each table below lists every enumerator of its enum exactly once, each with a different word, so
// a word read back gives the value it was written from.
template <typename Enum, std::size_t N>
using WordTable = std::array<std::pair<Enum, const char*>, N>;

constexpr WordTable<Verdict, 4> kVerdictWords{{{Verdict::Passed, "passed"},
                                               {Verdict::Failed, "failed"},
                                               {Verdict::Error, "error"},
                                               {Verdict::Aborted, "aborted"}}};

constexpr WordTable<StepOutcome, 5> kStepWords{{{StepOutcome::Passed, "passed"},
                                                {StepOutcome::Failed, "failed"},
                                                {StepOutcome::Error, "error"},
                                                {StepOutcome::Aborted, "aborted"},
                                                {StepOutcome::Skipped, "skipped"}}};

constexpr WordTable<MeasurementOutcome, 4> kMeasurementWords{
    {{MeasurementOutcome::Passed, "passed"},
     {MeasurementOutcome::Failed, "failed"},
     {MeasurementOutcome::Logged, "logged"},
     {MeasurementOutcome::NotMeasured, "not_measured"}}};

// Comparison::Logged is written "log", while MeasurementOutcome::Logged is written "logged"; the
// two tables are looked up separately, so the words do not clash.
constexpr WordTable<Comparison, 4> kComparisonWords{{{Comparison::LessOrEqual, "le"},
                                                     {Comparison::GreaterOrEqual, "ge"},
                                                     {Comparison::Between, "between"},
                                                     {Comparison::Logged, "log"}}};

// The search is linear, which is cheap with at most five entries. A value missing from the table
// gives an empty string. Latin-1 is enough because every word is plain ASCII.
template <typename Enum, std::size_t N>
QString wordOf(const WordTable<Enum, N>& table, Enum value) {
    for (const auto& [key, word] : table) {
        if (key == value) {
            return QString::fromLatin1(word);
        }
    }
    return {};
}

// Matching is exact and case-sensitive: "Passed", " passed" or an empty word all give nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const WordTable<Enum, N>& table, QStringView word) {
    for (const auto& [key, text] : table) {
        if (word == QLatin1String(text)) {
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace

QString verdictWord(Verdict verdict) {
    return wordOf(kVerdictWords, verdict);
}
std::optional<Verdict> verdictFromWord(QStringView word) {
    return valueOf(kVerdictWords, word);
}
QString stepOutcomeWord(StepOutcome outcome) {
    return wordOf(kStepWords, outcome);
}
std::optional<StepOutcome> stepOutcomeFromWord(QStringView word) {
    return valueOf(kStepWords, word);
}
QString measurementOutcomeWord(MeasurementOutcome outcome) {
    return wordOf(kMeasurementWords, outcome);
}
std::optional<MeasurementOutcome> measurementOutcomeFromWord(QStringView word) {
    return valueOf(kMeasurementWords, word);
}
QString comparisonWord(Comparison comparison) {
    return wordOf(kComparisonWords, comparison);
}
std::optional<Comparison> comparisonFromWord(QStringView word) {
    return valueOf(kComparisonWords, word);
}

}  // namespace kcon::production
