/*
 * Shows the notes of the student picked above the list. A change in the pickers drops the old
 * student's subscription, subscribes to the new student's notes and shows what is known of them at
 * once; later updates come through the same rendering path. Each update rebuilds the rows from
 * scratch, then sets the state and the pager's page together, so the two describe the same
 * situation.
 */
#include "shells/staff/screens/messaging/communication_history_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/divider.h"
#include "core/ui/elided_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/messaging/communication_pickers.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A small heading and its text, under a note's first line.
void addPart(QVBoxLayout* column, const QString& heading, const QString& text) {
    column->addWidget(Theme::label(heading, TextStyle::LabelMedium, Theme::colors().primary));
    auto* body = Theme::label(text, TextStyle::BodyMedium);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
}

// Builds one note without a parent; the list layout takes it over on insertion. A part that is
// absent and a part that is present but empty are both left out, so neither leaves a heading with
// nothing under it.
QWidget* noteView(const CommunicationEntry& entry) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(4, 12, 4, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* teacher = new ElidedLabel(entry.teacherName);
    teacher->setFont(Theme::titleSmall());
    // The stretch gives the name all the width the date leaves, and the label elides a name that
    // is still too long.
    top->addWidget(teacher, 1);
    top->addWidget(Theme::label(entry.createdAt, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    column->addLayout(top);
    if (entry.assignment && !entry.assignment->isEmpty()) {
        addPart(column, u"Assignment"_s, *entry.assignment);
    }
    if (entry.teacherComment && !entry.teacherComment->isEmpty()) {
        addPart(column, u"Comment"_s, *entry.teacherComment);
    }
    return view;
}

}  // namespace

CommunicationHistoryScreen::CommunicationHistoryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"CommunicationHistoryScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(staffPagePadding());
    layout->setSpacing(16);
    m_pickers = new CommunicationPickers(container, this);
    layout->addWidget(m_pickers);

    // The message page says why there is no list: no student, no notes, or the failure.
    m_pager = new AsyncPager(this);
    m_message = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_pager->setEmptyPage(m_message);
    auto* list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The stretch stays the last item: rows are inserted before it, so a short list sits at the
    // top.
    m_listLayout->addStretch(1);
    m_pager->setContent(pageScrollArea(list));
    layout->addWidget(m_pager, 1);

    connect(m_pickers, &CommunicationPickers::studentChanged, this, [this] { followStudent(); });
    // The signal reports changes only, so the first page has to be set by hand.
    followStudent();
}

// Shared by the three states that have text instead of a list; it keeps state, label and page in
// step.
void CommunicationHistoryScreen::showMessage(State state, const QString& text) {
    m_state = state;
    m_message->setText(text);
    m_pager->showEmpty();
}

void CommunicationHistoryScreen::followStudent() {
    // Let go before the student is checked, so that clearing the choice also ends the updates for
    // the previous student, which would otherwise replace the prompt.
    m_notesSubscription = {};
    const std::optional<ClassStudent> student = m_pickers->chosenStudent();
    if (!student) {
        showMessage(State::NoStudent, u"Select a class and student."_s);
        return;
    }
    const auto notes = studentCommunicationsProvider(student->id);
    m_notesSubscription = m_container.listen(
        notes, [this](const AsyncValue<QList<CommunicationEntry>>& next) { show(next); }, true);
    // Shows the present value straight away instead of waiting for the next change.
    show(m_container.read(notes));
}

void CommunicationHistoryScreen::show(const AsyncValue<QList<CommunicationEntry>>& notes) {
    // Old rows go whatever the new value is. The widgets are deleted before the lists are cleared,
    // as the lists hold the only pointers kept to them.
    qDeleteAll(m_notes);
    qDeleteAll(m_dividers);
    m_notes.clear();
    m_dividers.clear();
    // A value is tested first, so notes stay listed while a reload runs or after one fails, as
    // long as the value is still carried along.
    if (notes.hasValue()) {
        const QList<CommunicationEntry>& entries = notes.value();
        if (entries.isEmpty()) {
            showMessage(State::Empty, u"No communication notes yet."_s);
            return;
        }
        int at = 0;
        for (const CommunicationEntry& entry : entries) {
            // Dividers go between notes only. Three notes fill positions 0 to 4 as note, line,
            // note, line, note, and the stretch ends up at 5.
            if (at > 0) {
                auto* line = new Divider;
                m_listLayout->insertWidget(at++, line);
                m_dividers.append(line);
            }
            QWidget* view = noteView(entry);
            m_listLayout->insertWidget(at++, view);
            m_notes.append(view);
        }
        m_state = State::Listed;
        m_pager->showContent();
    } else if (notes.hasError() && !notes.isLoading()) {
        // An error counts only once loading is over; during a retry the loading page shows
        // instead.
        showMessage(State::Failed, notes.error());
    } else {
        m_state = State::Loading;
        m_pager->showLoading();
    }
}

}  // namespace zorvi
