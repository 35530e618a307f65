#include "shells/parent/screens/parent_screen_text.h"

#include <QLabel>

#include "core/api/term_session.h"
#include "shells/parent/data/parent_models.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QStringList feePeriodParts(const parent::FeeBalance& balance) {
    QStringList parts;
    for (const QString& part : {balance.term, balance.session}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts;
}

QString termSessionText(const TermSession& term) {
    return term.session.isEmpty() ? term.term : term.term + u" · "_s + term.session;
}

QLabel* boldLabel(const QString& text, TextStyle style, const QColor& color) {
    QLabel* label = Theme::label(text, style, color);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace zorvi
