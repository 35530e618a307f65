#include "shells/proprietor/screens/people/proprietor_people_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_academic_figures.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

QLabel* peopleText(const QString& text, TextStyle style, const QColor& color, QFont::Weight weight,
                   const QString& name) {
    QLabel* label = Theme::label(text, style, color);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    label->setObjectName(name);
    return label;
}

InfoCard* peopleClassRow(const ClassCount& entry) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"ClassRow"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        peopleText(entry.className, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold, u"className"_s), 1);
    row->addWidget(peopleText(QString::number(entry.count), TextStyle::TitleMedium, ProprietorColors::kPurple,
                              QFont::Bold, u"classCount"_s));
    card->contentLayout()->addLayout(row);
    return card;
}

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
        peopleText(person.name, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold, u"personName"_s));
    texts->addWidget(peopleText(enrolmentPersonDetail(person), TextStyle::BodySmall, PaletteColors::kInkMuted,
                                QFont::Normal, u"personDetail"_s));
    row->addLayout(texts, 1);
    row->addWidget(
        peopleText(person.date, TextStyle::LabelSmall, PaletteColors::kInkDisabled, QFont::Normal, u"personDate"_s));
    card->contentLayout()->addLayout(row);
    return card;
}

template <typename T, typename Row>
void peopleSection(QVBoxLayout* column, const QString& heading, const QList<T>& entries, Row row,
                   const QString& empty) {
    column->addWidget(sectionLabel(heading));
    if (entries.isEmpty()) {
        column->addWidget(emptyBox(empty));
        return;
    }
    for (const T& entry : entries) {
        column->addWidget(row(entry));
    }
}

QWidget* enrolmentPage(const EnrolmentData& enrolment) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    peopleSection(column, u"Enrolment by class"_s, enrolment.byClass, &peopleClassRow, u"No active students found."_s);
    peopleSection(
        column, u"New joiners this month"_s, enrolment.newJoiners,
        [](const EnrolmentPerson& p) { return peoplePersonRow(p, u"person_add_alt"_s, ProprietorColors::kGood); },
        u"No new joiners this month."_s);
    peopleSection(
        column, u"Recent leavers"_s, enrolment.leavers,
        [](const EnrolmentPerson& p) { return peoplePersonRow(p, u"person_remove"_s, ProprietorColors::kBad); },
        u"No recent leavers recorded."_s);
    column->addSpacing(24);
    column->addStretch(1);
    return scrollingPage(page);
}

}  // namespace

ProprietorPeopleScreen::ProprietorPeopleScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ProprietorPeopleScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ProprietorReportView(this);
    layout->addWidget(m_view);
    connect(m_view, &ProprietorReportView::retryRequested, this,
            [this] { retryProvider(m_container, proprietorEnrolmentProvider); });
    const auto show = [this](const AsyncValue<EnrolmentData>& value) { m_view->show(value, &enrolmentPage); };
    show(container.read(proprietorEnrolmentProvider));
    m_subscription = container.listen(proprietorEnrolmentProvider, show);
}

ProprietorPeopleScreen::~ProprietorPeopleScreen() = default;

QCoro::Task<> ProprietorPeopleScreen::refresh() {
    return refreshProvider(m_container, proprietorEnrolmentProvider);
}

}  // namespace zorvi
