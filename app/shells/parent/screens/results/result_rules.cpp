/*
 * Turns result figures and report-card details into the labels, colours, score lists and list
 * height that the screen draws. The functions depend on their arguments and on fixed constants, so
 * they can be called in any order. The two component lists carry raw numbers, and the text
 * functions format a score separately, because a zero component reads as a dash while a zero total
 * stays "0".
 */
#include "shells/parent/screens/results/result_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/format/text_format.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi::parent {

using namespace Qt::StringLiterals;

namespace {

const QString kNoScore = u"–"_s;

}  // namespace

QString gradeLabel(const std::optional<QString>& grade, double finalScore) {
    if (grade) {
        const QString trimmed = grade->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    // Comparisons with a total that is no number are all false: it falls through to F.
    if (finalScore >= 75) {
        // The tests run from the highest limit down, so the first one that holds decides the
        // letter. The total is compared unrounded: 64.9 fails the test for 65 and gives C.
        return u"A"_s;
    }
    if (finalScore >= 65) {
        return u"B"_s;
    }
    if (finalScore >= 55) {
        return u"C"_s;
    }
    if (finalScore >= 45) {
        return u"D"_s;
    }
    if (finalScore >= 40) {
        return u"E"_s;
    }
    return u"F"_s;
}

QColor gradeColor(const QString& label) {
    static const QList<std::pair<QString, QColor>> kColors = {
        {u"A"_s, PaletteColors::kReportGradeA}, {u"B"_s, PaletteColors::kReportGradeB},
        {u"C"_s, PaletteColors::kReportGradeC}, {u"D"_s, PaletteColors::kReportGradeD},
        {u"E"_s, PaletteColors::kReportGradeE}, {u"F"_s, PaletteColors::kReportGradeF},
    };
    for (const auto& [letter, color] : kColors) {
        if (label == letter) {
            return color;
        }
    }
    return PaletteColors::kInkMuted;
}

QString componentText(double score) {
    if (score == 0) {
        return kNoScore;
    }
    // A score equal to its own whole part gets no decimals: 12.0 passes the test, 12.5 does not
    // and keeps one.
    return fixedDecimals(score, score == std::trunc(score) ? 0 : 1);
}

QString tableScoreText(double score) {
    return score == 0 ? kNoScore : fixedDecimals(score, 0);
}

QString totalText(double score) {
    return fixedDecimals(score, 0);
}

QList<ResultComponent> cardComponents(const ChildSubjectResult& result) {
    QList<ResultComponent> components = {
        {u"CA 1"_s, result.ca1},
        {u"CA 2"_s, result.ca2},
        {u"CA 3"_s, result.ca3},
        {u"Project"_s, result.project},
        {u"Assignment"_s, result.assignment},
    };
    if (result.attendanceScore > 0) {
        // Added before the exam, so the exam stays last with or without attendance, in the same
        // order as tableComponents().
        components.append({u"Attendance"_s, result.attendanceScore});
    }
    components.append({u"Exam"_s, result.exam});
    return components;
}

QList<double> tableComponents(const ChildSubjectResult& result) {
    // A zero attendance score keeps its place, so each row has the same number of values and the
    // columns stay aligned.
    return {result.ca1, result.ca2, result.ca3, result.project, result.assignment, result.attendanceScore, result.exam};
}

QString reportCardSubtitle(const ResultPdf& pdf) {
    QStringList parts;
    if (const QString issued = prettyDate(pdf.modified); !issued.isEmpty()) {
        parts.append(u"Issued "_s + issued);
    }
    if (pdf.sizeFormatted) {
        parts.append(*pdf.sizeFormatted);
    }
    // The separator stands only between parts: a file with a size but no date shows the size
    // alone, and one with neither gives an empty text.
    return parts.join(u" · "_s);
}

int reportCardListLimit(int windowHeight) {
    // Whole-number division comes first: 500 gives 100, while 300 gives 60 and is raised to 72,
    // and 1000 gives 200 and is cut to 150.
    return std::clamp(windowHeight / 5, 72, 150);
}

}  // namespace zorvi::parent
