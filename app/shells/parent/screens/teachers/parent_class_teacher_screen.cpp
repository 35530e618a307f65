/*
 * Shows the class teacher of the selected child by joining two sources: the selected child and the
 * school's list of class teachers. Each has its own subscription, and its latest value is kept in
 * m_child or m_teachers, so a change in one can be drawn with what is known of the other. The
 * constructor follows the child, and the first child that arrives starts the subscription to the
 * teachers. From then on showChild() and showTeachers() both hand the view a builder, which ends
 * in content(). Without a child a message page takes the view's place.
 */
#include "shells/parent/screens/teachers/parent_class_teacher_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/divider.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/screens/school/school_list_screen.h"
#include "shells/parent/widgets/parent_ui.h"
#include "shells/parent/widgets/refreshable_async.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* smallGrey(const QString& text, const QString& name) {
    QLabel* label = Theme::label(text, TextStyle::BodySmall, PaletteColors::kInkMuted);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// A label in a 100-point column beside its value, both from the top; the value wraps.
QWidget* teacherDetailRow(const QString& label, const QString& value, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* caption = Theme::label(label, TextStyle::BodySmall, PaletteColors::kInkMuted);
    // The same width in each row makes the values of department and phone start at one line.
    caption->setFixedWidth(100);
    layout->addWidget(caption, 0, Qt::AlignTop);
    QLabel* shown = Theme::label(value, TextStyle::TitleSmall, PaletteColors::kInk);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

QWidget* teacherCard(const ClassTeacher& teacher) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(14);
    auto* icon = new IconLabel(u"school"_s, PaletteColors::kParentBlue, 26);
    icon->setBackground(Theme::colors().primaryContainer, 48, 10);
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(sectionLabel(u"Class teacher"_s));
    QLabel* name = boldLabel(teacher.teacherName, TextStyle::TitleMedium, PaletteColors::kInk);
    name->setObjectName(u"teacherName"_s);
    name->setWordWrap(true);
    names->addWidget(name);
    // The class is a plain string, so an empty one means there is nothing to show; department and
    // phone are optionals and are tested for presence instead.
    if (!teacher.className.isEmpty()) {
        names->addWidget(smallGrey(teacher.className, u"teacherClass"_s));
    }
    heading->addLayout(names, 1);
    column->addLayout(heading);
    if (teacher.department) {
        column->addWidget(new Divider);
        column->addWidget(teacherDetailRow(u"Department"_s, *teacher.department, u"teacherDepartment"_s));
    }
    if (teacher.phoneNumber) {
        column->addWidget(teacherDetailRow(u"Phone"_s, *teacher.phoneNumber, u"teacherPhone"_s));
    }
    column->addWidget(new Divider);
    column->addWidget(
        smallGrey(u"For academic questions about your child (assignments, behaviour, progress), please "
                  u"reach out to the class teacher first."_s,
                  u"teacherNote"_s));
    auto* card = new ParentCard(body, 16);
    card->setObjectName(u"teacherCard"_s);
    return card;
}

// Stands in for teacherCard() when findForClass() returns no teacher for the child's class.
QWidget* noTeacherCard() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(boldLabel(u"No class teacher assigned"_s, TextStyle::TitleSmall, PaletteColors::kInk));
    column->addWidget(smallGrey(u"The school has not assigned a teacher to this class yet. Please check back later."_s,
                                u"noTeacherHint"_s));
    auto* card = new ParentCard(body, 16);
    card->setObjectName(u"noTeacherCard"_s);
    return card;
}

}  // namespace

ParentClassTeacherScreen::ParentClassTeacherScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ParentClassTeacherScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);
    // This page must be added first: showsNoChild() and showChild() both refer to it by index 0.
    m_pages->addWidget(scrollableMessage(u"school"_s, u"No child selected."_s));
    // The first callback returns a task that can be waited for until the reload settles; the
    // second only marks the provider as out of date and returns.
    m_view = new RefreshableAsync(
        m_container, [this] { return reloadSchoolLoader(&m_container, &allClassTeachersProvider); },
        [this] { m_container.invalidate(allClassTeachersProvider); });
    m_pages->addWidget(m_view);
    // Subscribed last, because showChild() uses both m_pages and m_view and they must exist before
    // its first call.
    m_childSubscription = m_container.listen(
        selectedChildProvider, [this](const std::optional<Child>& child) { showChild(child); }, true);
}

ParentClassTeacherScreen::~ParentClassTeacherScreen() = default;

bool ParentClassTeacherScreen::showsNoChild() const {
    return m_pages->currentIndex() == 0;
}

QCoro::Task<> ParentClassTeacherScreen::refresh() {
    if (!m_child) {
        // With no child there is no teacher on screen to refresh, so the caller gets a task that
        // completes at once and the list is not reloaded.
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_view->refresh();
}

void ParentClassTeacherScreen::showChild(const std::optional<Child>& child) {
    // Stored before anything else, because showTeachers() reads m_child and would draw nothing if
    // it were called from listen() below while the child was still unset.
    m_child = child;
    if (!child) {
        // Only the page changes. The subscription to the teachers, once started, goes on, so the
        // next child finds the current list in m_teachers.
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentWidget(m_view);
    // The list is the school's, the same for every child: listened to once, from the first child on.
    if (!m_listening) {
        // Set before listen(), so that a call of showChild() made during it takes the other branch
        // and does not subscribe a second time.
        m_listening = true;
        m_teachersSubscription = m_container.listen(
            allClassTeachersProvider,
            [this](const AsyncValue<QList<ClassTeacher>>& teachers) { showTeachers(teachers); }, true);
    } else {
        // The list on screen serves this child too, even while it reloads.
        m_view->rebuild(m_teachers, builder(*child));
    }
}

void ParentClassTeacherScreen::showTeachers(const AsyncValue<QList<ClassTeacher>>& teachers) {
    // Kept even when no child is selected. If the list reloads while the message page is up,
    // nothing is drawn, but showChild() later rebuilds the view from this value.
    m_teachers = teachers;
    if (!m_child) {
        return;
    }
    m_view->setValue(teachers, builder(*m_child));
}

std::function<QWidget*(const QList<ClassTeacher>&)> ParentClassTeacherScreen::builder(const Child& child) {
    // The child is captured by copy, so the function can still be called after the reference
    // passed in has ended. It does not hold the screen, which requires content() to be static.
    return [child](const QList<ClassTeacher>& list) { return content(child, list); };
}

QWidget* ParentClassTeacherScreen::content(const Child& child, const QList<ClassTeacher>& teachers) {
    // The teacher is looked up anew at each build, by the child's class name, so a child in
    // another class gets the right card from the same list.
    const std::optional<ClassTeacher> teacher = findForClass(teachers, child.className);
    // The child's banner comes first in both cases. The optional is dereferenced only when it
    // holds a teacher; otherwise the card for an unassigned class is used.
    return cardColumn({childBanner(child, true), teacher ? teacherCard(*teacher) : noTeacherCard()});
}

}  // namespace zorvi
