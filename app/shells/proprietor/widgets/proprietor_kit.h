#pragma once

// The pieces every proprietor screen is drawn with: card, empty-section card, section heading, term banner,
// the loading and error panes, the inline error, and the money text. None of them reads data.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <functional>

#include "core/ui/card.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

class QScrollArea;

namespace zorvi {

class Banner;
class ErrorPane;

namespace proprietor {

// The workspace's deep purple and its status colours, from the named palette.
struct ProprietorColors {
    static constexpr QColor kPurple = PaletteColors::kAccentDeepPurple;  // 5E35B1
    static constexpr QColor kGood = PaletteColors::kSuccess;             // 2E7D32
    static constexpr QColor kWarning = PaletteColors::kAccentYellow;     // F9A825
    static constexpr QColor kBad = PaletteColors::kDanger;               // C62828
    static constexpr QColor kNeutral = PaletteColors::kParentBlue;       // 1565C0
};

// A white card with a thin light-grey border and rounded corners around its content.
class InfoCard : public Card {
    Q_OBJECT
public:
    explicit InfoCard(int padding = 14, int radius = 12, QWidget* parent = nullptr);
};

// A full-width card holding a small grey message, in place of a section without rows.
InfoCard* emptyBox(const QString& message);

// A label of a text style, colour and weight, named for tests.
QLabel* weightedLabel(const QString& text, TextStyle style, const QColor& color, QFont::Weight weight,
                      const QString& name = {});

// A section's heading, in small grey capitals, semi-bold and slightly spaced.
QLabel* sectionLabel(const QString& text);

// A heading and one row per entry in the server's order; the empty box in their place when there is none.
template <typename T, typename Row>
void rowSection(QVBoxLayout* column, const QString& heading, const QList<T>& entries, Row row, const QString& empty) {
    column->addWidget(sectionLabel(heading));
    if (entries.isEmpty()) {
        column->addWidget(emptyBox(empty));
        return;
    }
    for (const T& entry : entries) {
        column->addWidget(row(entry));
    }
}

// A pale-purple strip: an optional calendar icon, then "term · session" (the term alone without a session).
class TermBanner : public QFrame {
    Q_OBJECT
public:
    TermBanner(const QString& term, const QString& session, bool showIcon, QWidget* parent = nullptr);
    QString text() const;

    static QString textFor(const QString& term, const QString& session);

private:
    QLabel* m_text = nullptr;
};

// A page that scrolls whatever its height (so a refresh works from any state), showing content.
QScrollArea* scrollingPage(QWidget* content);

// A centred spinner on a scrolling page.
QWidget* loadingPane();

// A full failure: a large red error icon, the message and "Try again" (the pane's retryRequested()).
ErrorPane* errorPane(const QString& message);

// A section's failure in a pale-yellow box: the message in small dark-amber text and "Retry".
Banner* inlineError(const QString& message, std::function<void()> retry);

}  // namespace proprietor
}  // namespace zorvi
