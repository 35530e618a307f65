/*
 * Shows one editable card per motivational slot in a scrolling list, under a fixed explanatory
 * note. The slots provider drives it: each change goes to show(), which picks the content, failure
 * or loading page, and showSettings() matches the new slots to the existing cards by group. Cards
 * report their saves through signals, and the screen keeps one warning, together with the group it
 * is about, above the pager so that it stays visible on any of its pages.
 */
#include "shells/staff/screens/teaching/motivational_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/teaching/motivational_slot_card.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

MotivationalScreen::MotivationalScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"MotivationalScreen"_s);
    m_pager = new AsyncPager;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Over the list whatever it shows: a save that may have been made reads the list again.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"motivationalWarning"_s);
    layout->addWidget(m_warning->over(m_pager, {16, 16, 16, 0}));
    m_error = new PullRefreshError(QString(), [this] { return refresh(); });
    // The failure pane starts with an empty title and receives the error's message each time a
    // failure is shown.
    m_pager->setFailurePage(m_error, [error = m_error](const QString& message, bool) { error->setTitle(message); });

    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(staffPagePadding());
    m_list->setSpacing(12);
    auto* note = Theme::label(
        u"Each message is sent every day at the time shown, and repeats until you change or "
        u"clear it. Leave a group empty and nothing is sent to that group."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    note->setWordWrap(true);
    m_list->addWidget(note);
    // The note keeps index 0 and this stretch stays last; showSettings() inserts the cards between
    // them and relies on that.
    m_list->addStretch(1);
    m_pager->setContent(pageScrollArea(content));

    // Subscribed last, since show() needs the pager and the list to be in place.
    m_slots = m_container.listen(
        motivationalSlotsProvider, [this](const AsyncValue<MotivationalSettings>& next) { show(next); }, true);
}

MotivationalSlotCard* MotivationalScreen::card(const QString& group) const {
    for (MotivationalSlotCard* card : m_cards) {
        if (card->group() == group) {
            return card;
        }
    }
    return nullptr;
}

QCoro::Task<> MotivationalScreen::refresh() {
    auto refreshing = m_container.refresh(motivationalSlotsProvider);
    co_await refreshing;
}

void MotivationalScreen::show(const AsyncValue<MotivationalSettings>& value) {
    // A value is tested before an error, so a state that carries both keeps the cards, and what
    // was typed in them, on show.
    if (value.hasValue()) {
        showSettings(value.value());
        m_pager->showContent();
    } else if (value.hasError()) {
        m_pager->showFailure(value.error(), value.isLoading());
    } else {
        m_pager->showLoading();
    }
}

void MotivationalScreen::showSettings(const MotivationalSettings& settings) {
    // Each slot takes the card of its group, so typed text survives the reload; cards of groups gone are removed.
    QList<MotivationalSlotCard*> previous = m_cards;
    m_cards.clear();
    for (const MotivationalSlot& slot : settings.slots) {
        MotivationalSlotCard* card = nullptr;
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous[i]->group() == slot.group) {
                // Taken out of the old list, so a card is matched once at most and whatever
                // remains at the end belongs to no current slot.
                card = previous.takeAt(i);
                break;
            }
        }
        if (card) {
            card->setSlot(slot, settings.maxLength);
        } else {
            card = new MotivationalSlotCard(m_container, slot, settings.maxLength);
            const QString group = slot.group;
            connect(card, &MotivationalSlotCard::saveStarted, this, [this, group] {
                // A save clears the warning of its own group; saving one group leaves a warning
                // about another in place.
                if (m_warnedGroup == group) {
                    m_warning->clear();
                }
            });
            connect(card, &MotivationalSlotCard::saveMayHaveBeenMade, this, [this, group](const QString& text) {
                m_warning->warn(text);
                m_warnedGroup = group;
            });
        }
        m_list->removeWidget(card);
        // Index 0 is the note, so with two cards already placed the next goes in at 3, still
        // before the stretch. Removing a reused card first lets it move when the order of the
        // slots changes.
        m_list->insertWidget(1 + int(m_cards.size()), card);
        m_cards.append(card);
    }
    for (MotivationalSlotCard* gone : previous) {
        // Hidden at once so it leaves the list now, while deleteLater() puts off the destruction
        // until control is back in the event loop, after any signal of the card still being
        // handled.
        gone->hide();
        gone->deleteLater();
    }
}

}  // namespace zorvi
