/*
 * Shows the staff landing page: a greeting, the current term, the state of the sync queue and a
 * two-column grid of cards, one per reachable destination except home itself. The constructor
 * builds the widgets with empty texts, subscribes to the session, term, pending count and visible
 * destinations, then fills everything once from the current values. After that each listener
 * passes its change to the matching show method, which rewrites only its own part. The static
 * functions hold the wording and colour choices and depend on their arguments alone. A click on a
 * card hands the destination's id to the select callback, and refresh() invalidates the cached
 * data before flushing the sync engine.
 */
#include "shells/staff/screens/staff_home_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/card.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCardMinHeight = 88;
constexpr int kGridGap = 12;

// A count still unknown is 0; one being read again keeps its last value.
int knownCount(const AsyncValue<int>& value) {
    return value.hasValue() ? value.value() : 0;
}

}  // namespace

// The order matters: the show methods write through the label, card and grid pointers without
// testing them, so all the widgets have to exist before the first subscription. The callbacks
// capture this, which is why the subscriptions are kept in members and not dropped here.
StaffHomeScreen::StaffHomeScreen(ProviderContainer& container, SelectDestination select, QWidget* parent)
    : QWidget(parent), m_container(container), m_select(std::move(select)) {
    setObjectName(u"StaffHomeScreen"_s);
    auto* content = new QWidget;
    content->setObjectName(u"staffHomeContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);
    column->addWidget(buildGreeting());
    column->addWidget(buildTermBanner());
    column->addWidget(buildSyncCard());

    auto* section = Theme::label(u"Quick actions"_s, TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    section->setObjectName(u"quickActionsLabel"_s);
    // Works on a copy of the font and sets it back, since font() gives read-only access. The
    // capitals are a matter of drawing only; the label's text stays "Quick actions".
    QFont caps = section->font();
    caps.setCapitalization(QFont::AllUppercase);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    section->setFont(caps);
    column->addSpacing(4);
    column->addWidget(section);

    m_grid = new QWidget(content);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(kGridGap);
    m_gridLayout->setVerticalSpacing(kGridGap);
    // Equal stretch, together with the cards' ignored width hint, keeps both columns equally wide
    // however long a label is.
    m_gridLayout->setColumnStretch(0, 1);
    m_gridLayout->setColumnStretch(1, 1);
    column->addWidget(m_grid);
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageScrollArea(content));

    // The new value is ignored because showGreeting reads the session itself, which lets the
    // destinations listener call it too.
    m_sessionSubscription = container.listen(
        authSessionProvider, [this](const AsyncValue<AuthSession>&) { showGreeting(); }, true);
    m_termSubscription = container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>& next) { showTerm(next); }, true);
    m_pendingSubscription = container.listen(
        pendingCountProvider, [this](const AsyncValue<int>& next) { showPending(knownCount(next)); }, true);
    m_destinationsSubscription = container.listen(
        visibleStaffDestinationsProvider,
        [this](const QList<StaffDestination>& next) {
            showActions(next);
            // Any change the screen follows picks the headline again.
            showGreeting();
        },
        true);
    // The first values, before the listeners' first calls, so the screen is never drawn empty.
    showGreeting();
    // A listener may deliver the same values again; showPending and showActions then return early,
    // and the text setters merely write the same words.
    showTerm(container.read(currentTermSessionProvider));
    showPending(knownCount(container.read(pendingCountProvider)));
    showActions(container.read(visibleStaffDestinationsProvider));
}

StaffHomeScreen::~StaffHomeScreen() = default;

// Expects an hour from 0 to 23. Each limit belongs to the later greeting: 11:59 is still morning,
// 12:00 to 16:59 is afternoon, and from 17:00 it is evening. Midnight, hour 0, counts as morning.
QString StaffHomeScreen::headlineFor(int hour) {
    if (hour < 12) {
        return u"Good morning"_s;
    }
    if (hour < 17) {
        return u"Good afternoon"_s;
    }
    return u"Good evening"_s;
}

// Prefers the name, then the phone number, then a neutral welcome. Both are optional and may also
// be present but empty, so each is tested twice; a session with neither reads the same as no
// session.
QString StaffHomeScreen::greetingLineFor(const AsyncValue<AuthSession>& session) {
    if (session.hasValue()) {
        const AuthSession& s = session.value();
        if (s.name && !s.name->isEmpty()) {
            return *s.name;
        }
        if (s.phone && !s.phone->isEmpty()) {
            return *s.phone;
        }
    }
    return u"Welcome back."_s;
}

// Builds "term · session", for example "First Term · 2024/2025". The order of the tests matters: a
// usable value wins even if it is being read again, then comes the loading text, and what is left
// is treated as a failure with a hint to retry.
QString StaffHomeScreen::termLineFor(const AsyncValue<TermSession>& termSession) {
    QString first;
    QString second;
    // A value carried over from another account's token is not shown as this one's.
    if (termSession.hasValue() && !termSession.isReloading()) {
        first = termSession.value().term;
        second = termSession.value().session;
    } else if (termSession.isLoading()) {
        first = u"\u2014"_s;
        second = u"Loading\u2026"_s;
    } else {
        first = u"Term not loaded"_s;
        second = u"Pull to retry"_s;
    }
    // With an empty session the term stands alone, without a trailing separator.
    return second.isEmpty() ? first : first + u" \u00B7 "_s + second;
}

// The map is built once, on the first call. An id without an entry gets the staff blue, so a new
// destination works before a colour is chosen for it.
QColor StaffHomeScreen::accentFor(const QString& id) {
    static const QHash<QString, QColor> accents = {
        {u"attendance"_s, PaletteColors::kAccentGreen},       {u"results"_s, PaletteColors::kAccentOrange},
        {u"communication"_s, PaletteColors::kAccentCyan},     {u"lesson_plans"_s, PaletteColors::kAccentPurple},
        {u"documents"_s, PaletteColors::kAccentBlueGrey},     {u"appraisal"_s, PaletteColors::kAccentPink},
        {u"inventory"_s, PaletteColors::kAccentBrown},        {u"broadcast"_s, PaletteColors::kAccentDeepOrange},
        {u"announcements"_s, PaletteColors::kAccentRed},      {u"motivational"_s, PaletteColors::kAccentYellow},
        {u"accounts"_s, PaletteColors::kAccentIndigo},        {u"fees"_s, PaletteColors::kAccentLeafGreen},
        {u"report_card"_s, PaletteColors::kAccentDeepPurple}, {u"exams"_s, PaletteColors::kAccentTeal},
        {u"school_settings"_s, PaletteColors::kAccentSlate},  {u"academic_settings"_s, PaletteColors::kAccentBlue},
        {u"school_data"_s, PaletteColors::kAccentLightBlue},  {u"user_permissions"_s, PaletteColors::kAccentViolet},
        {u"qr_management"_s, PaletteColors::kAccentCharcoal}, {u"activity_log"_s, PaletteColors::kAccentGrey},
    };
    return accents.value(id, PaletteColors::kStaffBlue);
}

// The invalidations come before the first suspension, so they take effect at once and do not wait
// for the network. Awaiting the task waits for the flush only, not for the invalidated data to
// arrive.
QCoro::Task<> StaffHomeScreen::refresh() {
    ProviderContainer& container = m_container;
    container.invalidate(staffClassesProvider);
    container.invalidate(staffSubjectsProvider);
    container.invalidate(staffSettingsProvider);
    container.invalidate(currentTermSessionProvider);
    // The banner watches the term, which reloads now; the others reload when next read. Nothing of the
    // screen is touched after the flush, so it may be gone by then.
    std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    // The local shared_ptr lives in the coroutine's frame and keeps the engine alive until the
    // flush ends, even if the provider hands out another one meanwhile.
    co_await engine->flushCurrentShell();
}

// This and the next three return what the labels show now and compute nothing. The headline can
// therefore lag behind the clock until showGreeting runs again.
QString StaffHomeScreen::headline() const {
    return m_headline->text();
}

QString StaffHomeScreen::greetingLine() const {
    return m_greetingLine->text();
}

QString StaffHomeScreen::termLine() const {
    return m_termLine->text();
}

QString StaffHomeScreen::syncText() const {
    return m_syncText->text();
}

// The labels start empty and are filled by showGreeting. The box has no parent here; the page's
// layout takes it over when it is added.
QWidget* StaffHomeScreen::buildGreeting() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_headline = Theme::label(QString(), TextStyle::HeadlineSmall, {}, box);
    m_headline->setObjectName(u"greetingHeadline"_s);
    m_greetingLine = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant, box);
    m_greetingLine->setObjectName(u"greetingLine"_s);
    column->addWidget(m_headline);
    column->addWidget(m_greetingLine);
    return box;
}

// Only the term line changes later, through showTerm; the colours are fixed here. The text labels
// are created without a parent and get the card as theirs when the row joins its layout.
QWidget* StaffHomeScreen::buildTermBanner() {
    auto* card = new Card(Card::Style::Filled);
    card->setObjectName(u"termBanner"_s);
    card->setBackground(Theme::colors().primaryContainer);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconLabel(u"event"_s, Theme::colors().onPrimaryContainer, 28, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Theme::label(u"Current period"_s, TextStyle::LabelMedium, Theme::colors().onPrimaryContainer));
    m_termLine = Theme::label(QString(), TextStyle::TitleMedium, Theme::colors().onPrimaryContainer);
    m_termLine->setObjectName(u"termLine"_s);
    texts->addWidget(m_termLine);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

// Icon name, colours and text are left blank because they all depend on the pending count;
// showPending sets them together.
QWidget* StaffHomeScreen::buildSyncCard() {
    m_syncCard = new Card(Card::Style::Filled);
    m_syncCard->setObjectName(u"syncCard"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_syncIcon = new IconLabel(QString(), {}, 28, m_syncCard);
    row->addWidget(m_syncIcon, 0, Qt::AlignVCenter);
    m_syncText = Theme::label(QString(), TextStyle::TitleSmall);
    m_syncText->setObjectName(u"syncText"_s);
    row->addWidget(m_syncText, 1);
    m_syncCard->contentLayout()->addLayout(row);
    return m_syncCard;
}

// The hour comes from the clock provider rather than the system directly, so a replaced clock
// decides the greeting. Both values are read, not followed: the passing of time alone does not
// change the headline.
void StaffHomeScreen::showGreeting() {
    const QDateTime now = m_container.read(clockProvider)->now();
    m_headline->setText(headlineFor(now.time().hour()));
    m_greetingLine->setText(greetingLineFor(m_container.read(authSessionProvider)));
}

void StaffHomeScreen::showTerm(const AsyncValue<TermSession>& termSession) {
    m_termLine->setText(termLineFor(termSession));
}

// A count of 3 gives "3 item(s) waiting to sync" in the warning colours, 0 gives "All changes
// saved" in the success colours. An unchanged count returns before any restyling, so m_pending has
// to start at a value that is no real count; otherwise a first 0 would leave the card blank.
void StaffHomeScreen::showPending(int count) {
    if (count == m_pending) {
        return;
    }
    m_pending = count;
    const ColorScheme& c = Theme::colors();
    const bool waiting = count > 0;
    m_syncCard->setBackground(waiting ? c.warningContainer : c.successContainer);
    const QColor foreground = waiting ? c.onWarningContainer : c.onSuccessContainer;
    m_syncIcon->setIconName(waiting ? u"cloud_upload"_s : u"cloud_done"_s);
    m_syncIcon->setColor(foreground);
    m_syncText->setText(waiting ? QString::number(count) + u" item(s) waiting to sync"_s : u"All changes saved"_s);
    // The style is applied again with the colour, as the text has to stay readable on the
    // background just set.
    Theme::setTextStyle(m_syncText, TextStyle::TitleSmall, foreground);
}

// Rebuilds the whole grid when the list differs, rather than patching single cards, so pointers to
// cards must not be kept across a change of permissions.
void StaffHomeScreen::showActions(const QList<StaffDestination>& destinations) {
    QList<StaffDestination> actions;
    for (const StaffDestination& destination : destinations) {
        if (destination.id != u"home"_s) {
            actions.append(destination);
        }
    }
    // Compares id, label, icon and order. An unchanged list keeps its cards; with no cards yet the
    // rebuild runs anyway, which costs nothing for an empty list.
    if (actions == m_shownActions && !m_cards.isEmpty()) {
        return;
    }
    m_shownActions = actions;
    // A card may be the one being clicked: let it go after the event.
    for (Card* card : std::as_const(m_cards)) {
        // Deletion waits for the event loop, so the old card is hidden and taken out of the layout
        // now; otherwise it would share a cell with its successor until then.
        card->hide();
        m_gridLayout->removeWidget(card);
        card->deleteLater();
    }
    // The two lists run in parallel, entry i of one describing entry i of the other, so they are
    // cleared and filled together.
    m_cards.clear();
    m_cardIds.clear();
    for (int i = 0; i < actions.size(); ++i) {
        const StaffDestination& destination = actions[i];
        auto* card = new Card(Card::Style::Outlined, m_grid);
        card->setObjectName(u"action_"_s + destination.id);
        card->setClickable(true);
        card->setAccessibleName(destination.label);
        card->setMinimumHeight(kCardMinHeight);
        // The width hint is ignored so that a long label cannot widen its column; the height still
        // follows the content, down to the minimum above.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        card->setPadding(12);
        const QColor accent = accentFor(destination.id);
        auto* icon = new IconLabel(destination.icon, accent, 24, card);
        icon->setBackground(Theme::withAlpha(accent, 0.12), 40, 12);
        card->contentLayout()->addWidget(icon, 0, Qt::AlignLeft);
        auto* label = new ElidedLabel(destination.label, 2, card);
        Theme::setTextStyle(label, TextStyle::TitleSmall);
        card->contentLayout()->addWidget(label);
        card->contentLayout()->addStretch(1);
        // Copied for the lambda, because destination refers into a local list that is gone by the
        // time of a click.
        const QString id = destination.id;
        connect(card, &Card::clicked, this, [this, id] {
            // Calling an empty std::function throws, so without a callback a click does nothing.
            if (m_select) {
                m_select(id);
            }
        });
        // Fills row by row, left to right: card 0 goes to row 0, column 0, and card 5 to row 2,
        // column 1.
        m_gridLayout->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
        m_cardIds.append(id);
    }
}

}  // namespace zorvi
