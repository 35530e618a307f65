/*
 * Converts a result row to and from JSON and reads, replaces or adds up its scores. One table
 * pairs each wire key with a pointer to its member; parsing, writing, summing and slot lookup all
 * go through it, while copyWith names the fields itself. A new score therefore needs an entry in
 * the table and a line in copyWith.
 */
#include "shells/staff/data/results/result_row.h"

#include <array>
#include <utility>

#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

// The score slots in wire order.
constexpr std::array<std::pair<const char*, double ResultRow::*>, 7> kSlots{{
    {"ca1", &ResultRow::ca1},
    {"ca2", &ResultRow::ca2},
    {"ca3", &ResultRow::ca3},
    {"project", &ResultRow::project},
    {"assignment", &ResultRow::assignment},
    {"attendance_score", &ResultRow::attendanceScore},
    {"exam", &ResultRow::exam},
}};

// The match is exact, case included; callers must check for the null pointer before using it.
double ResultRow::*scoreOf(QStringView slot) {
    for (const auto& [key, score] : kSlots) {
        if (slot == QLatin1StringView(key)) {
            return score;
        }
    }
    return nullptr;
}

}  // namespace

ResultRow ResultRow::fromScores(const Json& scores, qint64 studentId, QString subject, QString term, QString session) {
    ResultRow row{studentId, std::move(subject), std::move(term), std::move(session)};
    for (const auto& [key, score] : kSlots) {
        row.*score = optionalReal(scores, key, "a score row").value_or(0);
    }
    return row;
}

Json ResultRow::toJson() const {
    // The JSON type keeps insertion order, so these four keys come first and the scores follow in
    // table order.
    Json json{{"student_id", studentId},
              {"subject", subject.toStdString()},
              {"term", term.toStdString()},
              {"session", session.toStdString()}};
    for (const auto& [key, score] : kSlots) {
        json[key] = this->*score;
    }
    return json;
}

double ResultRow::valueForSlot(QStringView slot) const {
    double ResultRow::*score = scoreOf(slot);
    return score ? this->*score : 0;
}

ResultRow ResultRow::withSlot(QStringView slot, double value) const {
    ResultRow row = *this;
    if (double ResultRow::*score = scoreOf(slot)) {
        row.*score = value;
    }
    return row;
}

ResultRow ResultRow::copyWith(const ScoreChanges& changes) const {
    ResultRow row = *this;
    // A given 0 replaces the score; only an absent value keeps the old one.
    row.ca1 = changes.ca1.value_or(ca1);
    row.ca2 = changes.ca2.value_or(ca2);
    row.ca3 = changes.ca3.value_or(ca3);
    row.project = changes.project.value_or(project);
    row.assignment = changes.assignment.value_or(assignment);
    row.attendanceScore = changes.attendanceScore.value_or(attendanceScore);
    row.exam = changes.exam.value_or(exam);
    return row;
}

// Adds raw scores without weights: 10, 15 and 50 with the rest at 0 give 75.
double ResultRow::scoreSum() const {
    double sum = 0;
    for (const auto& [key, score] : kSlots) {
        sum += this->*score;
    }
    return sum;
}

}  // namespace zorvi
