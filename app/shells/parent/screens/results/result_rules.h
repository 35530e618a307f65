#pragma once

// What the results screen shows of the server's figures, apart from its widgets. The client computes no figure
// of its own except the grade of a subject the server sent without one.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace zorvi {

struct ChildSubjectResult;
struct ResultPdf;

namespace parent {

// The server's grade, trimmed, when it is not blank; otherwise the letter of the total: A from 75, B from 65,
// C from 55, D from 45, E from 40, else (a total that is no number too) F.
QString gradeLabel(const std::optional<QString>& grade, double finalScore);
// The colour of a grade label, A to F exactly; any other text ("a", "B2") grey.
QColor gradeColor(const QString& label);

// A component score on a card: "–" for 0, a whole number without decimals, else one decimal (12.34 -> "12.3").
QString componentText(double score);
// A component score in the table: "–" for 0, else to the nearest whole number.
QString tableScoreText(double score);
// A total: to the nearest whole number, 0 as "0".
QString totalText(double score);

// One labelled score of a subject card.
struct ResultComponent {
    QString label;
    double score = 0;

    bool operator==(const ResultComponent&) const = default;
};
// The card's components in order; the attendance score only when it is above 0.
QList<ResultComponent> cardComponents(const ChildSubjectResult& result);
// The table's seven component columns, the attendance score always among them.
QList<double> tableComponents(const ChildSubjectResult& result);

// A report card's subtitle: "Issued " and the date, when the server gave one, and the size, joined by " · ".
QString reportCardSubtitle(const ResultPdf& pdf);
// How high the report-card list may grow: a fifth of the window's height, held between 72 and 150.
int reportCardListLimit(int windowHeight);

}  // namespace parent

}  // namespace zorvi
