/*
 * Builds the academic settings page as a column of cards and keeps it in step with the user's
 * permissions. The constructor makes the cards through addEntry() and watches the permission
 * providers; a permission change or a click on a collapsible card then leads to update(). That
 * method works out visibility and open state from two sources, the providers and the set of
 * expanded keys, and makes or drops section bodies to match. The sections share one AcademicApi
 * made here, while the assessment profiles card has no body and pushes a separate page instead.
 */
#include "shells/staff/screens/academic/academic_settings_screen.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/platform/platform_providers.h"
#include "core/ui/card.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"
#include "shells/staff/data/academic/academic_api.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/subject_providers.h"
#include "shells/staff/screens/academic/class_teachers_section.h"
#include "shells/staff/screens/academic/subjects_section.h"
#include "shells/staff/screens/academic/supervisors_section.h"
#include "shells/staff/screens/assessment/assessment_profile_screen.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AcademicSettingsScreen::AcademicSettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_api(std::make_shared<const AcademicApi>(container.read(apiClientProvider))) {
    setObjectName(u"AcademicSettingsScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_noPermission = Theme::label(u"You do not have permission to view Academic Settings."_s, TextStyle::BodyLarge,
                                  Theme::colors().onSurfaceVariant);
    m_noPermission->setObjectName(u"noPermission"_s);
    m_noPermission->setAlignment(Qt::AlignCenter);
    m_noPermission->setWordWrap(true);
    outer->addWidget(m_noPermission);

    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(staffPagePadding());
    cards->setSpacing(12);
    m_scroll = pageScrollArea(m_cards);
    m_scroll->setObjectName(u"academicScroll"_s);
    outer->addWidget(m_scroll);

    // Cards appear in the order they are added to the column, so the assessment profiles card,
    // which does not go through addEntry(), has to be built between the second and third entries
    // to keep its place.
    addEntry(u"class_teachers"_s, canAssignClassTeachersProvider, u"groups"_s, u"Class Teachers"_s,
             u"Assign a teacher to each class"_s);
    addEntry(u"supervisors"_s, canManageLessonPlanSupervisorsProvider, u"supervisor_account"_s,
             u"Lesson Plan Supervisors"_s, u"Assign a supervisor to each teacher"_s);

    m_profiles = new Card(Card::Style::Outlined);
    m_profiles->setObjectName(u"assessmentProfilesEntry"_s);
    m_profiles->setPadding(0);
    auto* tile = new ListTile(u"Assessment Profiles"_s, u"Sections, CAs, grading bands, skills, layout, term freeze"_s);
    // The whole card takes the click, so the tile inside it is not clickable itself.
    tile->setClickable(false);
    QFont titleFont = Theme::titleMedium();
    titleFont.setWeight(QFont::DemiBold);
    tile->setTitleFont(titleFont);
    tile->setTrailingWidget(new IconLabel(u"chevron_right"_s, Theme::colors().onSurfaceVariant, 24));
    // The card and the tile grow no taller than their size hints, worked out at their preferred widths; in a narrow
    // window the subtitle takes a second line, so both take their height for their width (the column's stretch takes
    // the rest).
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_profiles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_profiles->contentLayout()->addWidget(tile);
    m_profiles->setClickable(true);
    // The navigator is looked up at the moment of the click, and when there is none the click does
    // nothing.
    connect(m_profiles, &Card::clicked, this, [this] {
        if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
            navigator->router()->pushPage(new AssessmentProfileScreen(m_container));
        }
    });
    cards->addWidget(m_profiles);

    addEntry(u"subjects"_s, canManageSubjectsProvider, u"menu_book"_s, u"Subjects"_s,
             u"Create subjects and assign teachers to them"_s);
    // The stretch comes after the last card and holds the cards at the top; an entry added after
    // it would sit below the empty space.
    cards->addStretch(1);

    // The callbacks ignore the values they are given, because update() reads each gate from the
    // container again. A gate for a new card must be added here too, or the card would not follow
    // a permission change while the page is open.
    for (const Provider<bool>* gate : {&canAssignClassTeachersProvider, &canManageLessonPlanSupervisorsProvider,
                                       &canManageAssessmentProfileProvider, &canManageSubjectsProvider}) {
        m_gates.push_back(container.listen(*gate, [this](bool, bool) { update(); }));
    }
    update();
}

AcademicSettingsScreen::~AcademicSettingsScreen() = default;

// Needs the layout of m_cards to exist already. Only the gate's address is stored, so the provider
// passed in must outlive the screen.
void AcademicSettingsScreen::addEntry(const QString& key, const Provider<bool>& gate, const QString& icon,
                                      const QString& title, const QString& subtitle) {
    auto* card = new CollapsibleCard(icon, title, subtitle);
    card->setObjectName(key + u"Entry"_s);
    connect(card, &CollapsibleCard::expandedChanged, this, [this, key](bool expanded) {
        if (m_updating) {
            return;
        }
        if (expanded) {
            m_expanded.insert(key);
        } else {
            m_expanded.remove(key);
        }
        update();
    });
    static_cast<QVBoxLayout*>(m_cards->layout())->addWidget(card);
    m_entries.append({key, &gate, card});
}

CollapsibleCard* AcademicSettingsScreen::entry(const QString& key) const {
    for (const Entry& e : m_entries) {
        if (e.key == key) {
            return e.card;
        }
    }
    return nullptr;
}

// The keys must match those given to addEntry(). A key that is neither of the first two gets the
// subjects section, so a new entry needs its own branch here.
QWidget* AcademicSettingsScreen::makeSection(const QString& key) {
    std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    if (key == u"class_teachers"_s) {
        return new ClassTeachersSection(m_api, clock);
    }
    if (key == u"supervisors"_s) {
        return new SupervisorsSection(m_api, clock);
    }
    return new SubjectsSection(m_container, m_api, clock);
}

void AcademicSettingsScreen::update() {
    // Any expandedChanged raised by setExpanded() below is ignored while this flag is set. Without
    // it, hiding an open card would erase its key and call update() again from inside the loop.
    const QScopedValueRollback<bool> updating(m_updating, true);
    bool any = m_container.read(canManageAssessmentProfileProvider);
    m_profiles->setVisible(any);
    for (const Entry& e : m_entries) {
        const bool shown = m_container.read(*e.gate);
        any = any || shown;
        e.card->setVisible(shown);
        // A card that loses its permission is closed, but its key stays in m_expanded. For
        // example, with "subjects" open, losing the permission drops the section, and getting it
        // back opens the card again with a newly made one.
        const bool open = shown && m_expanded.contains(e.key);
        e.card->setExpanded(open);
        // A section lives only while its card is open.
        if (open && !e.card->body()) {
            e.card->setBody(makeSection(e.key));
        } else if (!open && e.card->body()) {
            e.card->setBody(nullptr);
        }
    }
    m_noPermission->setVisible(!any);
    m_scroll->setVisible(any);
}

}  // namespace zorvi
