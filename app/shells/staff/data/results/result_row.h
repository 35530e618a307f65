#pragma once

#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// Scores to replace in a row; absent ones are kept.
struct ScoreChanges {
    std::optional<double> ca1 = std::nullopt;
    std::optional<double> ca2 = std::nullopt;
    std::optional<double> ca3 = std::nullopt;
    std::optional<double> project = std::nullopt;
    std::optional<double> assignment = std::nullopt;
    std::optional<double> attendanceScore = std::nullopt;
    std::optional<double> exam = std::nullopt;
};

// One student's seven scores in one subject, term and session. The score keys ("ca1" … "exam") are also the
// slot keys of the assessment profile's components.
struct ResultRow {
    qint64 studentId = 0;
    QString subject;
    QString term;
    QString session;
    double ca1 = 0;
    double ca2 = 0;
    double ca3 = 0;
    double project = 0;
    double assignment = 0;
    double attendanceScore = 0;
    double exam = 0;

    // A row of the given student, subject, term and session whose scores are the object's seven score keys:
    // numbers, 0 when absent or null; any other value throws StaffParseError.
    static ResultRow fromScores(const Json& scores, qint64 studentId, QString subject, QString term, QString session);

    // The eleven keys in declaration order; scores as reals (8 is written 8.0).
    Json toJson() const;
    // The score under a slot key; 0 for a key that is not a score.
    double valueForSlot(QStringView slot) const;
    // A copy with that slot's score replaced; the row unchanged for a key that is not a score.
    ResultRow withSlot(QStringView slot, double value) const;
    // A copy with the given scores replaced; student, subject, term and session stay.
    ResultRow copyWith(const ScoreChanges& changes) const;
    // The seven scores added up, whatever a profile enables.
    double scoreSum() const;

    bool operator==(const ResultRow&) const = default;
};

}  // namespace zorvi
