// The editor of the profile card: components, total marks, grading bands, skills and layout switches. Every
// edit replaces one item of the draft; only the pieces that follow the draft are updated, so the field being
// typed in keeps its focus and text.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>

#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/palette_colors.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/assessment/assessment_profile_screen.h"
#include "shells/staff/screens/assessment/draft_text_cell.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Both patterns describe a single character, not a whole number, so neither says anything about an
// empty cell or, for kDecimal, a text such as "1.2.3". Turning the text into a value is left to
// fieldInteger(), fieldDecimal() and toLongLong() in the cells' handlers.
const QRegularExpression kDigits(u"[0-9]"_s);
const QRegularExpression kDecimal(u"[0-9.]"_s);

QLabel* subHeading(const QString& text) {
    auto* label = Theme::label(text.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QLabel* help(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// Pairs a label with a pointer to the layout flag it switches, so one loop in buildEditor() makes
// the whole block. The label also goes into the object name "layout:" plus label, so rewording it
// changes that name too. Keep the array size equal to the number of entries: a larger size would
// leave null pointers at the end, which the loop would dereference.
constexpr std::array<std::pair<const char*, bool AssessmentLayout::*>, 9> kLayoutToggles{{
    {"Position in class", &AssessmentLayout::showPosition},
    {"Class average", &AssessmentLayout::showClassAverage},
    {"Highest in class", &AssessmentLayout::showHighest},
    {"Attendance block", &AssessmentLayout::showAttendance},
    {"Teacher's comment", &AssessmentLayout::showTeacherComment},
    {"Principal's / head teacher's comment", &AssessmentLayout::showPrincipalComment},
    {"Next term begins", &AssessmentLayout::showNextTerm},
    {"Cumulative performance", &AssessmentLayout::showCumulative},
    {"Grading key", &AssessmentLayout::showGradingKey},
}};

}  // namespace

// The starting value is set before the signal is connected, so building a switch does not run
// onChange and cannot count as an edit. A caller whose other widgets depend on the value has to
// set them up itself.
QWidget* AssessmentProfileScreen::toggle(const QString& label, bool value, std::function<void(bool)> onChange) {
    auto* box = new QCheckBox(label);
    box->setChecked(value);
    connect(box, &QCheckBox::toggled, this, [onChange = std::move(onChange)](bool on) { onChange(on); });
    return box;
}

// Rebuilds the whole form from the controller's draft. showState() calls it after storing the new
// state and refilling m_bandIds and m_groupIds. That order matters, because the rows find their
// band or group through those ids and the notice banner is filled from m_shown.
void AssessmentProfileScreen::buildEditor() {
    // A layout item does not own its widget, so both are deleted. The widgets go at once, which
    // leaves members such as m_totalBar, m_bandList and m_noticeBanner pointing at deleted objects
    // until they are assigned again below; nothing may use them in between.
    while (QLayoutItem* item = m_editorLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The cards in these maps were deleted with the old form. Left in, they would be visited by
    // updateRemoveButtons() at the end.
    m_bandCards.clear();
    m_groupCards.clear();

    m_editorLayout->addWidget(subHeading(u"Components"_s));
    m_editorLayout->addWidget(
        help(u"Pick which of the seven fixed slots this section uses, rename them, and set their maximum. The enabled "
             "maximums must add up to the total marks below. Disabled slots do not appear on the report card and do "
             "not contribute to the total."_s));
    // Components are addressed by index, unlike bands and skill groups: this form has no way to
    // add or remove one, so an index keeps its meaning as long as the form stands.
    for (int i = 0; i < draft().components.size(); ++i) {
        m_editorLayout->addWidget(componentRow(i));
    }

    // The cell gets one function that reads its text from the draft and one that writes typed text
    // back. The reader goes through draft(), the controller's current state, rather than a value
    // captured while building.
    auto* total = new DraftTextCell(
        u"Total marks"_s, [this] { return QString::number(draft().totalMarks); },
        [this](const QString& text) {
            // The text is captured by reference, which holds only while editDraft() runs the
            // change within this call. A change that is kept for later would need a copy.
            controller()->editDraft([&text](AssessmentDraft& d) { d.totalMarks = fieldInteger(text); });
        });
    total->setObjectName(u"totalMarks"_s);
    total->setHint(u"100"_s);
    total->setAllowedCharacters(kDigits);
    m_editorLayout->addWidget(total);
    m_totalBar = new LinearProgress;
    m_editorLayout->addWidget(m_totalBar);
    m_totalLine = Theme::label({}, TextStyle::TitleSmall);
    m_totalLine->setObjectName(u"totalLine"_s);
    m_totalLine->setWordWrap(true);
    m_editorLayout->addWidget(m_totalLine);

    m_editorLayout->addWidget(subHeading(u"Grading bands"_s));
    m_editorLayout->addWidget(help(
        u"Every score from 0 to the total marks must belong to exactly one band, with no gaps and no overlaps."_s));
    // The rows sit in a container of their own, so addBand() can append to m_bandList and the new
    // row still lands above the "Add band" button. The skill groups below are arranged the same
    // way.
    auto* bands = new QWidget;
    m_bandList = new QVBoxLayout(bands);
    m_bandList->setContentsMargins(0, 0, 0, 0);
    for (int id : m_bandIds) {
        m_bandList->addWidget(bandRow(id));
    }
    m_editorLayout->addWidget(bands);
    auto* addBandButton = new Button(u"add"_s, u"Add band"_s, Button::Variant::Outlined);
    addBandButton->setObjectName(u"addBandButton"_s);
    connect(addBandButton, &QPushButton::clicked, this, [this] { addBand(); });
    m_editorLayout->addWidget(addBandButton, 0, Qt::AlignLeft);

    m_editorLayout->addWidget(subHeading(u"Skills"_s));
    // The handler uses m_skillsBody, which is created a few lines further down; that works because
    // the member is read when the switch is flipped. Switching off hides the block and clears the
    // flag but leaves the scale and the groups in the draft, so switching on again brings them
    // back.
    auto* skillsSwitch = toggle(u"Enable skills on the report card"_s, draft().skillsEnabled, [this](bool on) {
        m_skillsBody->setVisible(on);
        controller()->editDraft([on](AssessmentDraft& d) { d.skillsEnabled = on; });
    });
    skillsSwitch->setObjectName(u"skillsSwitch"_s);
    m_editorLayout->addWidget(skillsSwitch);
    m_editorLayout->addWidget(
        help(u"When off, the skills block is not rendered and teachers are not asked to rate them."_s));
    m_skillsBody = new QWidget;
    m_skillsBody->setObjectName(u"skillsBody"_s);
    auto* skills = new QVBoxLayout(m_skillsBody);
    skills->setContentsMargins(0, 0, 0, 0);
    auto* scaleRow = new QHBoxLayout;
    // One builder serves both ends of the scale, with the pointer to member choosing which one the
    // cell reads and writes.
    const auto scaleEnd = [this](const char* name, qint64 SkillScale::*end) {
        auto* cell = new DraftTextCell(
            QString::fromLatin1(name), [this, end] { return QString::number(draft().skillScale.*end); },
            [this, end](const QString& text) {
                // Text that is not a whole number leaves the draft as it was. With a scale maximum
                // of 5, emptying the cell keeps 5 in the draft, and typing 7 then replaces it.
                bool ok = false;
                const qint64 value = text.trimmed().toLongLong(&ok);
                if (ok) {
                    controller()->editDraft([end, value](AssessmentDraft& d) { d.skillScale.*end = value; });
                }
            });
        cell->setAllowedCharacters(kDigits);
        return cell;
    };
    DraftTextCell* scaleMin = scaleEnd("Scale min", &SkillScale::min);
    scaleMin->setObjectName(u"scaleMin"_s);
    DraftTextCell* scaleMax = scaleEnd("Scale max", &SkillScale::max);
    scaleMax->setObjectName(u"scaleMax"_s);
    scaleRow->addWidget(scaleMin);
    scaleRow->addWidget(scaleMax);
    skills->addLayout(scaleRow);
    auto* labels = new DraftTextCell(
        u"Scale labels (comma separated)"_s, [this] { return draft().skillScale.labels.join(u", "_s); },
        [this](const QString& text) {
            // An emptied cell does not produce a scale without labels: when nothing is left after
            // splitting, the labels of a default SkillScale take its place in the draft.
            const QStringList parsed = commaSeparated(text);
            controller()->editDraft([&parsed](AssessmentDraft& d) {
                d.skillScale.labels = parsed.isEmpty() ? SkillScale().labels : parsed;
            });
        },
        2);
    labels->setObjectName(u"scaleLabels"_s);
    labels->setHint(u"Poor, Fair, Good, Very Good, Excellent"_s);
    skills->addWidget(labels);
    auto* groups = new QWidget;
    m_groupList = new QVBoxLayout(groups);
    m_groupList->setContentsMargins(0, 0, 0, 0);
    for (int id : m_groupIds) {
        m_groupList->addWidget(skillGroupRow(id));
    }
    skills->addWidget(groups);
    auto* addGroupButton = new Button(u"add"_s, u"Add group"_s, Button::Variant::Outlined);
    addGroupButton->setObjectName(u"addGroupButton"_s);
    connect(addGroupButton, &QPushButton::clicked, this, [this] { addSkillGroup(); });
    skills->addWidget(addGroupButton, 0, Qt::AlignLeft);
    // toggle() does not report its starting value, so the first visibility has to be set here.
    m_skillsBody->setVisible(draft().skillsEnabled);
    m_editorLayout->addWidget(m_skillsBody);

    m_editorLayout->addWidget(subHeading(u"Layout"_s));
    m_editorLayout->addWidget(
        help(u"Which parts of the report card PDF this section prints. Turning a block off hides it from every "
             "student in the section; reprints of a frozen term keep the old toggles."_s));
    // The member pointer is copied into the handler, so each switch keeps its own flag after the
    // loop has moved on.
    for (const auto& [label, flag] : kLayoutToggles) {
        QWidget* row = toggle(QString::fromUtf8(label), draft().layout.*flag, [this, flag](bool on) {
            controller()->editDraft([flag, on](AssessmentDraft& d) { d.layout.*flag = on; });
        });
        row->setObjectName(u"layout:"_s + QString::fromUtf8(label));
        m_editorLayout->addWidget(row);
    }

    // Starts with the notice of the state now shown. Later changes to the text and visibility come
    // from updateActionBar(), through m_noticeBanner.
    m_noticeBanner = new Banner(Banner::Kind::Info, m_shown.editorNotice);
    m_noticeBanner->setObjectName(u"editorNotice"_s);
    m_noticeBanner->setVisible(!m_shown.editorNotice.isEmpty());
    m_editorLayout->addWidget(m_noticeBanner);

    // The total line was created empty and the rows leave their remove buttons as made, so both
    // get their first real state here, once the rows exist.
    updateEditorTotals();
    updateRemoveButtons();
}

QWidget* AssessmentProfileScreen::componentRow(int index) {
    // A copy used for the row's starting look. The handlers below keep the index instead and read
    // the draft afresh when they run.
    const AssessmentComponent component = draft().components[index];
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"component:"_s + component.slot);
    auto* heading = new QHBoxLayout;
    // Only the type "exam" is shown as "(exam)"; whatever else the type holds is shown as "(CA)".
    auto* name = Theme::label(
        slotDisplayName(component.slot) + u"  ("_s + (component.type == u"exam"_s ? u"exam"_s : u"CA"_s) + u')',
        TextStyle::TitleSmall);
    heading->addWidget(name, 1);
    auto* onOff = Theme::label({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    heading->addWidget(onOff);
    auto* enabled = new QCheckBox;
    enabled->setObjectName(u"componentSwitch"_s);
    enabled->setAccessibleName(slotDisplayName(component.slot));
    enabled->setChecked(component.enabled);
    heading->addWidget(enabled);
    card->contentLayout()->addLayout(heading);

    auto* fields = new QWidget;
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new DraftTextCell(
        u"Label on report card"_s, [this, index] { return draft().components[index].label; },
        [this, index](const QString& text) {
            controller()->editDraft([index, &text](AssessmentDraft& d) { d.components[index].label = text; });
        });
    label->setObjectName(u"componentLabel"_s);
    auto* max = new DraftTextCell(
        u"Max"_s, [this, index] { return fieldNumberText(draft().components[index].max); },
        [this, index](const QString& text) {
            controller()->editDraft(
                [index, &text](AssessmentDraft& d) { d.components[index].max = fieldDecimal(text); });
        });
    max->setObjectName(u"componentMax"_s);
    max->setAllowedCharacters(kDigits);
    max->setFixedWidth(96);
    row->addWidget(label, 1);
    row->addWidget(max);
    card->contentLayout()->addWidget(fields);

    // Gives the row its on or off look. The fields are disabled, not cleared, so a component that
    // is switched off keeps its label and maximum. It is called once by hand because the switch is
    // set before its signal is connected.
    const auto show = [name, onOff, fields](bool on) {
        Theme::setTextStyle(name, TextStyle::TitleSmall,
                            on ? Theme::colors().onSurface : Theme::colors().onSurfaceVariant);
        onOff->setText(on ? u"On"_s : u"Off"_s);
        fields->setEnabled(on);
    };
    show(component.enabled);
    connect(enabled, &QCheckBox::toggled, this, [this, index, show](bool on) {
        show(on);
        controller()->editDraft([index, on](AssessmentDraft& d) { d.components[index].enabled = on; });
    });
    return card;
}

// A band row knows its band by a row id, since removing a band shifts the indexes after it. With
// ids 4, 5 and 6, removing 5 leaves 4 and 6: the row with id 6 now finds index 1 instead of 2 and
// still edits its own band.
QWidget* AssessmentProfileScreen::bandRow(int rowId) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"bandRow"_s);
    // Looks the index up at the moment of the edit, and does nothing if the row's id is no longer
    // listed.
    const auto edit = [this, rowId](auto change) {
        const qsizetype index = m_bandIds.indexOf(rowId);
        if (index >= 0) {
            controller()->editDraft([&](AssessmentDraft& d) { change(d.bands[index]); });
        }
    };
    // Returns a copy, and an empty band for an id that is gone, so a late read by a cell does not
    // index the list with -1.
    const auto band = [this, rowId]() -> GradeBand {
        const qsizetype index = m_bandIds.indexOf(rowId);
        return index < 0 ? GradeBand() : draft().bands[index];
    };
    // This builder may capture by reference because it is used only inside bandRow(). The
    // functions given to the cell copy band and edit, since the cell keeps them after bandRow()
    // has returned.
    const auto limitCell = [&](const QString& title, double GradeBand::*limit) {
        auto* cell = new DraftTextCell(
            title, [band, limit] { return fieldNumberText(band().*limit); },
            [edit, limit](const QString& text) { edit([&](GradeBand& b) { b.*limit = fieldDecimal(text); }); });
        cell->setAllowedCharacters(kDecimal);
        return cell;
    };
    const auto textCell = [&](const QString& title, QString GradeBand::*field) {
        return new DraftTextCell(
            title, [band, field] { return band().*field; },
            [edit, field](const QString& text) { edit([&](GradeBand& b) { b.*field = text; }); });
    };
    auto* top = new QHBoxLayout;
    DraftTextCell* min = limitCell(u"Min"_s, &GradeBand::min);
    min->setObjectName(u"bandMin"_s);
    DraftTextCell* max = limitCell(u"Max"_s, &GradeBand::max);
    max->setObjectName(u"bandMax"_s);
    DraftTextCell* grade = textCell(u"Grade"_s, &GradeBand::grade);
    grade->setObjectName(u"bandGrade"_s);
    top->addWidget(min);
    top->addWidget(max);
    top->addWidget(grade);
    auto* remove = new IconButton(u"delete"_s, u"Remove band"_s);
    remove->setObjectName(u"removeBand"_s);
    remove->setIconColor(Theme::colors().error);
    connect(remove, &QToolButton::clicked, this, [this, rowId] { removeBand(rowId); });
    top->addWidget(remove);
    card->contentLayout()->addLayout(top);
    DraftTextCell* interpretation = textCell(u"Interpretation"_s, &GradeBand::interpretation);
    interpretation->setObjectName(u"bandInterpretation"_s);
    interpretation->setHint(u"e.g. Excellent"_s);
    card->contentLayout()->addWidget(interpretation);
    // Registered by id, so that updateRemoveButtons() can reach the card and removeBand() can find
    // it.
    m_bandCards.insert(rowId, card);
    return card;
}

// Follows the same scheme as bandRow(), with m_groupIds as the list that turns a row id into an
// index.
QWidget* AssessmentProfileScreen::skillGroupRow(int rowId) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"groupRow"_s);
    const auto group = [this, rowId]() -> SkillGroup {
        const qsizetype index = m_groupIds.indexOf(rowId);
        return index < 0 ? SkillGroup() : draft().skillGroups[index];
    };
    const auto edit = [this, rowId](auto change) {
        const qsizetype index = m_groupIds.indexOf(rowId);
        if (index >= 0) {
            controller()->editDraft([&](AssessmentDraft& d) { change(d.skillGroups[index]); });
        }
    };
    auto* top = new QHBoxLayout;
    auto* name = new DraftTextCell(
        u"Group name"_s, [group] { return group().name; },
        [edit](const QString& text) { edit([&](SkillGroup& g) { g.name = text; }); });
    name->setObjectName(u"groupName"_s);
    top->addWidget(name, 1);
    auto* remove = new IconButton(u"delete"_s, u"Remove group"_s);
    remove->setObjectName(u"removeGroup"_s);
    remove->setIconColor(Theme::colors().error);
    connect(remove, &QToolButton::clicked, this, [this, rowId] { removeSkillGroup(rowId); });
    top->addWidget(remove);
    card->contentLayout()->addLayout(top);
    // The list is edited as one text: "Punctuality" and "Neatness" are shown as "Punctuality,
    // Neatness" and split again on an edit. A skill whose name contains a comma would therefore
    // come back as two.
    auto* skills = new DraftTextCell(
        u"Skills (comma separated)"_s, [group] { return group().skills.join(u", "_s); },
        [edit](const QString& text) { edit([&](SkillGroup& g) { g.skills = commaSeparated(text); }); }, 3);
    skills->setObjectName(u"groupSkills"_s);
    skills->setHint(u"Punctuality, Neatness, Honesty"_s);
    card->contentLayout()->addWidget(skills);
    m_groupCards.insert(rowId, card);
    return card;
}

// The order counts. The controller adds the band first, then the id is appended, and only then is
// the row built, because its cells look up the id and read the band behind it. Appending the id at
// the end relies on the controller adding the band at the end as well.
void AssessmentProfileScreen::addBand() {
    controller()->addBand();
    const int id = m_nextRowId++;
    m_bandIds.append(id);
    m_bandList->addWidget(bandRow(id));
    updateRemoveButtons();
}

void AssessmentProfileScreen::addSkillGroup() {
    controller()->addSkillGroup();
    // Bands and groups draw from the same counter, which only goes up, so an id is not handed out
    // again after its row is gone.
    const int id = m_nextRowId++;
    m_groupIds.append(id);
    m_groupList->addWidget(skillGroupRow(id));
    updateRemoveButtons();
}

// The controller may refuse the removal, in which case the row stays. The id is dropped only after
// it has agreed, and at the same index, which keeps m_bandIds in step with the draft's bands.
void AssessmentProfileScreen::removeBand(int rowId) {
    const qsizetype index = m_bandIds.indexOf(rowId);
    if (index < 0 || !controller()->removeBand(index)) {
        return;
    }
    m_bandIds.removeAt(index);
    delete m_bandCards.take(rowId);
    updateRemoveButtons();
}

void AssessmentProfileScreen::removeSkillGroup(int rowId) {
    const qsizetype index = m_groupIds.indexOf(rowId);
    if (index < 0 || !controller()->removeSkillGroup(index)) {
        return;
    }
    m_groupIds.removeAt(index);
    delete m_groupCards.take(rowId);
    updateRemoveButtons();
}

// Keeps at least one band and one group: with a single one left its button is disabled, and adding
// a second enables both. Call it after the rows change. The object names must match those set in
// bandRow() and skillGroupRow(), because the found button is used directly.
void AssessmentProfileScreen::updateRemoveButtons() {
    for (QWidget* card : std::as_const(m_bandCards)) {
        card->findChild<IconButton*>(u"removeBand"_s)->setEnabled(draft().bands.size() > 1);
    }
    for (QWidget* card : std::as_const(m_groupCards)) {
        card->findChild<IconButton*>(u"removeGroup"_s)->setEnabled(draft().skillGroups.size() > 1);
    }
}

// Reads m_shown rather than draft(), so showState() has to store the new state before calling it.
void AssessmentProfileScreen::updateEditorTotals() {
    const double sum = m_shown.draft.enabledSum();
    const qint64 total = m_shown.draft.totalMarks;
    // A total of 0 gives an empty bar instead of a division by zero, and the clamp holds the bar
    // at full when the sum is too high: 70 of 100 gives 0.7, 110 of 100 gives 1.0.
    m_totalBar->setValue(total == 0 ? 0.0 : std::clamp(sum / static_cast<double>(total), 0.0, 1.0));
    // The sum is rounded before it is compared and shown, so 99.6 counts as 100 and matches a
    // total of 100, while 99.4 becomes 99 and does not.
    const qint64 whole = std::llround(sum);
    const bool matches = whole == total;
    // The second text uses %2 twice and both places take the total: a sum of 70 reads "Total 70 /
    // 100. The enabled components must add up to 100."
    m_totalLine->setText(matches ? u"Total %1 / %2"_s.arg(whole).arg(total)
                                 : u"Total %1 / %2. The enabled components must add up to %2."_s.arg(whole).arg(total));
    Theme::setTextStyle(m_totalLine, TextStyle::TitleSmall,
                        matches ? PaletteColors::kSuccess : PaletteColors::kWarning);
}

}  // namespace zorvi
