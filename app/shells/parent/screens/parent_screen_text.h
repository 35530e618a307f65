#pragma once

// Texts and pieces the parent screens draw alike.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/ui/theme.h"

class QLabel;
class QWidget;

namespace zorvi {

class Card;
struct Child;

namespace parent {
struct FeeBalance;
}
struct TermSession;

// The balance's term and session, those that are not empty, in that order.
QStringList feePeriodParts(const parent::FeeBalance& balance);
// The school's term and session, joined by " · " (the term alone without a session).
QString termSessionText(const TermSession& term);

// A label of the style in bold.
QLabel* boldLabel(const QString& text, TextStyle style, const QColor& color);

// A scrolling page of the widgets (cards) one under the other, in the order given.
QWidget* cardColumn(const QList<QWidget*>& cards);

// The child in a pale blue box: the initials on a dark blue rounded square, the name, and under it the class
// and admission number joined by " · " (a line left out when both are missing, unless keepEmptyDetails).
Card* childBanner(const Child& child, bool keepEmptyDetails);

}  // namespace zorvi
