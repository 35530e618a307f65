/*
 * Turns a list of communication notes into widgets: a message pane when the list is empty,
 * otherwise a column of cards in list order. The constructor hands the notes' provider and the
 * static content() to the inherited follow(), so the class keeps no state of its own. content()
 * builds each card with noteCard(), which adds its captioned parts through addNoteSection().
 */
#include "shells/parent/screens/teachers/parent_communication_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A caption in small grey capitals and the note's text under it.
void addNoteSection(QVBoxLayout* column, const QString& caption, const QString& text, const QString& name) {
    column->addWidget(sectionLabel(caption));
    QLabel* shown = Theme::label(text, TextStyle::BodyMedium, PaletteColors::kInk);
    shown->setObjectName(name);
    shown->setWordWrap(true);
    // A QLabel's text can't be selected by default; this lets a note be marked and copied with the
    // mouse.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
}

QWidget* noteCard(const ChildCommunicationEntry& note) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new IconLabel(u"person"_s, PaletteColors::kParentBlue, 18));
    QLabel* teacher = boldLabel(note.teacherName, TextStyle::TitleSmall, PaletteColors::kParentBlue);
    teacher->setObjectName(u"noteTeacher"_s);
    // The stretch of 1 gives the name all spare width, which pushes the time to the card's right
    // edge.
    heading->addWidget(teacher, 1);
    QLabel* written = Theme::label(prettyDate(note.createdAt, true), TextStyle::BodySmall, PaletteColors::kInkMuted);
    written->setObjectName(u"noteTime"_s);
    heading->addWidget(written);
    column->addLayout(heading);
    // The two parts are independent: a note with neither shows just its heading row. The test is
    // for presence, so a part that is present but blank still gets its caption.
    if (note.assignment) {
        addNoteSection(column, u"Assignment"_s, *note.assignment, u"noteAssignment"_s);
    }
    if (note.teacherComment) {
        addNoteSection(column, u"Comment"_s, *note.teacherComment, u"noteComment"_s);
    }
    auto* card = new ParentCard(body);
    card->setObjectName(u"noteCard"_s);
    return card;
}

}  // namespace

ParentCommunicationScreen::ParentCommunicationScreen(ProviderContainer& container, QWidget* parent)
    : ChildLoaderTab(container, u"forum"_s, parent) {
    setObjectName(u"ParentCommunicationScreen"_s);
    follow(childCommunicationsProvider, &ParentCommunicationScreen::content);
}

QWidget* ParentCommunicationScreen::content(const QList<ChildCommunicationEntry>& notes) {
    if (notes.isEmpty()) {
        return scrollableMessage(u"forum"_s, u"No communication notes yet."_s,
                                 u"Notes from class teachers will appear here."_s);
    }
    QList<QWidget*> cards;
    for (const ChildCommunicationEntry& note : notes) {
        cards.append(noteCard(note));
    }
    return cardColumn(cards);
}

}  // namespace zorvi
