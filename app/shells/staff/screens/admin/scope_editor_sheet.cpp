/*
 * Edits a draft of the codes a manager may hand out and gives it back only on a save. The
 * constructor builds the widgets, with one collapsible section per group. Each edit then takes the
 * same path: a click changes m_draft, and sync() redraws the counts, the boxes and the save button
 * from it, so the draft leads and the widgets follow. ask() wraps the sheet in a coroutine that
 * completes with the saved list, or with nothing when there was no save.
 */
#include "shells/staff/screens/admin/scope_editor_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "core/ui/button.h"
#include "core/ui/check_box.h"
#include "core/ui/divider.h"
#include "core/ui/icon_button.h"
#include "core/ui/segmented_button.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/admin/permission_rows.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ScopeEditorSheet::ScopeEditorSheet(QWidget* parent, const QList<PermissionModule>& groups,
                                   const QStringList& initialScope, const QString& managerName)
    : BottomSheet(parent), m_groups(groups), m_draft(ScopeDraft::from(initialScope)) {
    setObjectName(u"ScopeEditorSheet"_s);
    setHeightFraction(0.92);
    setDragRange(0.5, 0.95);
    QVBoxLayout* content = contentLayout();
    content->setSpacing(8);

    QLabel* title = Theme::label(u"What "_s + managerName + u" can hand out"_s, TextStyle::TitleMedium);
    title->setObjectName(u"scopeTitle"_s);
    title->setWordWrap(true);
    content->addWidget(title);

    m_mode = new SegmentedButton;
    m_mode->setObjectName(u"scopeMode"_s);
    m_mode->addSegment(u"Unrestricted"_s, u"lock_open"_s);
    m_mode->addSegment(u"Limited"_s, u"lock"_s);
    // Set before the connect below: a change signal here would run sync() while m_count, m_list
    // and m_save are still null.
    m_mode->setCurrentIndex(m_draft.limited ? 1 : 0);
    connect(m_mode, &SegmentedButton::currentChanged, this, [this](int index) {
        m_draft.setLimited(index == 1);
        sync();
    });
    content->addWidget(m_mode, 0, Qt::AlignLeft);

    m_count = Theme::label({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_count->setObjectName(u"scopeCount"_s);
    content->addWidget(m_count);
    content->addWidget(new Divider);

    m_list = new QWidget;
    m_list->setObjectName(u"scopeGroups"_s);
    auto* sections = new QVBoxLayout(m_list);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(4);
    for (const PermissionModule& group : m_groups) {
        sections->addWidget(buildSection(group));
    }
    // Takes up the spare height, so collapsed sections stay together at the top.
    sections->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_list);
    content->addWidget(m_scroll, 1);
    content->addWidget(new Divider);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new Button(u"Cancel"_s, Button::Variant::Text);
    m_cancel->setObjectName(u"scopeCancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    actions->addWidget(m_cancel);
    m_save = new Button(u"Save scope"_s, Button::Variant::Filled);
    m_save->setObjectName(u"scopeSave"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The same check that sync() uses to enable the button, so m_result is taken only from a
        // draft that may be saved.
        if (!m_draft.canSave()) {
            return;
        }
        // Stored before accept(), which emits finished at once: ask() reads the result during that
        // signal. Cancel never gets here, so m_result stays unset, which is not the same as a
        // saved empty list.
        m_result = m_draft.result();
        accept();
    });
    actions->addWidget(m_save);
    content->addLayout(actions);
    // Comes last because it touches the widgets built above: it fills the labels created empty and
    // ticks the boxes from the initial scope.
    sync();
}

// Builds one group's section and records its widgets in m_sections, through which sync() and the
// lookups reach them. The returned widget has no parent yet; the layout it is added to adopts it.
QWidget* ScopeEditorSheet::buildSection(const PermissionModule& group) {
    Section section;
    section.group = group;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The box's focus ring room comes out of the margins and the spacing, so the box stays where it was.
    constexpr int room = CheckBox::kRingRoom;
    header->setContentsMargins(8 - room, 4 - room, 8, 4 - room);
    // The box has no text of its own: without spacing it would touch the title.
    header->setSpacing(12 - room);
    section.box = new CheckBox;
    section.box->setObjectName(u"scopeGroup:"_s + group.module);
    // The third state shows a group with only some of its codes in the scope. A user's click also
    // steps the box through its own states, but the handler ignores that and sync() sets the state
    // again from the draft.
    section.box->setTristate(true);
    section.box->setAccessibleName(group.module);
    header->addWidget(section.box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    section.title = Theme::label(group.module, TextStyle::TitleSmall);
    texts->addWidget(section.title);
    section.subtitle = Theme::label({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    texts->addWidget(section.subtitle);
    header->addLayout(texts, 1);
    auto* expand = new IconButton(u"expand_more"_s, u"Show permissions"_s);
    expand->setObjectName(u"scopeExpand:"_s + group.module);
    header->addWidget(expand);
    column->addLayout(header);

    section.body = new QWidget;
    auto* rows = new QVBoxLayout(section.body);
    rows->setContentsMargins(24, 0, 0, 4);
    rows->setSpacing(0);
    for (const PermissionLeaf& leaf : group.permissions) {
        QCheckBox* check = nullptr;
        rows->addWidget(permissionCodeRow(leaf.name, leaf.description, &check));
        // clicked is not emitted by setChecked(), so the updates in sync() don't come back here as
        // edits; toggled would.
        connect(check, &QCheckBox::clicked, this, [this, code = leaf.name](bool on) {
            m_draft.setCode(code, on);
            sync();
        });
        section.codes.append(check);
    }
    section.body->setVisible(false);
    column->addWidget(section.body);

    const QString name = group.module;
    // Finds the section by name at the time of the click: the local one is gone once this method
    // returns, and its copy in m_sections is what remains.
    connect(section.box, &QCheckBox::clicked, this, [this, name] {
        for (const Section& s : std::as_const(m_sections)) {
            if (s.group.module == name) {
                m_draft.toggleGroup(s.group);
            }
        }
        sync();
    });
    connect(expand, &QToolButton::clicked, this, [this, name] {
        for (const Section& s : std::as_const(m_sections)) {
            if (s.group.module == name) {
                // isVisible() also depends on the ancestors, but they are on show when a user can
                // click this button, so it tells an open body from a closed one.
                setGroupExpanded(name, !s.body->isVisible());
            }
        }
    });
    // Appended once complete: the list holds a copy, so a field set on the local section after
    // this would be missing there.
    m_sections.append(section);
    return box;
}

void ScopeEditorSheet::setGroupExpanded(const QString& group, bool expanded) {
    for (const Section& s : std::as_const(m_sections)) {
        if (s.group.module == group) {
            s.body->setVisible(expanded);
        }
    }
}

// Brings the widgets in line with m_draft. Whatever changes the draft has to call this afterwards,
// or the boxes, counts and save button go stale.
void ScopeEditorSheet::sync() {
    // Counts the whole scope, not just the groups listed: three codes read "3 selected.", even if
    // one of them belongs to no section here.
    m_count->setText(m_draft.limited ? QString(QString::number(m_draft.scope.size()) +
                                               u" selected. The server refuses anything outside this list."_s)
                                     : u"They can grant any permission."_s);
    // Unrestricted leaves the list out; the space stays.
    m_list->setVisible(m_draft.limited);
    for (const Section& s : std::as_const(m_sections)) {
        const GroupTick tick = m_draft.tickOf(s.group);
        s.box->setCheckState(tick == GroupTick::All    ? Qt::Checked
                             : tick == GroupTick::Some ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
        s.subtitle->setText(QString::number(countIn(m_draft.scope, codesOf(s.group))) + u" of "_s +
                            QString::number(s.group.permissions.size()));
        for (QCheckBox* check : s.codes) {
            // A box's text is its code and serves as the key, here and in codeBox(); a reworded
            // label would no longer match.
            check->setChecked(m_draft.scope.contains(check->text()));
        }
    }
    m_save->setEnabled(m_draft.canSave());
}

QCheckBox* ScopeEditorSheet::groupBox(const QString& group) const {
    for (const Section& s : m_sections) {
        if (s.group.module == group) {
            return s.box;
        }
    }
    return nullptr;
}

QLabel* ScopeEditorSheet::groupTitle(const QString& group) const {
    for (const Section& s : m_sections) {
        if (s.group.module == group) {
            return s.title;
        }
    }
    return nullptr;
}

QLabel* ScopeEditorSheet::groupSubtitle(const QString& group) const {
    for (const Section& s : m_sections) {
        if (s.group.module == group) {
            return s.subtitle;
        }
    }
    return nullptr;
}

// Gives null for a code that no section lists, and the first match in group order if several do.
QCheckBox* ScopeEditorSheet::codeBox(const QString& code) const {
    for (const Section& s : m_sections) {
        for (QCheckBox* check : s.codes) {
            if (check->text() == code) {
                return check;
            }
        }
    }
    return nullptr;
}

QCoro::Task<std::optional<QStringList>> ScopeEditorSheet::ask(QWidget* parent, QList<PermissionModule> groups,
                                                              QStringList initialScope, QString managerName) {
    QPointer<ScopeEditorSheet> sheet = new ScopeEditorSheet(parent, groups, initialScope, managerName);
    // Read when it closes: showModal deletes the sheet later, after this coroutine has gone on.
    std::optional<QStringList> answer;
    ScopeEditorSheet* raw = sheet.data();
    // Connected before the sheet is shown, so that no close is missed. answer can be captured by
    // reference because it lives in the coroutine's frame, which is kept during the co_await.
    // result() is the sheet's own optional list and hides the int of QDialog.
    connect(raw, &QDialog::finished, raw, [raw, &answer](int) { answer = raw->result(); });
    QCoro::Task<int> shown = showModal(raw);
    co_await shown;
    co_return answer;
}

}  // namespace zorvi
