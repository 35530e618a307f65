#pragma once

// What every parent screen is drawn with: the money and date texts, the refresh runner of screens that do not
// show their value through RefreshableAsync, and the small pieces (card, banner, error box, placeholder,
// message pane, section heading). None of them calls the server.

#include <QCoroTask>
#include <QString>
#include <functional>

#include "core/providers/async_value.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/empty_state.h"
#include "core/ui/status_pill.h"

class QLabel;
class QLayout;
class QVBoxLayout;

namespace zorvi {

// "₦" and the amount with grouping and two decimals; a minus sign stays after the naira sign (₦-50.00).
QString formatNaira(double amount);
// A server date or time stamp as "5 Mar 2024" (with withTime and a text that holds more than a date:
// "5 Mar 2024, 2:07 PM"), a moment given in UTC or with an offset in local time; a text that is not ISO-8601
// comes back as it was, a blank one as "".
QString prettyDate(const QString& text, bool withTime = false);
// A clock text beginning "H:MM" or "HH:MM" as "7:05 AM"; any other text comes back as it was.
QString prettyTime(const QString& text);
// Runs the action and waits for it; whatever it throws is swallowed (the loader keeps its error to show).
QCoro::Task<> safeRefresh(std::function<QCoro::Task<>()> action);

// A white, flat card with a thin light-grey border around content; with a tap action the whole card is
// clickable (mouse, Enter, Space).
class ParentCard : public Card {
    Q_OBJECT
public:
    explicit ParentCard(QWidget* content, int padding = 14, std::function<void()> onTap = {},
                        QWidget* parent = nullptr);
};

// A full-width rounded box: a small icon and the wrapping text in small type, both in the foreground colour.
Banner* infoBanner(const QString& iconName, const QString& text, const QColor& foreground, const QColor& background);

// A section's failure in a pale yellow box: the error view's text (parentErrorText) and "Retry".
Banner* miniError(const QString& error, std::function<void()> retry);

// A section's loading placeholder: a full-width faint rounded box of the given height.
QWidget* skeletonBox(int height);

// A large faint icon over a grey message, centred in the space it is given ("No child selected.").
EmptyState* statePane(const QString& iconName, const QString& message);

// A small chip of text in a colour, on a light tint of it with a border of it (a status, a grade).
StatusPill* tintedChip(const QString& text, const QColor& color);

// A section's heading: the title in small grey capitals, semi-bold and slightly spaced.
QLabel* sectionLabel(const QString& title);

// A centred icon, title, optional grey hint and, given a retry action, an outlined "Try again" (refresh icon).
EmptyState* scrollableMessage(const QString& iconName, const QString& title, const QString& hint = {},
                              std::function<void()> retry = {});

// ---- Sections that load and fail on their own, each in a slot whose content is replaced ------------------------

// Whether a section keeps what it shows: a reload of a section that has shown an outcome keeps it until the new
// one arrives. A value carried over from other inputs (another account) is never kept.
template <typename T>
bool keepsShown(const AsyncValue<T>& value, bool settled) {
    return value.isRefreshing() && settled && !value.isReloading();
}

// Fills screen with one scrolling page of sections and returns the page's column (margins 16, spacing 12).
QVBoxLayout* sectionsColumn(QWidget* screen);
// An empty slot for one section.
QWidget* newSlot();
// Puts content in place of whatever the slot showed.
void fillSlot(QWidget* slot, QWidget* content);
// Empties a layout; what it showed may be what is being clicked, so it goes after the current event.
void clearLayout(QLayout* layout);

}  // namespace zorvi
