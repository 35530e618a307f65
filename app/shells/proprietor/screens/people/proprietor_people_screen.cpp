/*
 * Turns an enrolment report into a scrolling page of three headed sections. The base class hands
 * enrolmentPage() to its report view along with each value it shows; the page is then built from
 * nothing, with the row functions drawing single entries through rowSection(). No widget here
 * keeps a link to the data, so a new value needs a new page.
 */
#include "shells/proprietor/screens/people/proprietor_people_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_academic_figures.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

InfoCard* peopleClassRow(const ClassCount& entry) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"ClassRow"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The name takes the stretch, so the count keeps its own width at the right edge of the card.
    row->addWidget(
        weightedLabel(entry.className, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold, u"className"_s), 1);
    row->addWidget(weightedLabel(QString::number(entry.count), TextStyle::TitleMedium, ProprietorColors::kPurple,
                                 QFont::Bold, u"classCount"_s));
    card->contentLayout()->addLayout(row);
    return card;
}

// Joiners and leavers share this row; only the icon and its colour tell them apart.
InfoCard* peoplePersonRow(const EnrolmentPerson& person, const QString& icon, const QColor& color) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"PersonRow"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* iconLabel = new IconLabel(icon, color, 22);
    iconLabel->setObjectName(u"personIcon"_s);
    row->addWidget(iconLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        weightedLabel(person.name, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold, u"personName"_s));
    texts->addWidget(weightedLabel(enrolmentPersonDetail(person), TextStyle::BodySmall, PaletteColors::kInkMuted,
                                   QFont::Normal, u"personDetail"_s));
    row->addLayout(texts, 1);
    row->addWidget(
        weightedLabel(person.date, TextStyle::LabelSmall, PaletteColors::kInkDisabled, QFont::Normal, u"personDate"_s));
    card->contentLayout()->addLayout(row);
    return card;
}

// Returns the scroll area that scrollingPage() puts around the page, not the page itself.
QWidget* enrolmentPage(const EnrolmentData& enrolment) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    rowSection(column, u"Enrolment by class"_s, enrolment.byClass, &peopleClassRow, u"No active students found."_s);
    // rowSection() calls its row with one entry, so the lambda supplies the icon and colour that
    // peoplePersonRow() also needs.
    rowSection(
        column, u"New joiners this month"_s, enrolment.newJoiners,
        [](const EnrolmentPerson& p) { return peoplePersonRow(p, u"person_add_alt"_s, ProprietorColors::kGood); },
        u"No new joiners this month."_s);
    rowSection(
        column, u"Recent leavers"_s, enrolment.leavers,
        [](const EnrolmentPerson& p) { return peoplePersonRow(p, u"person_remove"_s, ProprietorColors::kBad); },
        u"No recent leavers recorded."_s);
    column->addSpacing(24);
    // Takes up spare height, so that short lists stay at the top instead of spreading out.
    column->addStretch(1);
    return scrollingPage(page);
}

}  // namespace

// follow() shows the current value at once and then subscribes; it keeps a reference to the
// loader, so the loader must outlive the screen.
ProprietorPeopleScreen::ProprietorPeopleScreen(ProviderContainer& container, QWidget* parent)
    : ProprietorReportScreen(container, u"ProprietorPeopleScreen"_s, parent) {
    follow(proprietorEnrolmentProvider, &enrolmentPage);
}

}  // namespace zorvi
