/*
 * Builds a column of three sections: the child with a fee card, the latest announcement and a grid
 * of quick links. Two subscriptions made in the constructor feed the child and announcement
 * sections; each change of child drops the fee subscription and makes a new one for that child's
 * balance. The two loading slots go between a skeleton, an error with a retry and the content,
 * each with its own settled flag. A retry or a refresh only invalidates or refreshes providers,
 * and the subscriptions bring the result to the screen.
 */
#include "shells/parent/screens/home/parent_home_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/ui/card.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The key serves twice: it is passed to the select action and it ends the tile's object name, as
// in "quickLink_fees".
struct QuickLink {
    QString key;
    QString label;
    QString icon;
    QColor color;
};

// Each key has to be one of the destination keys in parent_destinations.cpp. The label is free to
// differ: "fees" reads "Pay fees" here and "Fees" there.
const QList<QuickLink>& quickLinkTable() {
    static const QList<QuickLink> links = {
        {u"attendance"_s, u"Attendance"_s, u"checklist"_s, PaletteColors::kAccentGreen},
        {u"results"_s, u"Results"_s, u"grade"_s, PaletteColors::kAccentLightBlue},
        {u"fees"_s, u"Pay fees"_s, u"account_balance_wallet"_s, PaletteColors::kAccentOrange},
    };
    return links;
}

// Changes only the text colour role on a copy of the widget's palette, so its other colours stay
// as they were.
void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The selected child's fee position; a change between paid and outstanding fades its colour over 200 ms.
class HomeFeeCard : public Card {
public:
    // Heading, icons and amount start without text or colour; showBalance() fills them in, so it
    // has to be called once before the card is of use.
    explicit HomeFeeCard(std::function<void()> onTap) : Card(Card::Style::Filled) {
        setObjectName(u"feeCard"_s);
        setPadding(16);
        setClickable(true);
        connect(this, &Card::clicked, this, [onTap = std::move(onTap)] { onTap(); });
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        m_icon = new IconLabel(QString(), {}, 22);
        heading->addWidget(m_icon);
        m_heading = boldLabel(QString(), TextStyle::TitleSmall, {});
        m_heading->setObjectName(u"feeHeading"_s);
        heading->addWidget(m_heading, 1);
        m_chevron = new IconLabel(u"chevron_right"_s, {}, 22);
        heading->addWidget(m_chevron);
        contentLayout()->addLayout(heading);
        m_amount = boldLabel(QString(), TextStyle::TitleLarge, {});
        m_amount->setObjectName(u"feeAmount"_s);
        contentLayout()->addWidget(m_amount);
        m_period = Theme::label(QString(), TextStyle::BodySmall, PaletteColors::kInkMuted);
        m_period->setObjectName(u"feePeriod"_s);
        contentLayout()->addWidget(m_period);
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(200);
        connect(m_fade, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& colour) { setBackground(colour.value<QColor>()); });
    }

    // Without a fee record the card shows outstanding even at a balance of 0; with a record, 0 or
    // a credit counts as paid.
    void showBalance(const parent::FeeBalance& balance) {
        // A balance that is no number is not paid.
        const bool paid = balance.hasRecord && balance.balance <= 0;
        const QColor ink = paid ? PaletteColors::kSuccess : PaletteColors::kDanger;
        const QColor fill = paid ? PaletteColors::kSuccessFill : PaletteColors::kDangerFill;
        // Fades only when an earlier state is known and differs, so a new card takes its colour at
        // once. Starting from the current background lets a change in the middle of a fade go on
        // from the colour on screen.
        if (m_paid && *m_paid != paid) {
            m_fade->stop();
            m_fade->setStartValue(background());
            m_fade->setEndValue(fill);
            m_fade->start();
        } else if (m_fade->state() != QAbstractAnimation::Running) {
            // Reached on the first balance or an unchanged state. During a fade this is skipped,
            // because the colour would jump to the end and then be pulled back by the next
            // animation step.
            setBackground(fill);
        }
        m_paid = paid;
        m_icon->setIconName(paid ? u"check_circle"_s : u"warning_amber"_s);
        m_icon->setColor(ink);
        m_chevron->setColor(ink);
        m_heading->setText(paid ? u"Fees fully paid"_s : u"Fees outstanding"_s);
        setInk(m_heading, ink);
        // A credit is shown as nothing owed: -500 becomes 0 here, while 1500 is shown as it is.
        m_amount->setText(u"Balance: "_s + formatNaira(balance.balance > 0 ? balance.balance : 0));
        setInk(m_amount, ink);
        m_period->setText(feePeriodParts(balance).join(u" · "_s));
        // Without a term the whole period line is hidden, whatever parts feePeriodParts() gives.
        m_period->setVisible(!balance.term.isEmpty());
    }

private:
    // Empty until the first balance, which tells "not shown yet" from "outstanding".
    std::optional<bool> m_paid;
    IconLabel* m_icon = nullptr;
    IconLabel* m_chevron = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_period = nullptr;
    QVariantAnimation* m_fade = nullptr;
};

// The tap action is moved into the card, which wraps the whole body, so title, text and date act
// as one target.
QWidget* announcementTile(const Announcement& announcement, std::function<void()> onTap) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title = boldLabel(announcement.title, TextStyle::TitleSmall, PaletteColors::kInk);
    title->setObjectName(u"announcementTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = new ElidedLabel(announcement.body, 3);
    text->setObjectName(u"announcementBody"_s);
    column->addWidget(text);
    QLabel* date =
        Theme::label(prettyDate(announcement.createdAt, true), TextStyle::BodySmall, PaletteColors::kInkMuted);
    date->setObjectName(u"announcementDate"_s);
    column->addWidget(date);
    auto* tile = new ParentCard(body, 14, std::move(onTap));
    tile->setObjectName(u"announcementTile"_s);
    return tile;
}

Card* quickLinkTile(const QuickLink& link, const SelectParentDestination& select) {
    auto* tile = new Card(Card::Style::Outlined);
    tile->setObjectName(u"quickLink_"_s + link.key);
    tile->setBackground(PaletteColors::kWhite);
    tile->setBorderColor(PaletteColors::kHairline);
    tile->setMinimumHeight(88);
    tile->setPadding(14);
    tile->setClickable(true);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Copies of the action and the key are captured, since the click comes long after the
    // references passed in have gone. With the tile as context, the connection ends together with
    // it.
    QObject::connect(tile, &Card::clicked, tile, [select, key = link.key] { select(key); });
    tile->contentLayout()->addWidget(new IconLabel(link.icon, link.color, 28), 0, Qt::AlignLeft);
    tile->contentLayout()->addStretch(1);
    auto* label = new ElidedLabel(link.label, 2);
    QFont font = Theme::font(TextStyle::TitleSmall);
    font.setBold(true);
    label->setFont(font);
    tile->contentLayout()->addWidget(label);
    return tile;
}

}  // namespace

ParentHomeScreen::ParentHomeScreen(ProviderContainer& container, SelectParentDestination select, QWidget* parent)
    : QWidget(parent), m_container(container), m_select(std::move(select)) {
    setObjectName(u"ParentHomeScreen"_s);
    QVBoxLayout* column = sectionsColumn(this);

    m_childSection = new QWidget;
    m_childSection->setObjectName(u"childSection"_s);
    m_childColumn = new QVBoxLayout(m_childSection);
    m_childColumn->setContentsMargins(0, 0, 0, 0);
    m_childColumn->setSpacing(12);
    column->addWidget(m_childSection);

    column->addWidget(sectionLabel(u"Latest announcement"_s));
    m_announcementSection = newSlot();
    m_announcementSection->setObjectName(u"announcementSection"_s);
    column->addWidget(m_announcementSection);

    column->addWidget(sectionLabel(u"Quick links"_s));
    auto* links = new QGridLayout;
    links->setSpacing(12);
    links->setColumnStretch(0, 1);
    links->setColumnStretch(1, 1);
    for (const QuickLink& link : quickLinkTable()) {
        Card* tile = quickLinkTile(link, m_select);
        // The count before appending gives the cell in a grid two columns wide: links 0, 1 and 2
        // land at (0,0), (0,1) and (1,0).
        const int index = int(m_quickLinks.size());
        links->addWidget(tile, index / 2, index % 2);
        m_quickLinks.append(tile);
    }
    column->addLayout(links);
    column->addStretch(1);

    // The subscriptions come last because their handlers fill the sections created above, which
    // have to exist when a first value is delivered.
    m_announcementSubscription = m_container.listen(
        latestAnnouncementsProvider, [this](const AsyncValue<QList<Announcement>>& value) { showAnnouncements(value); },
        true);
    m_childSubscription = m_container.listen(
        selectedChildProvider, [this](const std::optional<Child>& child) { showChild(child); }, true);
}

ParentHomeScreen::~ParentHomeScreen() = default;

// Rebuilds the whole child section. Afterwards either the banner stands alone, with no slot and no
// fee subscription, or m_childId, m_feeSlot and the subscription all belong to the same child.
void ParentHomeScreen::showChild(const std::optional<Child>& child) {
    // Dropped first, so that no balance of the previous child can arrive while its slot is being
    // taken down. The pointers are cleared before clearLayout() removes the widgets they refer to.
    m_feeSubscription = {};
    m_feeCard = nullptr;
    m_feeSlot = nullptr;
    m_feeSettled = false;
    m_childId = child ? std::optional(child->id) : std::nullopt;
    clearLayout(m_childColumn);
    if (!child) {
        Banner* banner = infoBanner(
            u"info"_s, u"No children are linked to this phone number yet. Please contact the school office."_s,
            PaletteColors::kNoticeText, PaletteColors::kNoticeFill);
        banner->setObjectName(u"noChildBanner"_s);
        m_childColumn->addWidget(banner);
        return;
    }
    m_childColumn->addWidget(childBanner(*child, false));
    // The slot has to be in place before listening, since showFeeBalance() writes into it.
    m_feeSlot = newSlot();
    m_childColumn->addWidget(m_feeSlot);
    m_feeSubscription = m_container.listen(
        childFeeBalanceProvider(child->id),
        [this](const AsyncValue<parent::FeeBalance>& value) { showFeeBalance(value); }, true);
}

// Runs only through the subscription made in showChild(), so a child id and a slot are present
// here. A loaded value is tested before an error, and a value that is reloading counts as neither.
void ParentHomeScreen::showFeeBalance(const AsyncValue<parent::FeeBalance>& value) {
    if (keepsShown(value, m_feeSettled)) {
        return;
    }
    if (value.hasValue() && !value.isReloading()) {
        m_feeSettled = true;
        // A card already on show is reused, as it remembers its last state and can fade to the new
        // one. The cast gives null when there is no card, and a new one is made.
        auto* card = dynamic_cast<HomeFeeCard*>(m_feeCard);
        if (!card) {
            card = new HomeFeeCard([this] { m_select(u"fees"_s); });
            fillSlot(m_feeSlot, card);
            m_feeCard = card;
        }
        card->showBalance(value.value());
        return;
    }
    // Cleared before the slot is refilled, so feeCard() gives none during an error or loading and
    // the next balance builds a new card.
    m_feeCard = nullptr;
    if (value.hasError() && !value.isReloading()) {
        m_feeSettled = true;
        // The id is copied, so the retry asks again for the child whose balance failed and doesn't
        // depend on m_childId later.
        const qint64 id = *m_childId;
        fillSlot(m_feeSlot,
                 miniError(value.error(), [this, id] { m_container.invalidate(childFeeBalanceProvider(id)); }));
        return;
    }
    m_feeSettled = false;
    fillSlot(m_feeSlot, skeletonBox(100));
}

void ParentHomeScreen::showAnnouncements(const AsyncValue<QList<Announcement>>& value) {
    if (keepsShown(value, m_announcementsSettled)) {
        return;
    }
    // Settled means that a value or an error has arrived and no reload is under way; until then
    // the skeleton is shown.
    m_announcementsSettled = (value.hasValue() || value.hasError()) && !value.isReloading();
    if (!m_announcementsSettled) {
        fillSlot(m_announcementSection, skeletonBox(90));
    } else if (value.hasValue() && value.value().isEmpty()) {
        QLabel* none = Theme::label(u"No announcements yet."_s, TextStyle::BodyMedium, PaletteColors::kInkMuted);
        auto* card = new ParentCard(none);
        card->setObjectName(u"noAnnouncements"_s);
        fillSlot(m_announcementSection, card);
    } else if (value.hasValue()) {
        // Only the first entry of the list is shown, and a tap opens the announcements destination
        // rather than that entry.
        fillSlot(m_announcementSection,
                 announcementTile(value.value().first(), [this] { m_select(u"announcements"_s); }));
    } else {
        fillSlot(m_announcementSection,
                 miniError(value.error(), [this] { m_container.invalidate(latestAnnouncementsProvider); }));
    }
}

QCoro::Task<> ParentHomeScreen::refresh() {
    return safeRefresh([this] { return reload(); });
}

// The balance is only invalidated, and only with a child selected; its subscription shows the new
// value whenever it comes. The announcements alone are awaited, which sets how long the refresh
// lasts. Their result isn't used here, since showAnnouncements() gets it by its own subscription.
QCoro::Task<> ParentHomeScreen::reload() {
    if (m_childId) {
        m_container.invalidate(childFeeBalanceProvider(*m_childId));
    }
    m_container.invalidate(latestAnnouncementsProvider);
    QCoro::Task<AsyncValue<QList<Announcement>>> arriving = m_container.refresh(latestAnnouncementsProvider);
    co_await arriving;
}

}  // namespace zorvi
