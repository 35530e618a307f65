/*
 * Shows the staff on one side and the chosen member's permissions on the other, saves the ticks
 * made there and edits the limit on what that member may hand out. A click or typed search goes to
 * PermissionController, and its state comes back through a listener to showState, which redraws
 * both panes. The panes are built once, before the listeners that write to them, and placePanes
 * moves the same two between a row and tabs. Rows are built again only when what they list
 * changes, while ticks, selection and enabled flags are refreshed in place. The coroutines save
 * and editScope may outlive the screen, so they check it again after waiting.
 */
#include "shells/staff/screens/admin/permission_management_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/divider.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/status_pill.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/admin/permission_rows.h"
#include "shells/staff/screens/admin/scope_editor_sheet.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// These values are page indices of m_staffPages, so they must keep the order in which
// buildStaffPane adds its pages: spinner, error, list.
enum StaffPage { StaffLoading, StaffFailed, StaffList };
// Page indices of m_cataloguePages, in the order buildCataloguePane adds them. A page put in
// between needs its value at the same place here, or showCatalogue turns to the wrong one.
enum CataloguePage { PickMember, CatalogueLoading, CatalogueFailed, CatalogueShown };

// Wraps the widget in a box with equal stretch above and below it. The box is returned without a
// parent; the stacked widget it is added to takes it over.
QWidget* centred(QWidget* widget) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    // A wrapping text takes the whole width (it centres its own lines); anything else keeps its size.
    column->addWidget(widget, 0, qobject_cast<QLabel*>(widget) ? Qt::Alignment() : Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Department and role title, those that are not blank, joined by " · ".
QString staffSubtitle(const ActiveStaff& member) {
    // An absent part counts as blank. "Science" with a role title of only spaces gives "Science",
    // with no dangling separator, and two blank parts give an empty subtitle.
    QStringList parts;
    for (const std::optional<QString>& part : {member.department, member.roleTitle}) {
        const QString text = part.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            parts.append(text);
        }
    }
    return parts.join(u" · "_s);
}

// The order of the cases matters: the bypass text wins over the one for the caller's own
// permissions, and both win over the count. With 4 codes in the working set and no caller scope, a
// member named Ada gives "4 permission(s) selected for Ada.".
QString headlineOf(const PermissionScreenState& s) {
    const QString name = s.selectedName.value_or(QString());
    const QString count = QString::number(s.working.size());
    if (s.selectedIsBypass) {
        return name + u" is the proprietor and holds every permission by role. Grants cannot be changed."_s;
    }
    if (s.selectedIsSelf) {
        return u"These are your own permissions. You cannot grant permissions to yourself; you may still remove "
               u"(revoke) permissions you hold, for example to step down from \"permission.assign\"."_s;
    }
    if (!s.callerScope) {
        return count + u" permission(s) selected for "_s + name + u'.';
    }
    return count + u" permission(s) selected for "_s + name +
           u". Leaves outside your scope are disabled; ask the proprietor to grant them."_s;
}

// What the group rows depend on, apart from ticks: they are built again only when this changes, so a
// keyboard user ticking boxes keeps the focus.
bool sameGroupRows(const PermissionScreenState& a, const PermissionScreenState& b) {
    // The working set is left out on purpose, since syncGroups brings ticks up to date on the
    // existing boxes. The caller's scope belongs here because rebuildGroups writes "outside your
    // scope" into the subtitles.
    return a.catalogue == b.catalogue && a.selectedId == b.selectedId && a.callerScope == b.callerScope;
}

}  // namespace

PermissionManagementScreen::PermissionManagementScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"PermissionManagementScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"User Permissions"_s);
    m_scaffold->setRefreshAction([this]() -> QCoro::Task<> { return controller()->reload(); },
                                 u"Reload staff and catalogue"_s);
    outer->addWidget(m_scaffold);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    // Holds the two arrangements, side by side and tabs. Just one is shown at a time, and
    // placePanes moves the panes into it.
    m_layouts = new QStackedWidget;
    bodyLayout->addWidget(m_layouts);
    m_sideBySide = new QWidget;
    auto* row = new QHBoxLayout(m_sideBySide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_layouts->addWidget(m_sideBySide);
    m_tabs = new TabView;
    m_tabs->setObjectName(u"permissionTabs"_s);
    // placePanes finds these pages by index, 0 for the staff and 1 for the permissions, so the
    // labels must stay in this order.
    for (const QString& label : {u"Staff"_s, u"Permissions"_s}) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 8, 0, 0);
        m_tabs->addPage(page, label);
    }
    m_layouts->addWidget(m_tabs);
    // Neither pane sits in a layout yet; the first placePanes call below gives both their place.
    // They have to exist before the listeners are attached, because the callbacks write to their
    // widgets.
    m_staffPane = buildStaffPane();
    m_cataloguePane = buildCataloguePane();
    m_scaffold->setBody(body);

    m_session = m_container.listen(
        authSessionProvider,
        [this](const AsyncValue<AuthSession>& session) {
            // The id is stored before the redraw because showStaff compares it with m_shownSelf to
            // decide whether the rows, and with them the "You" badge, must be made again.
            m_me = staffIdOf(session);
            showStaff(controller()->state());
        },
        true);
    m_subscription = m_container.listen(
        permissionControllerProvider, [this](const PermissionScreenState& next) { showState(next); }, true);
    placePanes();
    // The start waits for the event loop, so it runs after the constructor is done. With this as
    // the context object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { controller()->start(); });
}

PermissionManagementScreen::~PermissionManagementScreen() = default;

std::shared_ptr<PermissionController> PermissionManagementScreen::controller() const {
    return m_container.read(permissionControllerProvider.controller());
}

// --- layout ---

void PermissionManagementScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanes();
}

// In the constructor, window() may still be this widget itself, with a width that says nothing
// about the final window. Measuring again on show picks the arrangement for the window the screen
// ended up in.
void PermissionManagementScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placePanes();
}

void PermissionManagementScreen::placePanes() {
    // The width of the whole window decides, not that of this widget, which can be narrower when
    // the shell puts something beside it.
    const bool two = window()->width() >= kTwoPaneWidth;
    // Resize events come in quick succession, so nothing moves unless the threshold was crossed.
    // m_panesPlaced lets the first call through even when its result equals the initial value of
    // m_twoPanes.
    if (m_panesPlaced && two == m_twoPanes) {
        return;
    }
    m_panesPlaced = true;
    m_twoPanes = two;
    if (two) {
        auto* row = qobject_cast<QHBoxLayout*>(m_sideBySide->layout());
        m_staffPane->setFixedWidth(320);
        // Adding a widget to another layout also takes it out of its former one and gives it a new
        // parent, so the panes keep their contents, scroll position and search text when they
        // move.
        row->addWidget(m_staffPane);
        row->addWidget(m_cataloguePane, 1);
        m_layouts->setCurrentWidget(m_sideBySide);
    } else {
        // setFixedWidth set both the minimum and the maximum to 320, so both are released here;
        // otherwise the staff pane would stay 320 wide inside its tab.
        m_staffPane->setMinimumWidth(0);
        m_staffPane->setMaximumWidth(QWIDGETSIZE_MAX);
        m_tabs->widget(0)->layout()->addWidget(m_staffPane);
        m_tabs->widget(1)->layout()->addWidget(m_cataloguePane);
        m_layouts->setCurrentWidget(m_tabs);
    }
}

// --- staff pane ---

QWidget* PermissionManagementScreen::buildStaffPane() {
    auto* card = new Card;
    card->setObjectName(u"staffPane"_s);
    // Both panes fill the height; a card otherwise keeps to its content.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    card->setPadding(0);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(0);
    m_search = new TextField(u"Search staff by name or phone"_s);
    m_search->setObjectName(u"staffSearch"_s);
    m_search->setLeadingIcon(u"search"_s);
    m_search->setContentsMargins(8, 8, 8, 8);
    // The text goes no further than the controller here. The rows follow when showStaff next asks
    // it for filteredStaff.
    connect(m_search, &TextField::textChanged, this, [this](const QString& text) { controller()->setSearch(text); });
    column->addWidget(m_search);
    column->addWidget(new Divider);

    m_staffPages = new QStackedWidget;
    auto* spinner = new CircularProgress;
    m_staffPages->addWidget(centred(spinner));
    m_staffError = new Banner(Banner::Kind::Error, {});
    m_staffError->setObjectName(u"staffError"_s);
    m_staffError->setCompact(true);
    auto* errorBox = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addWidget(m_staffError);
    errorColumn->addStretch(1);
    m_staffPages->addWidget(errorBox);
    auto* list = new QWidget;
    m_rowList = new QVBoxLayout(list);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(0);
    // The stretch stays last in the layout and keeps a short list at the top. showStaff inserts
    // the rows ahead of it.
    m_rowList->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"staffList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    m_staffPages->addWidget(scroll);
    column->addWidget(m_staffPages, 1);
    return card;
}

// Goes through m_shownStaff rather than m_rows, so the tiles come in the order they are drawn.
QList<ListTile*> PermissionManagementScreen::staffRows() const {
    QList<ListTile*> rows;
    for (const ActiveStaff& member : m_shownStaff) {
        rows.append(m_rows.value(member.id));
    }
    return rows;
}

// Loading is tested before the error, so an old error stays hidden while a reload runs. Both cases
// return early and leave the rows and m_shownStaff as they were, which lets an unchanged list come
// back without being built again.
void PermissionManagementScreen::showStaff(const PermissionScreenState& state) {
    if (state.staffLoading) {
        m_staffPages->setCurrentIndex(StaffLoading);
        return;
    }
    if (state.staffError) {
        m_staffError->setText(*state.staffError);
        m_staffPages->setCurrentIndex(StaffFailed);
        return;
    }
    m_staffPages->setCurrentIndex(StaffList);
    const QList<ActiveStaff> shown = controller()->filteredStaff();
    if (shown != m_shownStaff || m_shownSelf != m_me) {
        for (ListTile* tile : std::as_const(m_rows)) {
            tile->hide();
            tile->deleteLater();
        }
        m_rows.clear();
        while (m_rowList->count() > 1) {
            delete m_rowList->takeAt(0);
        }
        int at = 0;
        for (const ActiveStaff& member : shown) {
            auto* tile = new ListTile(member.fullName, staffSubtitle(member));
            tile->setObjectName(u"staff:"_s + QString::number(member.id));
            tile->setDense(true);
            tile->setLeadingWidget(new LetterAvatar(member.fullName, 36));
            if (m_me == member.id) {
                auto* you = new StatusPill(u"You"_s, StatusPill::Tone::Info);
                you->setObjectName(u"youBadge"_s);
                tile->setTitleTrailingWidget(you);
            }
            // The member is captured by value because the connection outlives this loop and the
            // local list it runs over.
            connect(tile, &ListTile::clicked, this, [this, member] { controller()->selectStaff(member); });
            m_rowList->insertWidget(at++, tile);
            // n rows need n tiles and n - 1 dividers, 2n - 1 widgets in all. With 3 rows, at is 1,
            // 3 and 5 after each tile; the first two are below 5 and get a divider, the last does
            // not.
            if (at < int(shown.size()) * 2 - 1) {
                m_rowList->insertWidget(at++, new Divider);
            }
            m_rows.insert(member.id, tile);
        }
        m_shownStaff = shown;
        m_shownSelf = m_me;
    }
    // Runs on every list redraw, also when the tiles were kept. They are disabled during a save so
    // that a click cannot switch to another member while it is under way.
    for (const ActiveStaff& member : m_shownStaff) {
        ListTile* tile = m_rows.value(member.id);
        tile->setSelected(state.selectedId == member.id);
        tile->setEnabled(!state.saving);
    }
}

// --- catalogue pane ---

QWidget* PermissionManagementScreen::buildCataloguePane() {
    auto* card = new Card;
    card->setObjectName(u"cataloguePane"_s);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    card->setPadding(1);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(0);
    m_cataloguePages = new QStackedWidget;
    column->addWidget(m_cataloguePages, 1);

    m_pick = Theme::label(u"Pick a staff member on the left to manage their permissions."_s, TextStyle::BodyMedium,
                          Theme::colors().onSurfaceVariant);
    m_pick->setObjectName(u"pickMessage"_s);
    m_pick->setWordWrap(true);
    m_pick->setAlignment(Qt::AlignCenter);
    m_cataloguePages->addWidget(centred(m_pick));
    m_cataloguePages->addWidget(centred(new CircularProgress));
    m_catalogueError = new Banner(Banner::Kind::Error, {});
    m_catalogueError->setObjectName(u"catalogueError"_s);
    m_catalogueError->setCompact(true);
    auto* errorBox = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addWidget(m_catalogueError);
    errorColumn->addStretch(1);
    m_cataloguePages->addWidget(errorBox);

    auto* shown = new QWidget;
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(0);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(8);
    m_headline = Theme::label({}, TextStyle::BodySmall);
    m_headline->setObjectName(u"headline"_s);
    m_headline->setWordWrap(true);
    list->addWidget(m_headline);

    m_scopeCard = new Card(Card::Style::Filled);
    m_scopeCard->setObjectName(u"scopeCard"_s);
    m_scopeCard->setPadding(8);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(12);
    m_scopeIcon = new IconLabel(u"lock_open"_s);
    scopeRow->addWidget(m_scopeIcon);
    auto* scopeTexts = new QVBoxLayout;
    scopeTexts->setSpacing(0);
    scopeTexts->addWidget(Theme::label(u"Permissions they can hand out"_s, TextStyle::TitleSmall));
    m_scopeSubtitle = Theme::label({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_scopeSubtitle->setObjectName(u"scopeSubtitle"_s);
    scopeTexts->addWidget(m_scopeSubtitle);
    scopeRow->addLayout(scopeTexts, 1);
    m_editScope = new Button(u"Edit"_s, Button::Variant::Tonal);
    m_editScope->setObjectName(u"editScope"_s);
    connect(m_editScope, &QPushButton::clicked, this, [this] { editScope(controller()->displayGroups()); });
    scopeRow->addWidget(m_editScope);
    m_scopeCard->contentLayout()->addLayout(scopeRow);
    list->addWidget(m_scopeCard);

    m_bulkRow = new QWidget;
    auto* bulk = new QHBoxLayout(m_bulkRow);
    bulk->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new Button(u"done_all"_s, u"Select all modules"_s, Button::Variant::Text);
    m_selectAll->setObjectName(u"selectAll"_s);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { controller()->selectAll(); });
    m_clear = new Button(u"close"_s, u"Clear"_s, Button::Variant::Text);
    m_clear->setObjectName(u"clearAll"_s);
    connect(m_clear, &QPushButton::clicked, this, [this] { controller()->clear(); });
    bulk->addWidget(m_selectAll);
    bulk->addWidget(m_clear);
    bulk->addStretch(1);
    list->addWidget(m_bulkRow);

    // This holder contains nothing but the group rows, so rebuildGroups can empty its layout
    // completely without touching the headline, scope card or bulk buttons above.
    m_groupHolder = new QWidget;
    m_groupList = new QVBoxLayout(m_groupHolder);
    m_groupList->setContentsMargins(0, 0, 0, 0);
    m_groupList->setSpacing(0);
    list->addWidget(m_groupHolder);
    list->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"catalogueList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card's own background and outline show through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    shownColumn->addWidget(scroll, 1);

    shownColumn->addWidget(new Divider);
    // The footer lies outside the scroll area, which keeps the messages and the save button in
    // view however long the catalogue is.
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    footer->setSpacing(8);
    m_error = new Banner(Banner::Kind::Error, {});
    m_error->setObjectName(u"errorBanner"_s);
    m_error->setCompact(true);
    footer->addWidget(m_error);
    m_info = new Banner(Banner::Kind::Info, {});
    m_info->setObjectName(u"infoBanner"_s);
    m_info->setCompact(true);
    footer->addWidget(m_info);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_readOnly = Theme::label(u"Read-only (bypass role)"_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_readOnly->setObjectName(u"readOnly"_s);
    actions->addWidget(m_readOnly);
    m_save = new Button(u"save"_s, u"Save changes"_s, Button::Variant::Filled);
    m_save->setObjectName(u"savePermissions"_s);
    // The returned task is dropped here. A QCoro task starts at once and runs on without its
    // handle, so the save still completes.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    footer->addLayout(actions);
    shownColumn->addLayout(footer);
    m_cataloguePages->addWidget(shown);
    return card;
}

// Makes a header, one row per permission and a divider for each display group. The ticks and
// enabled flags are not set here, so syncGroups has to follow, as it does in showCatalogue.
void PermissionManagementScreen::rebuildGroups(const PermissionScreenState& state) {
    // These entries point to boxes that are about to go, so they are dropped before the widgets
    // and the lookups cannot return one of them.
    m_groups.clear();
    while (QLayoutItem* item = m_groupList->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater keeps the widget alive until control is back in the event loop, so a
            // signal it may be emitting can finish. Hiding it stops the old row from showing until
            // then.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the layout item frees only the item; its widget is dealt with separately above.
        delete item;
    }
    const std::shared_ptr<PermissionController> c = controller();
    for (const PermissionModule& group : c->displayGroups()) {
        GroupRow row;
        row.group = group;
        m_groupList->addWidget(permissionGroupHeader(group.module, &row.box, &row.partial));
        const QString name = group.module;
        // clicked comes from a user's action and not from setChecked, so the ticks set by
        // syncGroups do not return here as edits. Qt has already flipped the box by now; the
        // explicit syncGroups puts it back in line with the working set even if the controller did
        // not take the change.
        connect(row.box, &QCheckBox::clicked, this, [this, name](bool ticked) {
            controller()->setGroup(name, ticked);
            syncGroups(controller()->state());
        });
        for (const PermissionLeaf& leaf : group.permissions) {
            QString subtitle = leaf.description;
            // This only words the subtitle: "Edit marks" becomes "Edit marks · outside your
            // scope", and an empty description becomes the note alone. Whether the box can be
            // ticked is decided in syncGroups through isCodeEnabled.
            if (!mayGrantCode(state.callerScope, leaf.name)) {
                subtitle =
                    subtitle.isEmpty() ? u"outside your scope"_s : QString(subtitle + u" · outside your scope"_s);
            }
            QCheckBox* box = nullptr;
            m_groupList->addWidget(permissionCodeRow(leaf.name, subtitle, &box));
            connect(box, &QCheckBox::clicked, this, [this, code = leaf.name](bool ticked) {
                controller()->setCode(code, ticked);
                syncGroups(controller()->state());
            });
            row.codes.append(box);
        }
        m_groupList->addWidget(new Divider);
        m_groups.append(row);
    }
}

// Copies the working set onto the existing boxes. For a group of 3 codes, 3 ticked checks the
// group box, 2 leave it unchecked with the partial note visible, and 0 leave it unchecked without
// the note.
void PermissionManagementScreen::syncGroups(const PermissionScreenState& state) {
    const std::shared_ptr<PermissionController> c = controller();
    for (const GroupRow& row : std::as_const(m_groups)) {
        const QStringList codes = codesOf(row.group);
        const int ticked = countIn(state.working, codes);
        row.box->setChecked(ticked == codes.size());
        row.box->setEnabled(c->isGroupEnabled(row.group));
        row.partial->setVisible(ticked > 0 && ticked < codes.size());
        for (QCheckBox* box : row.codes) {
            // The box's text serves as the permission code, here and in codeBox, so the row must
            // show the code unaltered; a translated or shortened label would no longer match the
            // working set.
            box->setChecked(state.working.contains(box->text()));
            box->setEnabled(c->isCodeEnabled(box->text()));
        }
    }
}

void PermissionManagementScreen::showCatalogue(const PermissionScreenState& state) {
    // The missing selection is tested first, so neither the spinner nor a catalogue error appears
    // in this pane until a member is picked.
    if (!state.selectedId) {
        m_cataloguePages->setCurrentIndex(PickMember);
        return;
    }
    if (state.catalogueLoading) {
        m_cataloguePages->setCurrentIndex(CatalogueLoading);
        return;
    }
    if (state.catalogueError) {
        m_catalogueError->setText(*state.catalogueError);
        m_cataloguePages->setCurrentIndex(CatalogueFailed);
        return;
    }
    m_cataloguePages->setCurrentIndex(CatalogueShown);
    // m_groupsFor is the state the present rows were built from, and is empty before the first
    // build. It is replaced only together with the rows, so edits to the working set do not cause
    // a rebuild.
    if (!m_groupsFor || !sameGroupRows(*m_groupsFor, state)) {
        rebuildGroups(state);
        m_groupsFor = state;
    }
    m_headline->setText(headlineOf(state));

    const std::shared_ptr<PermissionController> c = controller();
    m_scopeCard->setVisible(c->canEditScope());
    // An absent scope and an empty one both read as unrestricted. A scope of 3 codes shows the
    // closed lock and "Limited to 3 permission(s)".
    const bool limited = state.selectedScope && !state.selectedScope->isEmpty();
    m_scopeIcon->setIconName(limited ? u"lock"_s : u"lock_open"_s);
    m_scopeSubtitle->setText(
        limited ? QString(u"Limited to "_s + QString::number(state.selectedScope->size()) + u" permission(s)"_s)
                : u"Unrestricted: can grant any permission"_s);
    m_scopeCard->setBackground(limited ? Theme::colors().secondaryContainer : Theme::colors().surfaceContainerHigh);
    m_editScope->setEnabled(!state.saving);

    // The bulk buttons are hidden for a bypass member and for the caller's own entry. The save
    // button below stays visible in the latter case, because revoking one's own permissions is
    // still possible.
    m_bulkRow->setVisible(!state.selectedIsBypass && !state.selectedIsSelf);
    m_selectAll->setEnabled(c->isEditable());
    m_clear->setEnabled(c->isEditable());
    // Needed after a rebuild as well as after a plain state change, since new boxes do not yet
    // carry the member's ticks.
    syncGroups(state);

    m_error->setVisible(state.errorMessage.has_value());
    m_error->setText(state.errorMessage.value_or(QString()));
    m_info->setVisible(state.infoMessage.has_value());
    m_info->setText(state.infoMessage.value_or(QString()));
    m_readOnly->setVisible(state.selectedIsBypass);
    m_save->setVisible(!state.selectedIsBypass);
    m_save->setText(state.selectedIsSelf ? u"Save (revokes only)"_s : u"Save changes"_s);
    m_save->setBusy(state.saving);
    // Also disabled until the member's permissions and the caller's own scope have arrived.
    m_save->setEnabled(c->isEditable());
}

void PermissionManagementScreen::showState(const PermissionScreenState& state) {
    showStaff(state);
    showCatalogue(state);
    // The scaffold may have no refresh button, hence the test. It is disabled during a save so
    // that a reload cannot be started from it meanwhile.
    if (m_scaffold->refreshButton()) {
        m_scaffold->refreshButton()->setEnabled(!state.saving);
    }
}

// Searches the rows of the last rebuild, whichever page is showing, and gives null for a code
// without a row. The pointer is good only until the next rebuild.
QCheckBox* PermissionManagementScreen::codeBox(const QString& code) const {
    for (const GroupRow& row : m_groups) {
        for (QCheckBox* box : row.codes) {
            if (box->text() == code) {
                return box;
            }
        }
    }
    return nullptr;
}

QCheckBox* PermissionManagementScreen::groupBox(const QString& group) const {
    for (const GroupRow& row : m_groups) {
        if (row.group.module == group) {
            return row.box;
        }
    }
    return nullptr;
}

QWidget* PermissionManagementScreen::partialNote(const QString& group) const {
    for (const GroupRow& row : m_groups) {
        if (row.group.module == group) {
            return row.partial;
        }
    }
    return nullptr;
}

QStringList PermissionManagementScreen::shownGroups() const {
    QStringList names;
    for (const GroupRow& row : m_groups) {
        names.append(row.group.module);
    }
    return names;
}

// --- actions ---

QCoro::Task<> PermissionManagementScreen::save() {
    // The screen can be destroyed while this coroutine waits. The QPointer then turns null and has
    // to be tested before any member is used; the shared pointer keeps the controller alive on its
    // own.
    QPointer<PermissionManagementScreen> self(this);
    const std::shared_ptr<PermissionController> c = controller();
    QCoro::Task<bool> saving = c->save();
    // True means the member can now hand out permissions without a limit, which is what the dialog
    // offers to change. Otherwise the method ends here.
    const bool askToLimit = co_await saving;
    if (!self || !askToLimit) {
        co_return;
    }
    auto* dialog = new AlertDialog(this, u"Limit what they can hand out?"_s,
                                   c->state().selectedName.value_or(u"This person"_s) +
                                       u" can now grant any permission. You can restrict this to specific "
                                       u"permissions."_s);
    dialog->setObjectName(u"limitDialog"_s);
    dialog->addAction(u"Keep unrestricted"_s, QDialog::Rejected, Button::Variant::Text);
    dialog->addAction(u"Set limits"_s, QDialog::Accepted, Button::Variant::Filled);
    QCoro::Task<int> asking = showModal(dialog);
    const int answer = co_await asking;
    // self is tested first because the dialog may have been open for long. The catalogue is looked
    // up afresh for the same reason, as the state may have changed meanwhile and hold none.
    if (!self || answer != QDialog::Accepted || !c->state().catalogue) {
        co_return;
    }
    // Waiting for the editor makes this task end only when the scope has been dealt with too, not
    // merely the permissions.
    QCoro::Task<> editing = editScope(c->state().catalogue->modules);
    co_await editing;
}

QCoro::Task<> PermissionManagementScreen::editScope(QList<PermissionModule> groups) {
    // The groups parameter is taken by value, so it lives in the coroutine's own frame; a
    // reference could dangle after the first wait, once the caller's list is gone.
    QPointer<PermissionManagementScreen> self(this);
    const std::shared_ptr<PermissionController> c = controller();
    const PermissionScreenState& s = c->state();
    // An absent scope is passed as an empty list. The state is read before the wait only, so the
    // editor begins with the scope and name as they were when it opened.
    QCoro::Task<std::optional<QStringList>> asking =
        ScopeEditorSheet::ask(this, buildUiGroups(groups), s.selectedScope.value_or(QStringList()),
                              s.selectedName.value_or(u"this manager"_s));
    const std::optional<QStringList> chosen = co_await asking;
    // No value ends the method without saving. An empty list is a value and goes on to saveScope;
    // showCatalogue reads an empty scope as unrestricted.
    if (!self || !chosen) {
        co_return;
    }
    QCoro::Task<> saving = c->saveScope(*chosen);
    co_await saving;
}

}  // namespace zorvi
