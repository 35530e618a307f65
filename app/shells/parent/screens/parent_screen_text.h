#pragma once

// Texts the parent screens draw alike.

#include <QColor>
#include <QString>
#include <QStringList>

#include "core/ui/theme.h"

class QLabel;

namespace zorvi {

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

}  // namespace zorvi
