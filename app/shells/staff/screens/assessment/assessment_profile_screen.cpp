/*
 * Builds the assessment profiles page once and then redraws it from the controller's state. The
 * constructor lays out the cards and the action bar and subscribes; after that showState() stores
 * each new state in m_shown and calls the update methods, which draw from that copy. Clicks go the
 * other way, into coroutines that ask the user, call the controller and report its notice. The
 * page can be closed while one of them waits, so those that use the page afterwards hold a
 * QPointer and test it first. The profile form is rebuilt by buildEditor() when draftRun changes.
 */
#include "shells/staff/screens/assessment/assessment_profile_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/focus_across_rebuild.h"
#include "shells/staff/widgets/wrap_layout.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* helpText(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

QString quoted(const QString& text) {
    return u"\""_s + text + u"\""_s;
}

// The page's failure when the sections cannot be loaded: an icon, the text and "Retry".
QWidget* sectionsErrorPane(QLabel* text, const std::function<void()>& retry) {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->addStretch(1);
    layout->addWidget(new IconLabel(u"error_outline"_s, Theme::colors().error, 48), 0, Qt::AlignHCenter);
    // The label is made by the caller, which keeps the pointer to set the message later; adding it
    // to the layout puts it under this pane, which then owns it.
    text->setObjectName(u"sectionsError"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* button = new Button(u"refresh"_s, u"Retry"_s, Button::Variant::Filled);
    button->setObjectName(u"retryButton"_s);
    QObject::connect(button, &QPushButton::clicked, pane, retry);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return pane;
}

}  // namespace

// Creates the lasting frame: cards, pagers, warnings and buttons. The section rows, the freeze
// rows and the profile form are left as empty layouts, because they are made again whenever their
// data changes.
AssessmentProfileScreen::AssessmentProfileScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AssessmentProfileScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"Assessment Profiles"_s, this);
    outer->addWidget(m_scaffold);
    m_scaffold->setBackButtonVisible(true);
    // The task that leave() returns is dropped here and in the other click handlers. A QCoro task
    // starts at once and runs on without its handle, so the work still completes.
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { leave(); });
    m_scaffold->setRefreshAction([this] { return refresh(); }, u"Refresh"_s);
    // One shortcut is for the platform's standard back sequence, the other for a dedicated Back
    // key. Both go through leave(), so neither skips the question about unsaved edits.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] { leave(); });
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The outer of two pagers: it swaps the whole set of cards for a loading or failure page while
    // the sections are read. m_profilePager below does the same for one section's profile, so a
    // failed profile read leaves the sections and the frozen terms in view.
    m_pager = new AsyncPager;
    // Over the page whatever it shows: a sections change that may have been made reads the sections again, and a
    // failed read is the page.
    m_sectionsWarning = new WriteWarning;
    m_sectionsWarning->setObjectName(u"sectionsWarning"_s);
    bodyLayout->addWidget(m_sectionsWarning->over(m_pager, {16, 16, 16, 0}), 1);
    auto* sectionsError = Theme::label({}, TextStyle::BodyLarge);
    m_pager->setFailurePage(sectionsErrorPane(sectionsError, [this] { controller()->loadSections(); }),
                            [sectionsError](const QString& message, bool) { sectionsError->setText(message); });

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"assessmentScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);

    m_sectionsCard = new CollapsibleCard(u"account_tree"_s, u"Sections"_s);
    m_sectionsCard->setObjectName(u"sectionsCard"_s);
    auto* sectionsBody = new QWidget;
    auto* sectionsLayout = new QVBoxLayout(sectionsBody);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->addWidget(helpText(
        u"Each class belongs to exactly one section. A class that is not listed here falls back to the default "
        "section. Leave every class unmapped to use one profile school-wide."_s));
    // The rows have a container of their own, so updateSectionsCard() can empty it without
    // touching the help text above or the button below, and can use it as the area in which to
    // look for the focus.
    auto* rows = new QWidget;
    m_sectionRows = new QVBoxLayout(rows);
    m_sectionRows->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->addWidget(rows);
    auto* add = new Button(u"add"_s, u"Add section"_s, Button::Variant::Outlined);
    add->setObjectName(u"addSectionButton"_s);
    connect(add, &QPushButton::clicked, this, [this] { addSection(); });
    sectionsLayout->addWidget(add, 0, Qt::AlignLeft);
    m_sectionsCard->setBody(sectionsBody);
    m_sectionsCard->setExpanded(true);
    cards->addWidget(m_sectionsCard);

    m_profileCard = new CollapsibleCard(u"schema"_s, u"Profile"_s);
    m_profileCard->setObjectName(u"profileCard"_s);
    auto* profileBody = new QWidget;
    auto* profileLayout = new QVBoxLayout(profileBody);
    profileLayout->setContentsMargins(0, 0, 0, 0);
    // This label and m_pickerArea take turns: updateProfileCard() shows the label while there are
    // no sections and the picker with the form otherwise.
    m_noSections = Theme::label(u"Add a section above first."_s, TextStyle::BodyMedium);
    profileLayout->addWidget(m_noSections);
    m_pickerArea = new QWidget;
    auto* pickerLayout = new QVBoxLayout(m_pickerArea);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    m_picker = new DropDown(u"Section"_s);
    m_picker->setObjectName(u"sectionPicker"_s);
    connect(m_picker, &DropDown::activated, this, [this](int index, const QString&) {
        // The index is looked up in m_shown.sections.list(), the same list in the same order that
        // updateProfileCard() took the labels from. The range check covers a drop-down with
        // nothing chosen.
        const QList<AssessmentSection> listed = m_shown.sections.list();
        if (index >= 0 && index < listed.size()) {
            pickSection(listed[index].key);
        }
    });
    pickerLayout->addWidget(m_picker);
    m_profilePager = new AsyncPager;
    auto* profileError = Theme::label({}, TextStyle::BodyMedium, Theme::colors().error);
    profileError->setObjectName(u"profileError"_s);
    profileError->setWordWrap(true);
    m_profilePager->setFailurePage(profileError,
                                   [profileError](const QString& message, bool) { profileError->setText(message); });
    // Starts empty. buildEditor() fills it through m_editorLayout, which stays while its contents
    // are replaced.
    auto* editor = new QWidget;
    editor->setObjectName(u"profileEditor"_s);
    m_editorLayout = new QVBoxLayout(editor);
    m_editorLayout->setContentsMargins(0, 8, 0, 0);
    m_profilePager->setContent(editor);
    pickerLayout->addWidget(m_profilePager);
    profileLayout->addWidget(m_pickerArea);
    m_profileCard->setBody(profileBody);
    m_profileCard->setExpanded(true);
    cards->addWidget(m_profileCard);

    m_freezesCard = new CollapsibleCard(u"lock"_s, u"Frozen terms"_s);
    m_freezesCard->setObjectName(u"freezesCard"_s);
    auto* freezesBody = new QWidget;
    auto* freezesLayout = new QVBoxLayout(freezesBody);
    freezesLayout->setContentsMargins(0, 0, 0, 0);
    freezesLayout->addWidget(helpText(
        u"Terms are never frozen automatically. A freeze locks a (section, term, session) to the profile version "
        "in force at freeze time and blocks further result edits for that term. Later profile edits apply from the "
        "next term; reprints of an approved card from a frozen term still match the original."_s));
    auto* freezeActions = new QHBoxLayout;
    m_freezeButton = new Button(u"lock"_s, u"Freeze current term"_s, Button::Variant::Tonal);
    m_freezeButton->setObjectName(u"freezeButton"_s);
    connect(m_freezeButton, &QPushButton::clicked, this, [this] { freezeCurrentTerm(); });
    freezeActions->addWidget(m_freezeButton, 1);
    m_freezesRefresh = new Button(u"refresh"_s, {}, Button::Variant::Outlined);
    m_freezesRefresh->setObjectName(u"freezesRefresh"_s);
    m_freezesRefresh->setToolTip(u"Refresh"_s);
    connect(m_freezesRefresh, &QPushButton::clicked, this, [this] { loadFreezes(); });
    freezeActions->addWidget(m_freezesRefresh);
    freezesLayout->addLayout(freezeActions);
    // A warning inside the card for freezes and removals whose outcome is unknown, apart from the
    // one for section changes at the top of the page.
    m_freezesWarning = new WriteWarning;
    m_freezesWarning->setObjectName(u"freezesWarning"_s);
    freezesLayout->addWidget(m_freezesWarning);
    auto* freezeRows = new QWidget;
    m_freezeRows = new QVBoxLayout(freezeRows);
    m_freezeRows->setContentsMargins(0, 0, 0, 0);
    freezesLayout->addWidget(freezeRows);
    freezesLayout->addWidget(
        helpText(u"Tip: freeze a term only when results and report cards are final, for example "
                 "after all cards are approved and printed."_s));
    m_freezesCard->setBody(freezesBody);
    cards->addWidget(m_freezesCard);
    cards->addStretch(1);
    scroll->setWidget(content);
    m_pager->setContent(scroll);

    // Added below the pager and outside the scroll area, so saving and previewing stay within
    // reach however far the cards are scrolled.
    m_actionBar = buildActionBar();
    bodyLayout->addWidget(m_actionBar);
    m_scaffold->setBody(body);

    // The current term is read, not awaited, when freezing and previewing: start loading it now.
    m_container.read(currentTermSessionProvider);
    // From here on state changes arrive through showState(). The subscription is kept in a member,
    // so it lasts as long as the screen does.
    m_subscription = m_container.listen(
        assessmentProfileControllerProvider, [this](const AssessmentProfileState& next) { showState(next); }, false);
    // The first drawing is done by hand. m_shown has to be set before the calls below, because
    // they read from it. The form is not built yet, which is why updateActionBar() tests
    // m_noticeBanner before using it.
    m_shown = m_container.read(assessmentProfileControllerProvider);
    updateSectionsCard();
    updateProfileCard();
    updateFreezesCard();
    updateActionBar();
    // The loads start from the event loop, after the constructor has returned and the page is
    // complete. With this as the context object, nothing runs if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        controller()->loadSections();
        loadFreezes();
    });
}

AssessmentProfileScreen::~AssessmentProfileScreen() = default;

QWidget* AssessmentProfileScreen::buildActionBar() {
    auto* bar = new QFrame;
    bar->setObjectName(u"actionBar"_s);
    bar->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 12);
    m_saveWarning = new WriteWarning;
    m_saveWarning->setObjectName(u"saveWarning"_s);
    layout->addWidget(m_saveWarning);
    // The height is capped and the text scrolls inside, so a long list of problems cannot push the
    // buttons out of the window.
    m_actionErrorBox = new QScrollArea;
    m_actionErrorBox->setWidgetResizable(true);
    m_actionErrorBox->setFrameShape(QFrame::NoFrame);
    m_actionErrorBox->setMaximumHeight(110);
    m_actionErrorBanner = new Banner(Banner::Kind::Error, {});
    m_actionErrorBanner->setObjectName(u"actionError"_s);
    m_actionErrorBox->setWidget(m_actionErrorBanner);
    layout->addWidget(m_actionErrorBox);
    m_unsaved = Theme::label(u"Unsaved changes"_s, TextStyle::LabelMedium, PaletteColors::kWarning);
    m_unsaved->setObjectName(u"unsavedLabel"_s);
    QFont bold = m_unsaved->font();
    bold.setBold(true);
    m_unsaved->setFont(bold);
    layout->addWidget(m_unsaved);
    auto* buttons = new QHBoxLayout;
    m_previewButton = new Button(u"picture_as_pdf"_s, u"Preview"_s, Button::Variant::Outlined);
    m_previewButton->setObjectName(u"previewButton"_s);
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    m_saveButton = new Button(u"save"_s, u"Save profile"_s, Button::Variant::Filled);
    m_saveButton->setObjectName(u"saveButton"_s);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveProfile(); });
    // With the width hint ignored and equal stretch, both buttons get half the row whatever their
    // text. A change from "Save profile" to "Saving…" therefore does not move them.
    for (Button* button : {m_previewButton, m_saveButton}) {
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
    return bar;
}

// --- wiring ---

std::shared_ptr<AssessmentProfileController> AssessmentProfileScreen::controller() const {
    // Read from the container on every call instead of being kept, so code that resumes after a
    // wait works with the controller the provider holds then.
    return m_container.read(assessmentProfileControllerProvider.controller());
}

// The draft as the controller holds it now, whereas m_shown.draft is the copy last delivered to
// showState(). It is a reference into the controller's state: use it at once or copy it, and do
// not hold it across an edit.
const AssessmentDraft& AssessmentProfileScreen::draft() const {
    return controller()->state().draft;
}

// The message on show is hidden first, so that the newest one replaces it. Where no snack bar host
// is found, the notice is dropped.
void AssessmentProfileScreen::tell(const AssessmentNotice& notice) {
    SnackBarHost* snacks = SnackBarHost::of(this);
    if (!snacks) {
        return;
    }
    snacks->hideCurrent();
    notice.error ? snacks->showError(notice.text) : snacks->showMessage(notice.text);
}

// For calls that return a notice only when there is something to say; an empty one shows nothing.
void AssessmentProfileScreen::tell(const std::optional<AssessmentNotice>& notice) {
    if (notice) {
        tell(*notice);
    }
}

// Separates a known outcome from an unknown one. A plain success or failure is a passing message;
// a change that may have been made goes to the card's warning, which stays until the next change
// of that kind clears it.
void AssessmentProfileScreen::tellChange(WriteWarning* warning, const AssessmentNotice& notice) {
    if (notice.mayHaveBeenMade) {
        warning->warn(notice.text);
    } else {
        tell(notice);
    }
}

// Mind the order of the texts: this takes button label, content and title, and
// AlertDialog::confirm() takes title, content and button label. All three are strings, so a mix-up
// would compile.
QCoro::Task<bool> AssessmentProfileScreen::confirm(QString confirmLabel, QString content, QString title,
                                                   bool destructive) {
    return AlertDialog::confirm(this, std::move(title), std::move(content), std::move(confirmLabel), destructive);
}

// Only asks; it discards nothing itself. A draft without changes gives true with no dialog. The
// caller goes on to replace the draft or leave the page when the answer is true.
QCoro::Task<bool> AssessmentProfileScreen::okToDiscard() {
    if (!controller()->state().isDirty()) {
        co_return true;
    }
    co_return co_await confirm(u"Discard"_s, u"You have edits to this profile that have not been saved."_s,
                               u"Discard unsaved changes?"_s, true);
}

QCoro::Task<> AssessmentProfileScreen::leave() {
    // The question is asked on top of the page, which may be destroyed before the answer comes.
    // The coroutine then resumes with a dead this, so self is tested before any member is used;
    // the handlers below follow the same pattern.
    QPointer<AssessmentProfileScreen> self(this);
    const bool ok = co_await okToDiscard();
    if (!self || !ok) {
        co_return;
    }
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    // Pops only when there is a page to go back to; on a page opened as the first one, the action
    // does nothing.
    if (navigator && navigator->router()->canPop()) {
        navigator->router()->pop();
    }
}

// Reloading replaces what the page shows, so the user is asked first while there are unsaved
// edits. A refusal ends it before the controller is called.
QCoro::Task<> AssessmentProfileScreen::refresh() {
    QPointer<AssessmentProfileScreen> self(this);
    const bool ok = co_await okToDiscard();
    if (!self || !ok) {
        co_return;
    }
    QCoro::Task<std::optional<AssessmentNotice>> reloading = controller()->reload();
    const std::optional<AssessmentNotice> notice = co_await reloading;
    if (self) {
        tell(notice);
    }
}

// Also run at start-up and after a freeze has been added or removed. It does not ask about unsaved
// edits, and it reports only when the controller returns a notice.
QCoro::Task<> AssessmentProfileScreen::loadFreezes() {
    QPointer<AssessmentProfileScreen> self(this);
    QCoro::Task<std::optional<AssessmentNotice>> loading = controller()->loadFreezes();
    const std::optional<AssessmentNotice> notice = co_await loading;
    if (self) {
        tell(notice);
    }
}

// --- sections ---

QCoro::Task<> AssessmentProfileScreen::addSection() {
    // The dialog only collects text. Whether the key and label will do is left to the controller,
    // whose notice carries the verdict back.
    QPointer<AssessmentProfileScreen> self(this);
    auto* dialog = new AlertDialog(this, u"Add section"_s);
    dialog->setObjectName(u"addSectionDialog"_s);
    auto* key = new TextField(u"Key (letters, digits, dashes)"_s, u"e.g. primary"_s);
    key->setObjectName(u"sectionKeyField"_s);
    auto* label = new TextField(u"Label"_s, u"e.g. Primary"_s);
    label->setObjectName(u"sectionLabelField"_s);
    auto* classes = new TextArea(u"Classes (one per line, optional)"_s, 1, 3);
    classes->setObjectName(u"sectionClassesField"_s);
    classes->setHint(u"Primary 1\nPrimary 2\nPrimary 3"_s);
    // The casts give the braced list a single element type; a TextArea and a TextField pointer
    // would not combine by themselves.
    for (QWidget* field : {static_cast<QWidget*>(key), static_cast<QWidget*>(label), static_cast<QWidget*>(classes)}) {
        dialog->contentLayout()->addWidget(field);
    }
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Add"_s, QDialog::Accepted, Button::Variant::Filled);
    // The fields go with the dialog; read them as it closes.
    QString keyText;
    QString labelText;
    QStringList classList;
    // The results are captured by reference and live in the coroutine's frame, which stays in
    // place while it waits for the dialog. The field pointers are copied. The fields are read on
    // Cancel too; the check of the answer below then throws the values away.
    connect(dialog, &QDialog::finished, dialog, [&, key, label, classes](int) {
        keyText = key->text().trimmed();
        labelText = label->text().trimmed();
        classList = AssessmentSections::parseClasses(classes->text());
    });
    const int answer = co_await showModal(dialog);
    if (!self || answer != QDialog::Accepted) {
        co_return;
    }
    // A warning left by an earlier section change is removed before the new one starts, so what
    // shows afterwards belongs to this change.
    m_sectionsWarning->clear();
    QCoro::Task<AssessmentNotice> adding = controller()->addSection(keyText, labelText, classList);
    const AssessmentNotice notice = co_await adding;
    if (self) {
        tellChange(m_sectionsWarning, notice);
    }
}

// The section is taken by value: the row whose button started this can be rebuilt while the dialog
// is open, and the coroutine still needs the key afterwards. The key is shown in the title but has
// no field, because the controller is told by it which section to change.
QCoro::Task<> AssessmentProfileScreen::editSection(AssessmentSection section, bool isDefault) {
    QPointer<AssessmentProfileScreen> self(this);
    auto* dialog = new AlertDialog(this, u"Edit section "_s + quoted(section.key));
    dialog->setObjectName(u"editSectionDialog"_s);
    auto* label = new TextField(u"Label"_s);
    label->setObjectName(u"sectionLabelField"_s);
    label->setText(section.label);
    auto* classes = new TextArea(u"Classes (one per line)"_s, 1, 4);
    classes->setObjectName(u"sectionClassesField"_s);
    classes->setText(section.classes.join(u'\n'));
    auto* makeDefault = new QCheckBox(u"Default section"_s);
    makeDefault->setObjectName(u"defaultSwitch"_s);
    makeDefault->setChecked(isDefault);
    dialog->contentLayout()->addWidget(label);
    dialog->contentLayout()->addWidget(classes);
    dialog->contentLayout()->addWidget(makeDefault);
    dialog->contentLayout()->addWidget(helpText(u"Classes that are not listed anywhere fall back here."_s));
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Save"_s, QDialog::Accepted, Button::Variant::Filled);
    QString labelText;
    QStringList classList;
    // Starts at the present setting and takes the box's value when the dialog closes, so a save
    // without touching the box passes on what was there before.
    bool defaultOn = isDefault;
    connect(dialog, &QDialog::finished, dialog, [&, label, classes, makeDefault](int) {
        labelText = label->text().trimmed();
        classList = AssessmentSections::parseClasses(classes->text());
        defaultOn = makeDefault->isChecked();
    });
    const int answer = co_await showModal(dialog);
    if (!self || answer != QDialog::Accepted) {
        co_return;
    }
    m_sectionsWarning->clear();
    QCoro::Task<AssessmentNotice> saving = controller()->editSection(section.key, labelText, classList, defaultOn);
    const AssessmentNotice notice = co_await saving;
    if (self) {
        tellChange(m_sectionsWarning, notice);
    }
}

QCoro::Task<> AssessmentProfileScreen::deleteSection(QString key, QString label) {
    QPointer<AssessmentProfileScreen> self(this);
    // The controller is asked for an obstacle first, so the user does not confirm a deletion that
    // would then be refused. The label serves only the question; the deletion itself goes by key.
    if (const std::optional<QString> problem = controller()->deleteProblem()) {
        tell(AssessmentNotice{*problem, true});
        co_return;
    }
    const bool yes = co_await confirm(
        u"Delete"_s,
        u"Every class mapped to this section will fall back to the default section on the next report card."_s,
        u"Delete section "_s + quoted(label) + u'?', true);
    if (!self || !yes) {
        co_return;
    }
    m_sectionsWarning->clear();
    QCoro::Task<AssessmentNotice> deleting = controller()->deleteSection(key);
    const AssessmentNotice notice = co_await deleting;
    if (self) {
        tellChange(m_sectionsWarning, notice);
    }
}

// --- profile ---

QCoro::Task<> AssessmentProfileScreen::pickSection(QString key) {
    // Choosing the section already selected ends here, so it neither asks about unsaved edits nor
    // loads the profile again.
    QPointer<AssessmentProfileScreen> self(this);
    if (controller()->state().selected == key) {
        co_return;
    }
    const bool ok = co_await okToDiscard();
    if (!self) {
        co_return;
    }
    // By now the drop-down shows the refused choice. updateProfileCard() sets it back from
    // m_shown: with section A selected and B picked, "Cancel" returns the list to A.
    if (!ok) {
        updateProfileCard();
        co_return;
    }
    co_await controller()->pickSection(key);
}

// Hands on the controller's task without waiting for it, so there is no notice to tell. Progress
// and outcome come back through the state as saving, saveWarning and actionError, which
// updateActionBar() shows.
QCoro::Task<> AssessmentProfileScreen::saveProfile() {
    return controller()->saveProfile();
}

// --- freezes and preview ---

QCoro::Task<> AssessmentProfileScreen::freezeCurrentTerm() {
    QPointer<AssessmentProfileScreen> self(this);
    // The section is copied before the question is asked. What gets frozen is then the section and
    // term named in the question, even if the state changes while the dialog is open.
    const std::optional<QString> section = controller()->state().selected;
    if (!section) {
        co_return;
    }
    const AsyncValue<TermSession> term = m_container.read(currentTermSessionProvider);
    // After a failed read the term counts as unknown, even if an earlier value is still at hand.
    // While a read is under way, the earlier value may be used.
    const std::optional<TermSession> current = term.hasError() ? std::nullopt : term.valueOrPrevious();
    // This check guards the rest of the method: current is dereferenced below, so freezeProblem()
    // has to return a problem for an empty term.
    if (const std::optional<QString> problem = AssessmentProfileController::freezeProblem(current)) {
        tell(AssessmentNotice{*problem, true});
        co_return;
    }
    // The neighbouring literals are joined before _s and arg() apply, so the %1 in the first piece
    // is filled by the call that follows the last.
    const bool yes = co_await confirm(
        u"Freeze"_s,
        u"Once frozen, this term locks to the profile version currently in force for section %1. Later profile "
        "edits apply from the next term. You can remove the freeze from the list below if this was a mistake."_s.arg(
            quoted(*section)),
        u"Freeze %1 %2?"_s.arg(current->term, current->session));
    if (!self || !yes) {
        co_return;
    }
    m_freezesWarning->clear();
    QCoro::Task<AssessmentNotice> freezing = controller()->freeze(*section, current->term, current->session);
    const AssessmentNotice notice = co_await freezing;
    if (!self) {
        co_return;
    }
    tellChange(m_freezesWarning, notice);
    // The list is read again after a success, and also after an error that may have gone through,
    // when the new list shows whether the freeze exists. A plain failure changed nothing, so the
    // rows stay.
    if (!notice.error || notice.mayHaveBeenMade) {
        co_await loadFreezes();
    }
}

// The freeze is taken by value, because updateFreezesCard() may delete the row and replace m_shown
// while the question is open.
QCoro::Task<> AssessmentProfileScreen::removeFreeze(AssessmentFreeze freeze) {
    QPointer<AssessmentProfileScreen> self(this);
    if (!AssessmentProfileController::canRemove(freeze)) {
        co_return;
    }
    const bool yes = co_await confirm(
        u"Remove"_s,
        u"Future edits to section %1 will apply immediately to %2 %3 again. Reprints of cards already approved in "
        "this term will still use the profile snapshot recorded at freeze time."_s.arg(quoted(freeze.section),
                                                                                       freeze.term, freeze.session),
        u"Remove this freeze?"_s, true);
    if (!self || !yes) {
        co_return;
    }
    m_freezesWarning->clear();
    QCoro::Task<AssessmentNotice> removing = controller()->removeFreeze(freeze);
    const AssessmentNotice notice = co_await removing;
    if (!self) {
        co_return;
    }
    tellChange(m_freezesWarning, notice);
    // The same rule as after freezing: read again unless the removal is known to have failed.
    if (!notice.error || notice.mayHaveBeenMade) {
        co_await loadFreezes();
    }
}

QCoro::Task<> AssessmentProfileScreen::preview() {
    QPointer<AssessmentProfileScreen> self(this);
    // Without a selected section, or with a draft that checkDraft() refuses, the dialog does not
    // open.
    if (!controller()->state().selected || !controller()->checkDraft()) {
        co_return;
    }
    const AsyncValue<TermSession> term = m_container.read(currentTermSessionProvider);
    // Worked out as in freezeCurrentTerm(), but an unknown term is no obstacle here: it only fills
    // in the fields, which otherwise start with "First Term" and an empty session for the user to
    // complete.
    const std::optional<TermSession> current = term.hasError() ? std::nullopt : term.valueOrPrevious();
    auto* dialog = new AlertDialog(this, u"Preview report card"_s);
    dialog->setObjectName(u"previewDialog"_s);
    dialog->contentLayout()->addWidget(
        helpText(u"Uses the CURRENT editor state (not yet saved). Pick a student that "
                 "has results for the term and session you enter."_s));
    auto* studentField = new TextField(u"Sample student ID"_s);
    studentField->setObjectName(u"sampleStudentField"_s);
    studentField->setAllowedCharacters(QRegularExpression(u"[0-9]"_s));
    studentField->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* termField = new TextField(u"Term"_s);
    termField->setObjectName(u"previewTermField"_s);
    termField->setText(current ? current->term : u"First Term"_s);
    auto* sessionField = new TextField(u"Session"_s);
    sessionField->setObjectName(u"previewSessionField"_s);
    sessionField->setText(current ? current->session : QString());
    for (TextField* field : {studentField, termField, sessionField}) {
        dialog->contentLayout()->addWidget(field);
    }
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Preview"_s, QDialog::Accepted, Button::Variant::Filled);
    QString idText;
    QString termText;
    QString sessionText;
    // The texts are passed on as typed, the student ID included; turning them into a request is
    // the controller's work.
    connect(dialog, &QDialog::finished, dialog, [&, studentField, termField, sessionField](int) {
        idText = studentField->text();
        termText = termField->text();
        sessionText = sessionField->text();
    });
    const int answer = co_await showModal(dialog);
    if (!self || answer != QDialog::Accepted) {
        co_return;
    }
    // The closure takes the container's address instead of this, so a rendering still running
    // after the page has closed does not reach back into the screen. The container has to outlive
    // the request.
    ProviderContainer* container = &m_container;
    QCoro::Task<std::variant<AssessmentPreview, AssessmentNotice>> rendering =
        controller()->preview(idText, termText, sessionText, [container](Json body, QString path) {
            return postJsonForPdf(nullptr, container, std::move(body), std::move(path));
        });
    const std::variant<AssessmentPreview, AssessmentNotice> outcome = co_await rendering;
    if (!self) {
        co_return;
    }
    // The result holds either a notice, which is told and ends the preview, or the finished PDF.
    if (const AssessmentNotice* notice = std::get_if<AssessmentNotice>(&outcome)) {
        tell(*notice);
        co_return;
    }
    // A reference into outcome, which lives in the coroutine's frame and so stays valid while
    // openBytes() is awaited.
    const AssessmentPreview& pdf = std::get<AssessmentPreview>(outcome);
    co_await openBytes(this, &m_container, pdf.pdf, pdf.fileName);
}

// --- page frame ---

void AssessmentProfileScreen::showState(const AssessmentProfileState& next) {
    // The new state is stored first, because the update methods read m_shown. The old one is kept
    // to find out what changed: rebuilding rows on each keystroke would be wasteful and would
    // disturb the focus.
    const AssessmentProfileState previous = std::exchange(m_shown, next);
    // Loading comes before an error and an error before the content, so a retry shows the loading
    // page even if the last failure is still in the state.
    if (next.sectionsLoading) {
        m_pager->showLoading();
    } else if (next.sectionsError) {
        m_pager->showFailure(*next.sectionsError);
    } else {
        m_pager->showContent();
    }
    if (next.sections != previous.sections || next.sectionsLoaded != previous.sectionsLoaded) {
        updateSectionsCard();
        // A change to the sections also opens the profile card, as long as there is a section to
        // edit, even if the user had folded it.
        if (!next.sections.list().isEmpty()) {
            m_profileCard->setExpanded(true);
        }
    }
    // A new draftRun means the form must be built from scratch. The bands and groups get fresh ids
    // in list order before buildEditor() uses them: with the counter at 10, three bands and two
    // groups take 10 to 12 and 13 to 14. While the run stays the same, a changed draft refreshes
    // only the totals, and the field being typed in is left alone. m_totalLine is null until the
    // form has been built once.
    if (next.draftRun != previous.draftRun) {
        m_bandIds.clear();
        m_groupIds.clear();
        for (qsizetype i = 0; i < next.draft.bands.size(); ++i) {
            m_bandIds.append(m_nextRowId++);
        }
        for (qsizetype i = 0; i < next.draft.skillGroups.size(); ++i) {
            m_groupIds.append(m_nextRowId++);
        }
        buildEditor();
    } else if (m_totalLine && next.draft != previous.draft) {
        updateEditorTotals();
    }
    // Runs on every change, which is cheap because it sets properties and makes no rows.
    updateProfileCard();
    // The freeze rows are made anew by this call, so it is kept to changes that matter to the
    // card. The selection is among them because the freeze button is enabled only with a section
    // selected.
    if (next.freezes != previous.freezes || next.freezesLoading != previous.freezesLoading ||
        next.selected != previous.selected) {
        updateFreezesCard();
    }
    updateActionBar();
}

// Sets the whole bar from m_shown with no comparison to the state before, so it can be called at
// any time after the bar has been built.
void AssessmentProfileScreen::updateActionBar() {
    m_actionBar->setVisible(m_shown.showsEditor());
    if (m_shown.saveWarning.isEmpty()) {
        m_saveWarning->clear();
    } else {
        m_saveWarning->warn(m_shown.saveWarning);
    }
    m_actionErrorBanner->setText(m_shown.actionError);
    m_actionErrorBox->setVisible(!m_shown.actionError.isEmpty());
    m_unsaved->setVisible(m_shown.isDirty());
    // While a preview is being prepared the button changes its text, shows as busy and is
    // disabled, so a second click cannot start another one. The save button below works the same
    // way.
    m_previewButton->setText(m_shown.previewing ? u"Preparing…"_s : u"Preview"_s);
    m_previewButton->setBusy(m_shown.previewing);
    m_previewButton->setEnabled(!m_shown.previewing);
    m_saveButton->setText(m_shown.saving ? u"Saving…"_s : u"Save profile"_s);
    m_saveButton->setBusy(m_shown.saving);
    m_saveButton->setEnabled(!m_shown.saving);
    // The banner belongs to the form, not to this bar. It is null until buildEditor() has run and
    // is replaced at each rebuild, so it is reached through the member here.
    if (m_noticeBanner) {
        m_noticeBanner->setText(m_shown.editorNotice);
        m_noticeBanner->setVisible(!m_shown.editorNotice.isEmpty());
    }
}

void AssessmentProfileScreen::updateSectionsCard() {
    const AssessmentSections& sections = m_shown.sections;
    const QList<AssessmentSection> listed = sections.list();
    // Without a default section this is an empty key, and the comparison below then marks no row
    // whose key has text.
    const QString defaultKey = sections.defaultKey().value_or(QString());
    m_sectionsCard->setSubtitle(
        listed.isEmpty()
            ? u"No sections defined."_s
            : u"%1 section(s); default: %2"_s.arg(listed.size()).arg(quoted(sections.labelFor(defaultKey))));
    // The rows are made anew: a row's button that held the focus (Edit, Delete) has its equivalent take it back, or
    // the card's first control when its row is gone.
    QWidget* rows = m_sectionRows->parentWidget();
    // Has to be made while the old rows still exist, and so before the loop that deletes them.
    // Both ways out of the method call restoreSoon(), the early return for an empty list included.
    FocusAcrossRebuild focus(rows);
    while (QLayoutItem* item = m_sectionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (listed.isEmpty()) {
        m_sectionRows->addWidget(Theme::label(u"No sections defined yet."_s, TextStyle::BodyMedium));
        focus.restoreSoon(rows->parentWidget());
        return;
    }
    for (const AssessmentSection& section : listed) {
        const bool isDefault = section.key == defaultKey;
        auto* row = new Card(Card::Style::Outlined);
        row->setObjectName(u"sectionRow:"_s + section.key);
        auto* top = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        auto* title = new ElidedLabel(section.label, 2);
        QFont bold = Theme::font(TextStyle::TitleSmall);
        bold.setBold(true);
        title->setFont(bold);
        names->addWidget(title);
        auto* keyLine = new QHBoxLayout;
        auto* key = Theme::label(section.key, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        QFont mono = key->font();
        mono.setFamilies({u"monospace"_s});
        mono.setStyleHint(QFont::Monospace);
        key->setFont(mono);
        keyLine->addWidget(key);
        if (isDefault) {
            auto* badge = new Chip(u"Default"_s, Chip::Kind::Assist);
            badge->setObjectName(u"defaultBadge"_s);
            // The badge and the class chips only show text, so they are kept out of the Tab order;
            // the row's buttons are what the keyboard reaches.
            badge->setFocusPolicy(Qt::NoFocus);
            keyLine->addWidget(badge);
        }
        keyLine->addStretch(1);
        names->addLayout(keyLine);
        top->addLayout(names, 1);
        auto* edit = new IconButton(u"edit"_s, u"Edit section"_s);
        edit->setObjectName(u"editSection"_s);
        // The section is copied into the handler. The loop variable refers to an element of
        // listed, which is gone once this method returns.
        connect(edit, &QToolButton::clicked, this, [this, section, isDefault] { editSection(section, isDefault); });
        top->addWidget(edit);
        // The last remaining section gets no delete button. As the rows are rebuilt when the
        // sections change, adding a second one gives both rows the button.
        if (listed.size() > 1) {
            auto* remove = new IconButton(u"delete"_s, u"Delete section"_s);
            remove->setObjectName(u"deleteSection"_s);
            remove->setIconColor(Theme::colors().error);
            connect(remove, &QToolButton::clicked, this,
                    [this, key = section.key, label = section.label] { deleteSection(key, label); });
            top->addWidget(remove);
        }
        row->contentLayout()->addLayout(top);
        if (section.classes.isEmpty()) {
            row->contentLayout()->addWidget(
                helpText(u"No classes. A student in an unlisted class falls back to the default section."_s));
        } else {
            auto* chips = new QWidget;
            auto* flow = new WrapLayout(6, chips);
            for (const QString& name : section.classes) {
                auto* chip = new Chip(name, Chip::Kind::Assist);
                chip->setFocusPolicy(Qt::NoFocus);
                flow->addWidget(chip);
            }
            row->contentLayout()->addWidget(chips);
        }
        m_sectionRows->addWidget(row);
    }
    focus.restoreSoon(rows->parentWidget());
}

// Brings the drop-down and the inner pager in line with m_shown. pickSection() also calls it to
// undo a refused choice.
void AssessmentProfileScreen::updateProfileCard() {
    const QList<AssessmentSection> listed = m_shown.sections.list();
    const std::optional<QString>& selected = m_shown.selected;
    m_profileCard->setSubtitle(listed.isEmpty()
                                   ? u"No sections to edit yet."_s
                                   : u"Section: "_s + quoted(m_shown.sections.labelFor(selected.value_or(QString()))));
    m_noSections->setVisible(listed.isEmpty());
    m_pickerArea->setVisible(!listed.isEmpty());
    QStringList labels;
    // Falls back to the first entry when nothing is selected or the selected key is not listed,
    // and to -1 for an empty list. With the keys "nursery", "primary" and "secondary" and
    // "primary" selected, the result is 1.
    int current = listed.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        labels.append(listed[i].label);
        if (selected && listed[i].key == *selected) {
            current = int(i);
        }
    }
    // The entries are replaced only when the labels differ. This method runs on every state
    // change, edits of the draft included, and refilling an unchanged list each time would serve
    // nothing.
    if (m_picker->items() != labels) {
        m_picker->setItems(labels);
    }
    m_picker->setCurrentIndex(current);
    // Locked while a profile is loading or being saved, so the user cannot switch to another
    // section halfway through.
    m_picker->setEnabled(!m_shown.profileLoading && !m_shown.saving);
    if (m_shown.profileLoading) {
        m_profilePager->showLoading();
    } else if (m_shown.profileError) {
        m_profilePager->showFailure(*m_shown.profileError);
    } else {
        m_profilePager->showContent();
    }
    // Hidden until there is something to show: before a profile is loading, has failed or is
    // loaded, the pager would be an empty area under the picker.
    m_profilePager->setVisible(m_shown.profileLoading || m_shown.profileError || m_shown.loaded);
}

void AssessmentProfileScreen::updateFreezesCard() {
    const QList<AssessmentFreeze>& freezes = m_shown.freezes;
    m_freezesCard->setSubtitle(freezes.isEmpty() ? u"No term is frozen yet."_s
                                                 : u"%1 frozen scope(s)"_s.arg(freezes.size()));
    // Depends on the selected section alone. Whether the current term can be frozen is checked in
    // freezeCurrentTerm() when the button is clicked.
    m_freezeButton->setEnabled(m_shown.selected.has_value());
    m_freezesRefresh->setBusy(m_shown.freezesLoading);
    m_freezesRefresh->setEnabled(!m_shown.freezesLoading);
    // As with the sections: the focus of a row's button goes to its equivalent in the new rows.
    QWidget* rows = m_freezeRows->parentWidget();
    FocusAcrossRebuild focus(rows);
    while (QLayoutItem* item = m_freezeRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (freezes.isEmpty()) {
        m_freezeRows->addWidget(Theme::label(u"No freezes recorded."_s, TextStyle::BodyMedium));
        focus.restoreSoon(rows->parentWidget());
        return;
    }
    for (const AssessmentFreeze& freeze : freezes) {
        auto* row = new Card(Card::Style::Outlined);
        row->setObjectName(u"freezeRow"_s);
        auto* line = new QHBoxLayout;
        line->addWidget(new IconLabel(u"lock"_s, Theme::colors().primary, 24));
        auto* texts = new QVBoxLayout;
        auto* title = new ElidedLabel(freeze.title(), 2);
        title->setObjectName(u"freezeTitle"_s);
        auto* detail = new ElidedLabel(freeze.detail(), 2);
        detail->setObjectName(u"freezeDetail"_s);
        texts->addWidget(title);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* remove = new IconButton(u"lock_open"_s, u"Remove freeze"_s);
        remove->setObjectName(u"removeFreeze"_s);
        remove->setIconColor(Theme::colors().error);
        // The freeze is copied into the handler, since the loop variable refers into m_shown,
        // which the next state replaces.
        connect(remove, &QToolButton::clicked, this, [this, freeze] { removeFreeze(freeze); });
        line->addWidget(remove);
        row->contentLayout()->addLayout(line);
        m_freezeRows->addWidget(row);
    }
    focus.restoreSoon(rows->parentWidget());
}

}  // namespace zorvi
