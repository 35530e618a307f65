/*
 * Shows the school's settings as a form of collapsible sections and saves only what differs from
 * the server. m_stored holds the last answer read; an edit leads to follow(), which compares the
 * form with it and updates badges, subtitles, the score total and the save bar. save() checks,
 * confirms and sends the differences, then reads the settings again. Values written by code are
 * bracketed by m_filling so that they do not count as edits. The logo and the documents are sent
 * on their own, outside the save bar.
 */
#include "shells/staff/screens/settings/system_settings_tab.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/field_frame.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/password_field.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/screens/settings/school_document_list.h"
#include "shells/staff/screens/settings/settings_pieces.h"
#include "shells/staff/widgets/pick_file.h"
#include "shells/staff/widgets/pull_refresh_error.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* settingsNote(const QString& text) {
    QLabel* note = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    note->setWordWrap(true);
    return note;
}

// Returns the body and, through `column`, its layout. build() reuses one pointer for section after
// section, so a section's widgets must be added before the next call overwrites it.
QWidget* settingsColumn(QVBoxLayout** column) {
    auto* body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    return body;
}

// The picked logo scaled to fit the confirmation, its corners rounded.
QPixmap roundedLogoPreview(const QImage& image) {
    constexpr qreal kRadius = 12;
    // Fits the picture into 240 by 160 without distortion: 1200 by 600 becomes 240 by 120, and a
    // small 60 by 40 grows to 240 by 160.
    const QImage scaled = image.scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap rounded(scaled.size());
    // A new pixmap has undefined content, which would show in the corners left out by the clip
    // path.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rounded.rect()), kRadius, kRadius);
    painter.setClipPath(outline);
    painter.drawImage(0, 0, scaled);
    return rounded;
}

// Keys whose fields accept digits only; addField() looks them up here. The late time and the
// session are left out because their formats need colons and a slash.
const QStringList kDigitKeys{u"times_school_opened_override"_s,
                             u"ca1_max"_s,
                             u"ca2_max"_s,
                             u"ca3_max"_s,
                             u"project_max"_s,
                             u"assignment_max"_s,
                             u"attendance_max"_s,
                             u"exam_max"_s};

}  // namespace

SystemSettingsTab::SystemSettingsTab(ProviderContainer& container, std::shared_ptr<const SchoolSettingsApi> api,
                                     bool canManageDocuments, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_api(std::move(api)),
      m_termValue(settingTerms().first()),
      m_logoStamp(container.read(clockProvider)->now().toMSecsSinceEpoch()) {
    setObjectName(u"SystemSettingsTab"_s);
    // The widgets must exist before the calls below use them, and the documents section needs
    // m_list. The settings and the logo are then fetched independently, so neither waits for the
    // other.
    build();
    setCanManageDocuments(canManageDocuments);
    load();
    fetchLogo();
}

SystemSettingsTab::~SystemSettingsTab() = default;

void SystemSettingsTab::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order in which pages are added matters: showLoadState() selects them by index, 0 for the
    // spinner, 1 for the error and 2 for the form.
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    auto* loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    m_stack->addWidget(loadingPage);
    m_errorPane = new PullRefreshError(u"Could not load settings."_s, [this]() { return load(); });
    m_stack->addWidget(m_errorPane);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto* listBody = new QWidget;
    auto* list = new QVBoxLayout(listBody);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(12);
    // Kept so that setCanManageDocuments() can insert its section long after the form was built.
    m_list = list;

    QVBoxLayout* column = nullptr;
    QWidget* general = settingsColumn(&column);
    addField(column, u"school_name"_s, u"School name"_s);
    // The address is a TextArea and so has no place in m_fields. It is connected here, and
    // formValues() and showValues() handle it separately.
    m_address = new TextArea(u"School address"_s, 3, 3);
    m_address->setObjectName(u"setting:school_address"_s);
    connect(m_address, &TextArea::textChanged, this, [this] { edited(u"school_address"_s); });
    column->addWidget(m_address);
    column->addWidget(settingsSubHeading(u"School public contact"_s));
    addField(column, u"school_phone"_s, u"Phone number"_s);
    addField(column, u"school_email"_s, u"Email"_s);
    column->addWidget(settingsNote(u"Clear a contact field to remove it."_s));
    addSection(list, u"general"_s, u"school"_s, u"General"_s, general);

    QWidget* academic = settingsColumn(&column);
    m_term = new DropDown(u"Current term"_s, settingTerms());
    m_term->setObjectName(u"setting:current_term"_s);
    // The chosen term is kept in m_termValue, with the first term standing in for an empty text.
    // It goes straight to follow(), as there is no text field whose validation would have to be
    // marked as touched.
    connect(m_term, &DropDown::activated, this, [this](int, const QString& text) {
        m_termValue = text.isEmpty() ? settingTerms().first() : text;
        follow();
    });
    column->addWidget(m_term);
    addField(column, u"current_session"_s, u"Current session"_s, u"Format YYYY/YYYY, e.g. 2025/2026"_s);
    addField(column, u"times_school_opened_override"_s, u"Times school opened (override)"_s,
             u"Leave blank to count school days from attendance records. A number here is used for every report "
             u"card, so clear it when a new term starts."_s);
    addSection(list, u"academic"_s, u"calendar_month"_s, u"Academic Period"_s, academic);

    QWidget* score = settingsColumn(&column);
    column->addWidget(settingsNote(
        u"The classic seven-slot shape, used only as a fallback when a section has no Assessment Profile. To change "
        u"how report cards are rendered for a class, use Assessment Profiles under Academic Settings."_s));
    const QList<std::pair<QString, QString>> maxima{{u"ca1_max"_s, u"CA1 max"_s},
                                                    {u"ca2_max"_s, u"CA2 max"_s},
                                                    {u"ca3_max"_s, u"CA3 max"_s},
                                                    {u"project_max"_s, u"Project max"_s},
                                                    {u"assignment_max"_s, u"Assignment max"_s},
                                                    {u"attendance_max"_s, u"Attendance max"_s},
                                                    {u"exam_max"_s, u"Exam max"_s}};
    // Lays the maxima out two to a row. Seven entries make four rows, and in the last, at i = 6,
    // the right half stays empty but keeps its share, so the field is as wide as the others.
    for (qsizetype i = 0; i < maxima.size(); i += 2) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(12);
        auto* left = new QVBoxLayout;
        addField(left, maxima[i].first, maxima[i].second);
        pair->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        if (i + 1 < maxima.size()) {
            addField(right, maxima[i + 1].first, maxima[i + 1].second);
        }
        pair->addLayout(right, 1);
        column->addLayout(pair);
    }
    m_totalBar = new LinearProgress;
    column->addWidget(m_totalBar);
    m_total = Theme::label(QString(), TextStyle::BodyMedium);
    m_total->setObjectName(u"scoreTotal"_s);
    column->addWidget(m_total);
    addSection(list, u"score"_s, u"grading"_s, u"Score Configuration (legacy)"_s, score);

    QWidget* checkin = settingsColumn(&column);
    addField(column, u"late_time"_s, u"Late time (HH:MM:SS)"_s,
             u"Students arriving after this time are marked Late."_s);
    addSection(list, u"checkin"_s, u"schedule"_s, u"QR Check-in"_s, checkin);

    QWidget* qr = settingsColumn(&column);
    m_checkin = new QCheckBox(u"Enable QR check-in"_s);
    m_checkin->setObjectName(u"setting:qr_checkin_enabled"_s);
    m_checkout = new QCheckBox(u"Enable QR check-out"_s);
    m_checkout->setObjectName(u"setting:qr_checkout_enabled"_s);
    for (QCheckBox* box : {m_checkin, m_checkout}) {
        // Filling the form toggles these boxes too; follow() returns early then because m_filling
        // is set.
        connect(box, &QCheckBox::toggled, this, [this] { follow(); });
        column->addWidget(box);
    }
    auto* token = new PasswordField(u"School QR token"_s);
    token->setObjectName(u"setting:school_token"_s);
    token->setHelperText(u"Changing this invalidates previously generated QR codes."_s);
    // This field is not made by addField(), so it is registered by hand. Without the entry it
    // would be left out of filling, comparing and validating.
    m_fields.insert(u"school_token"_s, token);
    // Names the eye button after what a press will do. It runs once now and again whenever the
    // hidden state changes, so tooltip and accessible name stay in step.
    const auto nameEye = [token] {
        const QString text = token->isPasswordHidden() ? u"Show"_s : u"Hide"_s;
        token->visibilityButton()->setToolTip(text);
        token->visibilityButton()->setAccessibleName(text);
    };
    nameEye();
    connect(token, &PasswordField::passwordHiddenChanged, this, nameEye);
    connect(token, &TextField::textChanged, this, [this] { edited(u"school_token"_s); });
    column->addWidget(token);
    addSection(list, u"qr"_s, u"qr_code_2"_s, u"QR Attendance"_s, qr);

    QWidget* departments = settingsColumn(&column);
    addField(column, u"hr_phone"_s, u"HR phone number"_s);
    addSection(list, u"departments"_s, u"contact_phone"_s, u"Department Contacts"_s, departments);

    QWidget* logo = settingsColumn(&column);
    m_logo = new QLabel;
    m_logo->setObjectName(u"logoBox"_s);
    m_logo->setFixedHeight(120);
    m_logo->setAlignment(Qt::AlignCenter);
    // Until fetchLogo() has an answer, the "no logo" row stands in for the picture.
    m_logo->hide();
    column->addWidget(m_logo);
    m_noLogo = new QWidget;
    m_noLogo->setObjectName(u"noLogo"_s);
    auto* noLogoRow = new QHBoxLayout(m_noLogo);
    noLogoRow->addStretch(1);
    noLogoRow->addWidget(new IconLabel(u"broken_image"_s, Theme::colors().onSurfaceVariant, 32));
    noLogoRow->addWidget(
        Theme::label(u"No logo uploaded yet"_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    noLogoRow->addStretch(1);
    column->addWidget(m_noLogo);
    column->addWidget(settingsNote(u"PNG or JPG, up to 5 MB. Appears on all report PDFs and report cards."_s));
    m_logoButton = new Button(u"upload"_s, u"Choose and upload logo"_s, Button::Variant::Outlined);
    m_logoButton->setObjectName(u"logoUpload"_s);
    connect(m_logoButton, &QPushButton::clicked, this, [this] { changeLogo(); });
    column->addWidget(m_logoButton, 0, Qt::AlignLeft);
    m_logoWarning = new WriteWarning;
    m_logoWarning->setObjectName(u"logoWarning"_s);
    column->addWidget(m_logoWarning);
    addSection(list, u"logo"_s, u"image"_s, u"School Logo"_s, logo)->setSubtitle(u"Shown on report cards and PDFs"_s);

    // This stretch must stay the last item, since setCanManageDocuments() counts back from it.
    list->addStretch(1);
    contentLayout->addWidget(pageScrollArea(listBody), 1);
    // Above the save bar, in sight however far the form is scrolled, and kept when the bar goes with the last change.
    m_saveWarning = new WriteWarning;
    m_saveWarning->setObjectName(u"saveWarning"_s);
    contentLayout->addLayout(m_saveWarning->inMargins({16, 8, 16, 0}));

    m_saveBar = new QWidget;
    m_saveBar->setObjectName(u"saveBar"_s);
    m_saveBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_saveBar);
    bar->setContentsMargins(16, 8, 16, 8);
    m_count = Theme::label(QString(), TextStyle::BodyMedium);
    m_count->setObjectName(u"changeCount"_s);
    bar->addWidget(m_count, 1);
    m_discard = new Button(u"Discard"_s, Button::Variant::Text);
    m_discard->setObjectName(u"settingsDiscard"_s);
    m_save = new Button(u"save"_s, u"Save changes"_s, Button::Variant::Filled);
    m_save->setObjectName(u"settingsSave"_s);
    bar->addWidget(m_discard);
    bar->addWidget(m_save);
    connect(m_discard, &QPushButton::clicked, this, &SystemSettingsTab::discard);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_saveBar->hide();
    contentLayout->addWidget(m_saveBar);
    m_stack->addWidget(content);
    m_sections.value(u"general"_s)->setExpanded(true);
}

// Registers the card under its id, by which follow() and save() find it later. A negative `at`
// appends, as QBoxLayout::insertWidget() does.
CollapsibleCard* SystemSettingsTab::addSection(QVBoxLayout* list, const QString& id, const QString& icon,
                                               const QString& title, QWidget* body, int at) {
    auto* card = new CollapsibleCard(icon, title);
    card->setObjectName(u"section:"_s + id);
    card->setBody(body);
    // These two sections send their changes at once, so they have nothing unsaved to mark.
    if (id != u"logo"_s && id != u"docs"_s) {
        auto* badge = new StatusPill(u"Edited"_s, StatusPill::Tone::Warning);
        badge->hide();
        // Before the arrow, at the end of the header row.
        auto* row = static_cast<QHBoxLayout*>(card->header()->layout());
        // The cast above is unchecked: it relies on the card's header using a QHBoxLayout whose
        // last item is the arrow.
        row->insertWidget(row->count() - 1, badge);
        m_badges.insert(id, badge);
    }
    m_sections.insert(id, card);
    list->insertWidget(at, card);
    return card;
}

// Whether m_docs exists is itself the record of the permission. A repeated call with the same
// value returns at once and leaves the loaded lists untouched.
void SystemSettingsTab::setCanManageDocuments(bool canManageDocuments) {
    if (canManageDocuments == (m_docs != nullptr)) {
        return;
    }
    if (!canManageDocuments) {
        // The entry goes before the card does, so that no dangling pointer stays in m_sections.
        // Requests still running in the lists end at their own check for a destroyed widget.
        m_sections.remove(u"docs"_s);
        m_docs->hide();
        m_docs->deleteLater();
        m_docs = nullptr;
        return;
    }
    QVBoxLayout* column = nullptr;
    QWidget* docs = settingsColumn(&column);
    column->addWidget(
        settingsSubHeading(u"Parent / Student documents"_s, u"Available to parents, students and guests."_s));
    column->addWidget(new SchoolDocumentList(m_container, m_api, QString(kParentStudentDocuments)));
    column->addWidget(settingsSubHeading(u"Staff documents"_s, u"Available to active staff."_s));
    column->addWidget(new SchoolDocumentList(m_container, m_api, QString(kStaffDocuments)));
    // Last of the sections, before the list's closing stretch.
    m_docs = addSection(m_list, u"docs"_s, u"folder"_s, u"Document Management"_s, docs, m_list->count() - 1);
    m_docs->setSubtitle(u"Parent/Student and Staff documents"_s);
}

// Registers the field in m_fields under its settings key. That one entry is what brings it into
// reading, filling, comparing and validating.
TextField* SystemSettingsTab::addField(QVBoxLayout* column, const QString& key, const QString& label,
                                       const QString& hint) {
    auto* field = new TextField(label);
    field->setObjectName(u"setting:"_s + key);
    if (!hint.isEmpty()) {
        field->setHelperText(hint);
    }
    if (kDigitKeys.contains(key)) {
        field->setAllowedCharacters(QRegularExpression(u"[0-9]"_s));
    }
    m_fields.insert(key, field);
    connect(field, &TextField::textChanged, this, [this, key] { edited(key); });
    column->addWidget(field);
    return field;
}

// Only edits by the user mark a key as touched. From then on follow() validates that field as it
// changes, while untouched fields show no error before a save is tried.
void SystemSettingsTab::edited(const QString& key) {
    if (!m_filling) {
        m_touched.insert(key);
    }
    follow();
}

// Takes a copy of the whole form with the texts as typed, untrimmed, so the result stays fixed
// while the user goes on editing.
SettingsFormValues SystemSettingsTab::formValues() const {
    SettingsFormValues form;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        form.texts.insert(it.key(), it.value()->text());
    }
    form.texts.insert(u"school_address"_s, m_address->text());
    form.term = m_termValue;
    form.checkinOn = m_checkin->isChecked();
    form.checkoutOn = m_checkout->isChecked();
    return form;
}

Json SystemSettingsTab::changes() const {
    return settingsChanges(m_stored, formValues());
}

bool SystemSettingsTab::isSectionEdited(const QString& id) const {
    const StatusPill* badge = m_badges.value(id);
    // isHidden() asks about the badge's own flag. isVisible() would also be false whenever a
    // parent is hidden, for instance while another page of the stack is shown.
    return badge && !badge->isHidden();
}

// The silent form, used after a save, leaves the form on screen. If it fails, a snack bar says so
// and the stored values stay, where an ordinary load would turn to the error page.
QCoro::Task<> SystemSettingsTab::load(bool silent) {
    QPointer<SystemSettingsTab> self(this);
    if (!silent) {
        m_loading = true;
        m_loadError.reset();
        showLoadState();
    }
    auto loading = m_api->fetchAllSettings();
    const TextResult<Json> result = co_await loading;
    if (!self) {
        co_return;
    }
    if (result.isOk()) {
        m_stored = result.data();
        // On an ordinary load m_loading is still true here, so the follow() inside fill() does
        // nothing. The one in showLoadState() does the work once the flag is down.
        fill();
        m_loading = false;
        m_loadError.reset();
    } else if (silent) {
        showSettingsSnack(this, shownFailureText(result), true);
    } else {
        m_loading = false;
        m_loadError = result.failure();
    }
    showLoadState();
}

void SystemSettingsTab::showLoadState() {
    if (m_loading) {
        m_stack->setCurrentIndex(0);
    } else if (m_loadError) {
        m_errorPane->setHint(shownFailureText(*m_loadError));
        m_stack->setCurrentIndex(1);
    } else {
        m_stack->setCurrentIndex(2);
        follow();
    }
}

// Puts the stored values into the form and drops the marks and errors of earlier edits. It serves
// both a finished load and discard(), and starts from an empty object when nothing is stored.
void SystemSettingsTab::fill() {
    showValues(settingsFormFill(m_stored.value_or(Json::object())));
    m_touched.clear();
    for (TextField* field : std::as_const(m_fields)) {
        field->setErrorText(QString());
    }
    follow();
}

void SystemSettingsTab::showValues(const SettingsFormValues& values) {
    // Each setter below can emit a change signal. Without this flag the keys would be marked as
    // touched, and follow() would compare a half-filled form with the stored values. Callers have
    // to run follow() themselves afterwards.
    m_filling = true;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        it.value()->setText(values.texts.value(it.key()));
    }
    m_address->setText(values.texts.value(u"school_address"_s));
    m_termValue = values.term;
    m_term->setCurrentText(values.term);
    m_checkin->setChecked(values.checkinOn);
    m_checkout->setChecked(values.checkoutOn);
    m_filling = false;
}

// Reads the settings again after a save of unknown outcome. Unlike load(), it takes the form's
// present values into account and keeps the touched marks.
QCoro::Task<> SystemSettingsTab::reread() {
    QPointer<SystemSettingsTab> self(this);
    auto loading = m_api->fetchAllSettings();
    const TextResult<Json> result = co_await loading;
    if (!self) {
        co_return;
    }
    if (!result.isOk()) {
        // Beside the save's warning, which stays.
        showSettingsSnack(this, shownFailureText(result), true);
        co_return;
    }
    // This must come before m_stored is replaced, because it needs the old answer, the new one and
    // the form side by side.
    const SettingsFormValues shown = settingsFormReread(m_stored.value_or(Json::object()), result.data(), formValues());
    m_stored = result.data();
    showValues(shown);
    follow();
}

// Brings everything derived from the form up to date in one pass. It does nothing during a fill or
// an ordinary load, when form and stored values do not belong together yet.
void SystemSettingsTab::follow() {
    if (m_filling || m_loading) {
        return;
    }
    const SettingsFormValues form = formValues();
    const Json changed = settingsChanges(m_stored, form);
    // Several changed keys can fall into one section. The set gathers the section ids, and a badge
    // is shown exactly when its id is among them.
    QSet<QString> sections;
    for (const auto& [key, value] : changed.items()) {
        sections.insert(settingSection(QString::fromStdString(key)));
    }
    for (auto it = m_badges.begin(); it != m_badges.end(); ++it) {
        it.value()->setVisible(sections.contains(it.key()));
    }
    for (const QString& key : std::as_const(m_touched)) {
        showValidation(key);
    }
    const QString session = form.texts.value(u"current_session"_s).trimmed();
    const QString hr = form.texts.value(u"hr_phone"_s).trimmed();
    m_sections.value(u"general"_s)->setSubtitle(form.texts.value(u"school_name"_s).trimmed());
    m_sections.value(u"academic"_s)->setSubtitle(form.term + u" · "_s + session);
    const int sum = settingsScoreSum(form);
    m_sections.value(u"score"_s)->setSubtitle(u"Total %1 / 100"_s.arg(sum));
    m_sections.value(u"checkin"_s)->setSubtitle(u"Late after "_s + form.texts.value(u"late_time"_s).trimmed());
    m_sections.value(u"qr"_s)->setSubtitle(u"Check-in "_s + (form.checkinOn ? u"on"_s : u"off"_s) + u" · Check-out "_s +
                                           (form.checkoutOn ? u"on"_s : u"off"_s));
    m_sections.value(u"departments"_s)->setSubtitle(hr.isEmpty() ? u"HR contact not set"_s : u"HR · "_s + hr);
    // A sum of 85 gives the warning colour, "Add 15 more." and a bar at 0.85. A sum of 110 gives
    // the error colour, "Reduce by 10." and a bar held at 1.0 by the clamp.
    const QColor tone = sum == 100  ? PaletteColors::kSuccess
                        : sum < 100 ? PaletteColors::kWarning
                                    : Theme::colors().error;
    m_total->setText(sum == 100  ? u"Total 100 / 100"_s
                     : sum < 100 ? u"Total %1 / 100. Add %2 more."_s.arg(sum).arg(100 - sum)
                                 : u"Total %1 / 100. Reduce by %2."_s.arg(sum).arg(sum - 100));
    Theme::setTextStyle(m_total, TextStyle::BodyMedium, tone);
    m_totalBar->setValue(std::clamp(sum / 100.0, 0.0, 1.0));
    m_totalBar->setColor(tone);
    // Each changed key counts as one change, and with none left the bar disappears.
    const int count = int(changed.size());
    m_count->setText(count == 1 ? u"1 unsaved change"_s : u"%1 unsaved changes"_s.arg(count));
    m_saveBar->setVisible(count > 0);
}

// Keys without a text field, such as the address, are passed over. A valid value yields an empty
// text, which clears an error shown earlier.
void SystemSettingsTab::showValidation(const QString& key) {
    if (TextField* field = m_fields.value(key)) {
        field->setErrorText(validateSetting(key, field->text()).value_or(QString()));
    }
}

QCoro::Task<> SystemSettingsTab::save() {
    // Without stored values there is nothing to compare with, and a second save must not start
    // while one is under way.
    if (m_saving || !m_stored) {
        co_return;
    }
    QPointer<SystemSettingsTab> self(this);
    // Taken once, so that what is checked, confirmed and sent is the same set of changes even if
    // the form is edited during the confirmation.
    const SettingsFormValues form = formValues();
    const Json changed = settingsChanges(m_stored, form);
    if (const std::optional<SettingsProblem> problem = findSettingsProblem(changed, form)) {
        // The section is opened so that the faulty field can be seen. All fields are then
        // validated, since those never touched have shown no error so far.
        if (CollapsibleCard* card = m_sections.value(problem->section)) {
            card->setExpanded(true);
        }
        showSettingsSnack(this, problem->message, true);
        QList<FieldFrame*> fields;
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            showValidation(it.key());
            fields.append(it.value());
        }
        revealFirstError(fields);
        co_return;
    }
    if (changed.empty()) {
        m_saveWarning->clear();
        showSettingsSnack(this, u"No changes to save."_s);
        co_return;
    }
    const QStringList lines = settingsConfirmLines(changed, *m_stored);
    // Changes that produce no confirmation lines are sent without asking.
    if (!lines.isEmpty()) {
        auto asking = AlertDialog::confirm(this, u"Apply system-wide changes?"_s, lines.join(u'\n'), u"Apply"_s);
        const bool confirmed = co_await asking;
        // m_saving is checked again because another save may have started while the question was
        // open.
        if (!self || !confirmed || m_saving) {
            co_return;
        }
    }
    m_saving = true;
    m_saveWarning->clear();
    m_save->setBusy(true);
    m_save->setText(u"Saving…"_s);
    m_save->setEnabled(false);
    m_discard->setEnabled(false);
    auto saving = m_api->updateSettings(changed);
    const TextResult<QString> result = co_await saving;
    if (!self) {
        co_return;
    }
    m_saving = false;
    m_save->setBusy(false);
    m_save->setText(u"Save changes"_s);
    m_save->setEnabled(true);
    m_discard->setEnabled(true);
    // Asked before isOk(), so an unclear outcome gets the lasting warning and a reread instead of
    // the passing message of a plain refusal.
    if (result.mayHaveBeenMade()) {
        // What the server holds now decides what is still unsaved, and what Discard goes back to.
        m_saveWarning->warn(result.errorText());
        QCoro::Task<> rereading = reread();
        co_await rereading;
        co_return;
    }
    if (!result.isOk()) {
        showSettingsSnack(this, shownFailureText(result), true);
        co_return;
    }
    showSettingsSnack(this, u"Settings saved."_s);
    // The server's answer becomes the new basis for comparison, and the form stays in view
    // meanwhile.
    QCoro::Task<> reloading = load(true);
    co_await reloading;
}

void SystemSettingsTab::discard() {
    // Ignored during a save, whose values are already on their way. Otherwise the form returns to
    // m_stored without a request.
    if (!m_saving) {
        m_saveWarning->clear();
        fill();
    }
}

QCoro::Task<> SystemSettingsTab::changeLogo() {
    if (m_uploadingLogo) {
        co_return;
    }
    QPointer<SystemSettingsTab> self(this);
    auto choosing = pickOneFile(this, &m_container, u"Choose logo"_s, {u"png"_s, u"jpg"_s, u"jpeg"_s});
    const std::optional<PickedFile> picked = co_await choosing;
    if (!self || !picked) {
        co_return;
    }
    const qint64 size = QFileInfo(picked->path).size();
    // Checked before the dialog, so an oversized file is turned down without a question or a
    // request. A file of exactly the limit passes.
    if (size > kLogoLimitBytes) {
        showSettingsSnack(this, u"Logo is "_s + settingsByteSize(size) + u". The limit is 5 MB."_s, true);
        co_return;
    }
    // The chosen picture first, then what it is.
    auto* dialog = new AlertDialog(this, u"Replace school logo?"_s);
    auto* preview = new QLabel;
    preview->setObjectName(u"logoPreview"_s);
    preview->setAlignment(Qt::AlignCenter);
    const QImage image(picked->path);
    // A file that Qt cannot decode gets no preview, and the dialog then shows the caption alone.
    if (image.isNull()) {
        preview->hide();
    } else {
        preview->setPixmap(roundedLogoPreview(image));
    }
    dialog->contentLayout()->addWidget(preview);
    QLabel* caption = Theme::label(lastPathComponent(picked->path) + u"  •  "_s + settingsByteSize(size),
                                   TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    caption->setObjectName(u"logoCaption"_s);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    dialog->contentLayout()->addWidget(caption);
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Upload"_s, QDialog::Accepted, Button::Variant::Filled);
    auto asking = showModal(dialog);
    const int answer = co_await asking;
    // The upload flag is set only after the answer, so it is checked again here in case another
    // upload began while the dialog was open.
    if (!self || answer != QDialog::Accepted || m_uploadingLogo) {
        co_return;
    }
    m_uploadingLogo = true;
    m_logoWarning->clear();
    m_logoButton->setBusy(true);
    m_logoButton->setText(u"Uploading…"_s);
    m_logoButton->setEnabled(false);
    auto sending = m_api->uploadLogo(picked->path);
    const TextResult<QString> result = co_await sending;
    if (!self) {
        co_return;
    }
    m_uploadingLogo = false;
    m_logoButton->setBusy(false);
    m_logoButton->setText(u"Choose and upload logo"_s);
    m_logoButton->setEnabled(true);
    if (result.isOk()) {
        showSettingsSnack(this, u"Logo updated."_s);
    } else if (result.mayHaveBeenMade()) {
        m_logoWarning->warn(result.errorText());
    } else {
        showSettingsSnack(this, shownFailureText(result), true);
    }
    // The logo shown is fetched again whenever the server may hold a new one.
    if (!result.mayHaveChanged()) {
        co_return;
    }
    // Renewed before the fetch, because fetchLogo() passes the stamp along. The old one would
    // repeat the request made when the form opened.
    m_logoStamp = m_container.read(clockProvider)->now().toMSecsSinceEpoch();
    QCoro::Task<> fetching = fetchLogo();
    co_await fetching;
}

QCoro::Task<> SystemSettingsTab::fetchLogo() {
    QPointer<SystemSettingsTab> self(this);
    auto fetching = m_api->fetchLogo(m_logoStamp);
    const std::optional<QByteArray> bytes = co_await fetching;
    if (!self) {
        co_return;
    }
    // No answer and bytes that are not a readable picture both end as a null image, which brings
    // back the "no logo" row without an error message.
    const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    m_noLogo->setVisible(image.isNull());
    m_logo->setVisible(!image.isNull());
    // A height of 110 fits the fixed box of 120 and the width follows: 600 by 300 becomes 220 by
    // 110. An empty pixmap removes a picture shown before.
    m_logo->setPixmap(image.isNull() ? QPixmap()
                                     : QPixmap::fromImage(image.scaledToHeight(110, Qt::SmoothTransformation)));
}

}  // namespace zorvi
