/*
 * Lets staff choose students, asks the server to generate and send their QR codes, and shows the
 * outcome in a card. The choice lives in m_scope, m_picked and the resend box; updateControls()
 * derives the state of the controls from these and m_busy, so a change is made to the state first
 * and shown afterwards. generate() turns the choice into one request and stores a success in
 * m_result, from which showResult() builds the card. placeColumns() then sets the card beside or
 * below the form, depending on the width. Failures appear in banners within the form, and an
 * earlier result stays in place.
 */
#include "shells/staff/screens/qr/qr_generate_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/theme.h"
#include "shells/staff/data/qr/qr_summaries.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/qr/qr_pieces.h"
#include "shells/staff/screens/qr/qr_student_picker.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"
#include "shells/staff/widgets/wide_columns.h"
#include "shells/staff/widgets/wrap_layout.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The left margin of 26 sets the explanation under the radio button's text instead of under its
// circle.
QWidget* option(QRadioButton* radio, const QString& line) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(radio);
    auto* text = Theme::label(line, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    text->setContentsMargins(26, 0, 0, 0);
    column->addWidget(text);
    return box;
}

// The object names let resultTileValue() find the tile and its figure. The colour is also stored
// as a property, because resultTileColor() reads it from there and not from the drawn label.
QWidget* countTile(const QString& label, const QString& icon, qint64 value, const QColor& color) {
    auto* tile = new Card(Card::Style::Outlined);
    tile->setObjectName(u"resultTile:"_s + label);
    tile->setProperty("tileColor", color);
    tile->setSpacing(2);
    tile->contentLayout()->addWidget(new IconLabel(icon, color, 22), 0, Qt::AlignHCenter);
    auto* figure = Theme::label(QString::number(value), TextStyle::TitleLarge, color);
    figure->setObjectName(u"value"_s);
    figure->setAlignment(Qt::AlignCenter);
    tile->contentLayout()->addWidget(figure);
    auto* name = Theme::label(label, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    name->setAlignment(Qt::AlignCenter);
    tile->contentLayout()->addWidget(name);
    return tile;
}

// Error first, then sent, then generated only; anything else was not processed.
std::pair<QString, QColor> statusIcon(const QrGenerateStudentEntry& entry) {
    if (entry.error) {
        return {u"error"_s, Theme::colors().error};
    }
    if (entry.sent) {
        return {u"check_circle"_s, Theme::colors().success};
    }
    if (entry.qrGenerated) {
        return {u"hourglass_empty"_s, Theme::colors().warning};
    }
    return {u"remove_circle_outline"_s, Theme::colors().outline};
}

// The names "name", "second", "error" and "status" are what resultRows() looks up, so a renamed
// label must be renamed there as well.
QWidget* resultRow(const QrGenerateStudentEntry& entry) {
    auto* row = new QWidget;
    row->setObjectName(u"resultRow"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    const auto [icon, color] = statusIcon(entry);
    auto* status = new IconLabel(icon, color, 20);
    status->setObjectName(u"status"_s);
    line->addWidget(status, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = Theme::label(entry.studentName, TextStyle::BodyMedium);
    name->setObjectName(u"name"_s);
    texts->addWidget(name);
    // The id is optional: with id 42 and class "7A" the line is "ID 42 · 7A", without an id just
    // "7A".
    const QString second =
        entry.studentId ? u"ID "_s + QString::number(*entry.studentId) + u" · "_s + entry.className : entry.className;
    auto* secondLine = Theme::label(second, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    secondLine->setObjectName(u"second"_s);
    texts->addWidget(secondLine);
    // The label exists just for entries with an error, which is why resultRows() checks this one
    // for null and not the others.
    if (entry.error) {
        auto* error = Theme::label(*entry.error, TextStyle::BodySmall, Theme::colors().error);
        error->setObjectName(u"error"_s);
        texts->addWidget(error);
    }
    line->addLayout(texts, 1);
    return row;
}

}  // namespace

QrGenerateTab::QrGenerateTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(u"QrGenerateTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);
    outer->addWidget(pageScrollArea(content));

    auto* intro = new Card(Card::Style::Filled);
    intro->contentLayout()->addWidget(Theme::label(
        u"QR codes are generated per student and sent to each parent as an app notification (inbox and phone "
        u"alert). A parent receives it once signed in to the app on a phone. A student who already has a QR marked "
        u"as sent is skipped, so running this again is safe."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    column->addWidget(intro);

    auto* grid = new QWidget;
    // Left empty here. The form is first put into it by the showResult() call at the end, which
    // ends in placeColumns().
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    column->addWidget(grid);
    column->addStretch(1);

    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    form->addWidget(Theme::label(u"Students to generate for"_s, TextStyle::TitleMedium));
    m_all = new QRadioButton(u"All active students"_s);
    m_all->setObjectName(u"scopeAll"_s);
    m_specific = new QRadioButton(u"Specific students"_s);
    m_specific->setObjectName(u"scopeSpecific"_s);
    // Each radio button sits in a box of its own, and Qt's automatic exclusion works among
    // siblings, so the group is what makes the two exclude each other.
    auto* scopes = new QButtonGroup(this);
    scopes->addButton(m_all);
    scopes->addButton(m_specific);
    // Checked before the handlers are connected: setScope() runs updateControls(), which uses the
    // picker card, the picker and the buttons, and none of them exist yet.
    m_all->setChecked(true);
    // A change of choice makes both buttons emit toggled, one with false and one with true. Acting
    // on true alone sets the scope from the button that was turned on.
    connect(m_all, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            setScope(QrGenerateScope::all);
        }
    });
    connect(m_specific, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            setScope(QrGenerateScope::specific);
        }
    });
    form->addWidget(option(m_all, u"Every student whose status is active, in every class."_s));
    form->addWidget(option(m_specific, u"Pick a class, then a student, then Add. Repeat to build a list."_s));

    m_pickerCard = new Card(Card::Style::Outlined);
    m_pickerCard->setObjectName(u"pickerCard"_s);
    m_pickerCard->setSpacing(12);
    m_pickerCard->contentLayout()->addWidget(Theme::label(u"Add students"_s, TextStyle::TitleSmall));
    m_picker = new QrStudentPicker(container, m_pickerCard);
    m_pickerCard->contentLayout()->addWidget(
        new WideColumns({m_picker->classField(), m_picker->studentField()}, 260, 2));
    // Both signals lead to updateControls(), because the add button is enabled by whether the
    // picker holds a student.
    connect(m_picker, &QrStudentPicker::classChosen, this, &QrGenerateTab::updateControls);
    connect(m_picker, &QrStudentPicker::studentChosen, this, &QrGenerateTab::updateControls);
    m_add = new Button(u"person_add"_s, u"Add student"_s, Button::Variant::Tonal);
    m_add->setObjectName(u"addStudentButton"_s);
    connect(m_add, &QPushButton::clicked, this, &QrGenerateTab::addPicked);
    m_pickerCard->contentLayout()->addWidget(m_add, 0, Qt::AlignRight);

    m_pickedSection = new QWidget;
    auto* picked = new QVBoxLayout(m_pickedSection);
    picked->setContentsMargins(0, 0, 0, 0);
    picked->setSpacing(8);
    picked->addWidget(new Divider);
    auto* countRow = new QHBoxLayout;
    m_selectedLine = Theme::label(QString(), TextStyle::BodyMedium);
    m_selectedLine->setObjectName(u"selectedLine"_s);
    countRow->addWidget(m_selectedLine, 1);
    m_clearAll = new Button(u"Clear all"_s, Button::Variant::Text);
    m_clearAll->setObjectName(u"clearAllButton"_s);
    connect(m_clearAll, &QPushButton::clicked, this, &QrGenerateTab::clearPicked);
    countRow->addWidget(m_clearAll);
    picked->addLayout(countRow);
    m_chipBox = new QWidget;
    // The layout installs itself on m_chipBox, where showPicked() gets at it through layout().
    new WrapLayout(8, m_chipBox);
    picked->addWidget(m_chipBox);
    m_pickerCard->contentLayout()->addWidget(m_pickedSection);
    m_pickerError = new Banner(Banner::Kind::Error, QString());
    m_pickerError->setObjectName(u"pickerError"_s);
    m_pickerCard->contentLayout()->addWidget(m_pickerError);
    form->addWidget(m_pickerCard);

    m_resendFailed = new QCheckBox(u"Only resend failed deliveries"_s);
    m_resendFailed->setObjectName(u"resendFailedSwitch"_s);
    // The box changes the wording of the generate button, so toggling it has to refresh the
    // controls.
    connect(m_resendFailed, &QCheckBox::toggled, this, &QrGenerateTab::updateControls);
    auto* switchBox = new QWidget;
    auto* switchColumn = new QVBoxLayout(switchBox);
    switchColumn->setContentsMargins(0, 0, 0, 0);
    switchColumn->setSpacing(0);
    switchColumn->addWidget(m_resendFailed);
    auto* switchLine = Theme::label(
        u"When on, only students with a pending failed delivery are processed. Everyone else is skipped."_s,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    switchLine->setContentsMargins(26, 0, 0, 0);
    switchColumn->addWidget(switchLine);
    form->addWidget(switchBox);

    m_generate = new StaffButton(QString(), u"qr_code"_s, true);
    m_generate->setObjectName(u"generateButton"_s);
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    form->addWidget(m_generate);
    m_generateError = new Banner(Banner::Kind::Error, QString());
    m_generateError->setObjectName(u"generateError"_s);
    form->addWidget(m_generateError);
    form->addStretch(1);

    // Brings the form to its starting state: no chips, both banners hidden, no result card. These
    // calls must follow the creation of the widgets above, as showPicked() runs updateControls(),
    // which touches nearly all of them.
    showPicked();
    showPickerError(std::nullopt);
    showGenerateError(std::nullopt);
    showResult();
}

// Serves both the radio buttons and direct calls. A direct call that changes the choice makes
// setChecked() emit toggled, which enters this method once more; by then the button is already
// checked, no further signal follows, and the nesting ends.
void QrGenerateTab::setScope(QrGenerateScope scope) {
    m_scope = scope;
    (scope == QrGenerateScope::all ? m_all : m_specific)->setChecked(true);
    updateControls();
}

void QrGenerateTab::addPicked() {
    const std::optional<qint64> id = m_picker->pickedStudent();
    // Needs a student and a class, and does nothing while a request runs, so the list cannot
    // change under it.
    if (m_busy || !id || !m_picker->selectedClass()) {
        return;
    }
    // The probe has an empty name, so this relies on PickedStudent comparing by id alone. If its
    // equality took in the name, duplicates would no longer be noticed here, and removePicked()
    // would remove nothing.
    if (m_picked.contains(PickedStudent{*id, {}})) {
        showPickerError(u"That student is already in the list."_s);
        focusToMend(m_picker->studentPicker());
        return;
    }
    // Held in a local so that both iterators belong to the same list and stay valid while the
    // student is copied from it.
    const QList<ClassStudent> roster = m_picker->roster();
    const auto found =
        std::find_if(roster.cbegin(), roster.cend(), [id](const ClassStudent& s) { return s.id == *id; });
    // The name for the chip comes from the roster, so an id that is not in it adds nothing.
    if (found == roster.cend()) {
        return;
    }
    m_picked.append({found->id, found->name});
    // Cleared before showPicked(), whose updateControls() reads the picker again to decide whether
    // the add button is enabled.
    m_picker->clearPickedStudent();
    showPickerError(std::nullopt);
    showPicked();
}

// Called by a chip with its student's id. An id that is not in the list leaves the list as it was.
void QrGenerateTab::removePicked(qint64 studentId) {
    if (m_busy) {
        return;
    }
    m_picked.removeAll(PickedStudent{studentId, {}});
    showPicked();
}

// Empties the list but leaves the picker's own class and student alone.
void QrGenerateTab::clearPicked() {
    if (m_busy) {
        return;
    }
    m_picked.clear();
    showPicked();
}

// Makes the chips, the count line and the section's visibility match m_picked, so it has to follow
// each change to that list. It ends in updateControls() so that new chips get the right enabled
// state.
void QrGenerateTab::showPicked() {
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const PickedStudent& student : std::as_const(m_picked)) {
        auto* chip = new Chip(student.name + u" (ID "_s + QString::number(student.id) + u')', Chip::Kind::Assist);
        chip->setDeletable(true);
        // The id is captured by value because student refers to an element of m_picked, which may
        // be gone by the time the chip is clicked.
        connect(chip, &Chip::deleteRequested, this, [this, id = student.id] { removePicked(id); });
        m_chipBox->layout()->addWidget(chip);
        m_chips.append(chip);
    }
    const qsizetype n = m_picked.size();
    m_selectedLine->setText(QString::number(n) + (n == 1 ? u" student selected"_s : u" students selected"_s));
    // With nobody picked, the divider, the count, the clear button and the chips disappear
    // together.
    m_pickedSection->setVisible(n > 0);
    updateControls();
}

// No value both empties and hides the banner, so callers clear it by passing std::nullopt.
void QrGenerateTab::showPickerError(const std::optional<QString>& error) {
    m_pickerError->setText(error.value_or(QString()));
    m_pickerError->setVisible(error.has_value());
}

void QrGenerateTab::showGenerateError(const std::optional<QString>& error) {
    m_generateError->setText(error.value_or(QString()));
    m_generateError->setVisible(error.has_value());
}

// Sets the controls from the current state without changing that state, so it may be called at any
// time and repeatedly. Callers set m_busy, m_scope or m_picked before calling it.
void QrGenerateTab::updateControls() {
    const bool idle = !m_busy;
    // Hiding the card does not clear m_picked: a list built under "Specific students" is still
    // there after switching to all students and back.
    m_pickerCard->setVisible(m_scope == QrGenerateScope::specific);
    m_all->setEnabled(idle);
    m_specific->setEnabled(idle);
    m_resendFailed->setEnabled(idle);
    m_picker->setEnabled(idle);
    // A picked student is needed as well, since addPicked() would otherwise do nothing.
    m_add->setEnabled(idle && m_picker->pickedStudent().has_value());
    m_clearAll->setEnabled(idle);
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setEnabled(idle);
    }
    m_generate->setText(m_resendFailed->isChecked() ? u"Resend QR codes to failed deliveries"_s
                                                    : u"Generate & send QR codes"_s);
    m_generate->setEnabled(idle);
    m_generate->setBusy(m_busy);
}

// Runs one request at a time, with m_busy as the lock. It does not use runQrBulkAction, because
// the result is kept for the card and a failure goes to the form's banner.
QCoro::Task<> QrGenerateTab::generate() {
    if (m_busy) {
        co_return;
    }
    showPickerError(std::nullopt);
    showGenerateError(std::nullopt);
    // No value means that the request names no students, which is the "all" scope. For specific
    // students it holds their ids, and the test below returns before an empty list could be sent.
    std::optional<QList<qint64>> ids;
    if (m_scope == QrGenerateScope::specific) {
        if (m_picked.isEmpty()) {
            showPickerError(u"Add at least one student before generating."_s);
            // Moves the focus to the first field still to be filled: the class if none is chosen,
            // otherwise the student.
            focusToMend(m_picker->selectedClass() ? m_picker->studentPicker() : m_picker->classPicker());
            co_return;
        }
        ids.emplace();
        for (const PickedStudent& student : std::as_const(m_picked)) {
            ids->append(student.id);
        }
    }
    // The tab can be destroyed while the request is under way; the pointer then turns null and
    // nothing more is done.
    QPointer<QrGenerateTab> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    // Set and shown before the wait, so the list and the options stay as they were when the
    // request was built.
    m_busy = true;
    updateControls();
    QCoro::Task<ApiResult<QrGenerateResult>> generating = readableResult(
        repository->qrGenerate({.studentIds = std::move(ids), .resendFailed = m_resendFailed->isChecked()}));
    ApiResult<QrGenerateResult> result = co_await generating;
    // Must come before the first use of a member after the wait.
    if (!self) {
        co_return;
    }
    m_busy = false;
    updateControls();
    // Tested before the error return, because a request that failed from here may still have been
    // carried out by the server, and the other QR tabs must then read again.
    if (mayHaveChanged(result)) {
        m_container.invalidate(qrStatusProvider);
        m_container.invalidate(qrFailedDeliveriesProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        // Returns without touching m_result, so the card of an earlier run stays visible next to
        // the new error.
        showGenerateError(error->message());
        co_return;
    }
    m_result = std::move(result).data();
    showResult();
}

// Writes the CSV to the clipboard, not to a file. It is built from the stored result instead of
// the visible rows, and without a result there is nothing to copy.
void QrGenerateTab::copyCsv() {
    if (!m_result) {
        return;
    }
    m_container.read(clipboardProvider)->setText(qrResultsCsv(m_result->results));
    tellLater(this, u"CSV copied to clipboard."_s);
}

// Forgets the result and then rebuilds, which removes the card and gives its space back to the
// form.
void QrGenerateTab::dismissResult() {
    m_result.reset();
    showResult();
}

// Replaces the card with one built from m_result, or removes it when there is no result. It must
// run after each change to m_result.
void QrGenerateTab::showResult() {
    if (m_resultCard) {
        m_grid->removeWidget(m_resultCard);
        m_resultCard->hide();
        // The click that dismisses the card comes from a button inside it, so deleting the card at
        // once would destroy the sender during its own signal. It is taken out of the grid and
        // hidden now and deleted later; m_dismiss belongs to it and must be forgotten too.
        m_resultCard->deleteLater();
        m_resultCard = nullptr;
        m_dismiss = nullptr;
    }
    if (m_result) {
        const QrGenerateResult& result = *m_result;
        m_resultCard = new Card(Card::Style::Outlined);
        m_resultCard->setObjectName(u"resultCard"_s);
        m_resultCard->setSpacing(10);
        auto* top = new QHBoxLayout;
        top->addWidget(Theme::label(u"Last generation result"_s, TextStyle::TitleMedium), 1);
        m_dismiss = new IconButton(u"close"_s, u"Dismiss"_s);
        m_dismiss->setObjectName(u"dismissButton"_s);
        connect(m_dismiss, &IconButton::clicked, this, &QrGenerateTab::dismissResult);
        top->addWidget(m_dismiss);
        m_resultCard->contentLayout()->addLayout(top);
        auto* message = Theme::label(result.message, TextStyle::BodyMedium);
        message->setObjectName(u"resultMessage"_s);
        m_resultCard->contentLayout()->addWidget(message);
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(10);
        tiles->addWidget(countTile(u"Generated"_s, u"qr_code"_s, result.generated, Theme::colors().primary), 1);
        tiles->addWidget(countTile(u"Sent"_s, u"check_circle"_s, result.sent, Theme::colors().success), 1);
        // A count of 0 is drawn in the outline colour, so red stands for actual failures.
        tiles->addWidget(countTile(u"Failed"_s, u"error_outline"_s, result.failed,
                                   result.failed > 0 ? Theme::colors().error : Theme::colors().outline),
                         1);
        m_resultCard->contentLayout()->addLayout(tiles);
        // Without entries there is no detail section, so csvButton() gives null and resultRows()
        // an empty list.
        if (!result.results.isEmpty()) {
            m_resultCard->contentLayout()->addWidget(new Divider);
            auto* detailTop = new QHBoxLayout;
            detailTop->addWidget(Theme::label(u"Per-student detail"_s, TextStyle::TitleSmall), 1);
            auto* csv = new Button(u"download"_s, u"CSV"_s, Button::Variant::Text);
            csv->setObjectName(u"csvButton"_s);
            connect(csv, &QPushButton::clicked, this, &QrGenerateTab::copyCsv);
            detailTop->addWidget(csv);
            m_resultCard->contentLayout()->addLayout(detailTop);
            for (qsizetype i = 0; i < result.results.size(); ++i) {
                if (i > 0) {
                    m_resultCard->contentLayout()->addWidget(new Divider);
                }
                m_resultCard->contentLayout()->addWidget(resultRow(result.results.at(i)));
            }
        }
    }
    // Forced because the card is new and must be placed even if the arrangement stays the same. In
    // the constructor this is also what puts the form into the grid.
    placeColumns(true);
}

// Two columns need both a card and enough width: exactly kTwoColumnWidth gives two, one pixel less
// gives one, and without a card the form stands alone at any width.
void QrGenerateTab::placeColumns(bool force) {
    const bool side = m_resultCard && width() >= kTwoColumnWidth;
    // Resizing calls this often, so nothing is moved unless the arrangement changes.
    if (side == m_sideBySide && !force) {
        return;
    }
    m_sideBySide = side;
    // removeWidget() takes a widget out of the layout without deleting it, so the form and the
    // card keep their contents when they change cells.
    m_grid->removeWidget(m_form);
    if (m_resultCard) {
        m_grid->removeWidget(m_resultCard);
    }
    m_grid->setColumnStretch(0, 1);
    // A stretch of 0 gives the unused second column no share of the width when the card is below
    // the form.
    m_grid->setColumnStretch(1, side ? 1 : 0);
    m_grid->addWidget(m_form, 0, 0, Qt::AlignTop);
    if (m_resultCard) {
        if (side) {
            m_grid->addWidget(m_resultCard, 0, 1, Qt::AlignTop);
        } else {
            m_grid->addWidget(m_resultCard, 1, 0);
        }
    }
}

// Not forced, so a resize moves things just when the width crosses the two-column limit.
void QrGenerateTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns(false);
}

// Null without a card, and also for a result that came without per-student entries.
Button* QrGenerateTab::csvButton() const {
    return m_resultCard ? m_resultCard->findChild<Button*>(u"csvButton"_s) : nullptr;
}

// Gives the parts as name, second line, error and icon name. A sent entry for id 42 in "7A" ends
// in "|ID 42 · 7A||check_circle", the empty part being the missing error.
QStringList QrGenerateTab::resultRows() const {
    QStringList rows;
    if (!m_resultCard) {
        return rows;
    }
    for (QWidget* row : m_resultCard->findChildren<QWidget*>(u"resultRow"_s)) {
        auto* error = row->findChild<QLabel*>(u"error"_s);
        rows.append(row->findChild<QLabel*>(u"name"_s)->text() + u'|' + row->findChild<QLabel*>(u"second"_s)->text() +
                    u'|' + (error ? error->text() : QString()) + u'|' +
                    row->findChild<IconLabel*>(u"status"_s)->iconName());
    }
    return rows;
}

// Searching within the current card keeps an old card that still waits for deletion out of the
// answer.
QString QrGenerateTab::resultTileValue(const QString& label) const {
    auto* tile = m_resultCard ? m_resultCard->findChild<Card*>(u"resultTile:"_s + label) : nullptr;
    return tile ? tile->findChild<QLabel*>(u"value"_s)->text() : QString();
}

// Gives an invalid colour when there is no card or no tile with that label.
QColor QrGenerateTab::resultTileColor(const QString& label) const {
    auto* tile = m_resultCard ? m_resultCard->findChild<Card*>(u"resultTile:"_s + label) : nullptr;
    return tile ? tile->property("tileColor").value<QColor>() : QColor();
}

}  // namespace zorvi
