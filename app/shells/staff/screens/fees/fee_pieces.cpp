/*
 * Supplies the parts that fee forms share: class and student pickers, payment fields, status
 * colours, a term badge and the steps of sending a write. Both widgets subscribe to container
 * providers and redraw from what arrives, while the chosen class, student and method stay in their
 * own members, so a reloaded list does not lose the choice. In the picker, choosing a class
 * subscribes to its roster, the roster fills the second drop-down, and a chosen row becomes the
 * student. A retry only invalidates a provider; the new state comes back through the subscription.
 */
#include "shells/staff/screens/fees/fee_pieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/text_field.h"
#include "core/ui/time_picker_dialog.h"
#include "shells/staff/data/staff_loaders.h"

#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/picker_slot.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The chip colours of the update tab that the palette has no name for.
constexpr QColor kFeeUnpaidChip{0xFD, 0xEC, 0xEA};
constexpr QColor kFeeCreditChip{0xE8, 0xF0, 0xFE};
// Black at alpha 138 of 255, about 54% opaque.
constexpr QColor kFeeOtherText{0x00, 0x00, 0x00, 138};

}  // namespace

FeeStudentPicker::FeeStudentPicker(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"feeClassPicker"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &FeeStudentPicker::chooseClass);
    connect(m_classSlot, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    column->addWidget(m_classSlot);

    m_studentSlot = new PickerSlot(u"Student"_s);
    m_studentSlot->dropDown()->setObjectName(u"feeStudentPicker"_s);
    // The roster provider is keyed by class, so there is nothing to reload until a class is
    // chosen.
    connect(m_studentSlot, &PickerSlot::retryRequested, this, [this] {
        if (m_class) {
            m_container.invalidate(classRosterProvider(*m_class));
        }
    });
    connect(m_studentSlot->dropDown(), &DropDown::activated, this, [this](int index, const QString&) {
        // By position: two students may share a name.
        if (index >= 0 && index < m_roster.size()) {
            chooseStudent(m_roster.at(index));
        }
    });
    m_studentSlot->hide();
    column->addWidget(m_studentSlot);

    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { m_classSlot->showList(next, m_class); },
        true);
}

// The old student and roster go before the new subscription starts, so a row index can't pick
// somebody from the previous class. Choosing the same class again clears the student too.
// studentChosen is not emitted for that, so a listener must take classChosen to mean that no
// student is selected.
void FeeStudentPicker::chooseClass(const QString& className) {
    m_class = className;
    m_classSlot->dropDown()->setCurrentText(className);
    m_student.reset();
    m_roster.clear();
    m_studentSlot->clear();
    m_studentSlot->show();
    m_rosterSubscription = m_container.listen(
        classRosterProvider(className), [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); },
        true);
    Q_EMIT classChosen(className);
}

// Call this after chooseClass, which resets the student. The student may be set before the roster
// has arrived: the drop-down then shows no selection, and showRoster selects the row once the
// names are in.
void FeeStudentPicker::chooseStudent(const ClassStudent& student) {
    m_student = student;
    showChosenStudent();
    Q_EMIT studentChosen(student);
}

void FeeStudentPicker::clearStudent() {
    m_student.reset();
    showChosenStudent();
}

void FeeStudentPicker::setPickersEnabled(bool enabled) {
    m_classSlot->dropDown()->setEnabled(enabled);
    m_studentSlot->dropDown()->setEnabled(enabled);
}

// The roster check runs at the call itself, as this function is no coroutine and only hands on the
// task of refreshAll. A roster that loaded well is left alone.
QCoro::Task<> FeeStudentPicker::reloadClasses(bool paymentMethods) {
    if (m_class && m_container.exists(classRosterProvider(*m_class)) &&
        m_container.read(classRosterProvider(*m_class)).hasError()) {
        m_container.invalidate(classRosterProvider(*m_class));
    }
    return paymentMethods ? m_container.refreshAll(staffClassesProvider, feePaymentMethodsProvider)
                          : m_container.refreshAll(staffClassesProvider);
}

// A value is tested first, so a state that holds one shows its names whatever else it carries. The
// names go in roster order, which makes a row's index the index into m_roster.
void FeeStudentPicker::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    if (roster.hasValue()) {
        m_roster = roster.value();
        QStringList names;
        for (const ClassStudent& student : std::as_const(m_roster)) {
            names.append(student.name);
        }
        // No selection is passed here because a name may occur twice; showChosenStudent then
        // selects by position.
        m_studentSlot->showItems(names, std::nullopt);
        showChosenStudent();
    } else if (roster.hasError()) {
        m_studentSlot->showError(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
}

// With a roster of Ada, Ben and another Ada, choosing the last gives index 2, where a search by
// name could stop at 0. No student, or one not in the roster, gives -1, which clears the
// selection.
void FeeStudentPicker::showChosenStudent() {
    const auto at = m_student ? std::find(m_roster.cbegin(), m_roster.cend(), *m_student) : m_roster.cend();
    m_studentSlot->dropDown()->setCurrentIndex(at == m_roster.cend() ? -1 : int(at - m_roster.cbegin()));
}

FeePaymentFields::FeePaymentFields(ProviderContainer& container, const QString& purposeHint, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_amount = new TextField(u"Amount paid (₦)"_s);
    m_amount->setObjectName(u"amountField"_s);
    m_amount->setAllowedCharacters(QRegularExpression(u"[0-9.]"_s));
    column->addWidget(m_amount);
    m_dateField = new TextField(u"Payment date"_s);
    m_dateField->setObjectName(u"paymentDateField"_s);
    m_dateField->setLeadingIcon(u"calendar_today"_s);
    m_dateField->setClickToOpen(true);
    connect(m_dateField, &TextField::clicked, this, [this] { pickDate(); });
    column->addWidget(m_dateField);
    m_timeField = new TextField(u"Payment time"_s);
    m_timeField->setObjectName(u"paymentTimeField"_s);
    m_timeField->setLeadingIcon(u"schedule"_s);
    m_timeField->setClickToOpen(true);
    connect(m_timeField, &TextField::clicked, this, [this] { pickTime(); });
    column->addWidget(m_timeField);
    m_methods = new PickerSlot(u"Payment method"_s);
    m_methods->dropDown()->setObjectName(u"paymentMethodPicker"_s);
    connect(m_methods, &PickerSlot::picked, this, &FeePaymentFields::chooseMethod);
    connect(m_methods, &PickerSlot::retryRequested, this,
            [this] { m_container.invalidate(feePaymentMethodsProvider); });
    column->addWidget(m_methods);
    m_purpose = new TextField(u"Payment purpose"_s, purposeHint);
    m_purpose->setObjectName(u"purposeField"_s);
    column->addWidget(m_purpose);

    // Date and time come from one reading of the clock; two readings around midnight could pair
    // the old day with the new time.
    const QDateTime now = m_container.read(clockProvider)->now();
    setDate(now.date());
    setTime(now.time());
    // The listener ignores its argument, since showMethods reads the provider itself and so also
    // serves chooseMethod.
    m_methodList = m_container.listen(
        feePaymentMethodsProvider, [this](const AsyncValue<QStringList>&) { showMethods(); }, true);
}

QString FeePaymentFields::noMethodEntry() {
    return u"—"_s;
}

// m_date is the value and the field only displays it: 5 March 2024 reads 05/03/2024.
void FeePaymentFields::setDate(const QDate& date) {
    m_date = date;
    m_dateField->setText(date.toString(u"dd/MM/yyyy"_s));
}

// Seconds are dropped so that the stored time equals the one on display: 14:07:45 is kept as
// 14:07:00.
void FeePaymentFields::setTime(const QTime& time) {
    m_time = QTime(time.hour(), time.minute());
    m_timeField->setText(m_time.toString(u"HH:mm"_s));
}

// The dash is a label only: it is stored as an empty string, so method() does not return it.
void FeePaymentFields::chooseMethod(const QString& method) {
    m_method = method == noMethodEntry() ? QString() : method;
    showMethods();
}

void FeePaymentFields::setControlsEnabled(bool enabled) {
    // The casts give the braced list a single element type, which the loop needs. For the method
    // only the drop-down is switched, not its whole slot.
    for (QWidget* control :
         {static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_dateField), static_cast<QWidget*>(m_timeField),
          static_cast<QWidget*>(m_methods->dropDown()), static_cast<QWidget*>(m_purpose)}) {
        control->setEnabled(enabled);
    }
}

// While the methods load or have failed, the slot shows that state and m_method stays as it is.
// Otherwise the dash comes first: with Cash and Transfer from the server and Cheque as the current
// method, the entries are dash, Cash, Transfer, Cheque. Without the added entry the current choice
// would have no row to select.
void FeePaymentFields::showMethods() {
    const AsyncValue<QStringList> methods = m_container.read(feePaymentMethodsProvider);
    if (!methods.hasValue()) {
        m_methods->showList(methods, std::nullopt);
        return;
    }
    QStringList entries{noMethodEntry()};
    entries.append(methods.value());
    if (!m_method.isEmpty() && !methods.value().contains(m_method)) {
        entries.append(m_method);
    }
    m_methods->showItems(entries, m_method.isEmpty() ? noMethodEntry() : m_method);
}

QCoro::Task<> FeePaymentFields::pickDate() {
    // The form may be destroyed while the dialog is open, so after the co_await no member may be
    // touched until this pointer has been checked. A dialog closed without a choice leaves the
    // date unchanged.
    QPointer<FeePaymentFields> self(this);
    // Read at each opening, so the latest allowed day moves on when the form stays open past
    // midnight.
    const QDate today = m_container.read(clockProvider)->now().date();
    auto picking = DatePickerDialog::pick(this, m_date, QDate(2020, 1, 1), today, u"Payment date"_s);
    const std::optional<QDate> picked = co_await picking;
    if (self && picked) {
        setDate(*picked);
    }
}

QCoro::Task<> FeePaymentFields::pickTime() {
    QPointer<FeePaymentFields> self(this);
    auto picking = TimePickerDialog::pick(this, m_time, u"Payment time"_s);
    const std::optional<QTime> picked = co_await picking;
    if (self && picked) {
        setTime(*picked);
    }
}

// Case is ignored but the rest must match exactly: "Partially Paid" is found, while "paid" with a
// trailing space falls through to grey.
FeeStatusColors feeStatusColors(const QString& status) {
    const QString key = status.toLower();
    if (key == u"paid"_s) {
        return {PaletteColors::kSuccess, PaletteColors::kSuccessFill};
    }
    if (key == u"partially paid"_s) {
        return {PaletteColors::kCaution, PaletteColors::kAmberFill};
    }
    if (key == u"unpaid"_s) {
        return {PaletteColors::kDanger, kFeeUnpaidChip};
    }
    if (key == u"overpaid"_s) {
        return {PaletteColors::kStaffBlue, kFeeCreditChip};
    }
    return {kFeeOtherText, PaletteColors::kPaperBackdrop};
}

QColor feeListStatusColor(const QString& status) {
    const QString key = status.toLower();
    // Keep this list in step with feeStatusColors; a status added only there would stay blue-grey
    // in the list.
    const bool known = key == u"paid"_s || key == u"partially paid"_s || key == u"unpaid"_s || key == u"overpaid"_s;
    return known ? feeStatusColors(status).text : PaletteColors::kAccentBlueGrey;
}

QColor feeBalanceColor(FeeBalanceText::Kind kind) {
    switch (kind) {
        case FeeBalanceText::Owed:
            return PaletteColors::kDanger;
        case FeeBalanceText::Credit:
            return PaletteColors::kStaffBlue;
        case FeeBalanceText::Settled:
            // Settled leaves the switch for the return below, which also gives a result for a
            // value outside the enum.
            break;
    }
    return PaletteColors::kSuccess;
}

// The badge has no parent, so the caller must place it in a layout or widget that takes ownership.
// The label starts empty and is handed out through `text`, which may be null.
QWidget* feeTermBadge(QLabel** text) {
    auto* badge = new QFrame;
    badge->setObjectName(u"feeTermBadge"_s);
    const QColor background = Theme::colors().secondaryContainer;
    // The selector matches the object name set above, which keeps the background and rounding off
    // the child widgets.
    badge->setStyleSheet(u"#feeTermBadge { background: %1; border-radius: 16px; }"_s.arg(background.name()));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);
    row->addWidget(new IconLabel(u"calendar_today"_s, Theme::colors().onSecondaryContainer, 18));
    QLabel* label = Theme::label(QString(), TextStyle::LabelLarge, Theme::colors().onSecondaryContainer);
    label->setObjectName(u"feeTermText"_s);
    label->setWordWrap(false);
    row->addWidget(label);
    if (text) {
        *text = label;
    }
    return badge;
}

QString feeTermText(const TermSession& period) {
    return period.term + u" · "_s + period.session;
}

void showFeeFormError(Banner* line, const QString& text) {
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

// The two callbacks and `failed` are taken by value so that they last across the wait. `busy` and
// `errorLine` belong to the form and are valid only while it lives. After a success `refresh` is
// not called, so the caller must update the controls itself.
QCoro::Task<std::optional<Json>> sendFeeWrite(QWidget* form, bool* busy, Banner* errorLine,
                                              std::function<void()> refresh, QCoro::Task<ApiResult<Json>> sending,
                                              QString failed, std::function<void()> changed) {
    QPointer<QWidget> alive(form);
    *busy = true;
    showFeeFormError(errorLine, {});
    // Runs after the flag is set, so the controls are drawn as busy.
    refresh();
    // A reply that cannot be read fails like a refusal: the form must not stay busy.
    auto reading = readableResult(std::move(sending));
    const ApiResult<Json> result = co_await reading;
    if (!alive) {
        co_return std::nullopt;
    }
    *busy = false;
    // Comes before the error check, because a write that reports an error may still have taken
    // effect.
    if (mayHaveChanged(result)) {
        changed();
    }
    if (const ApiError* error = result.errorIf()) {
        showFeeFormError(errorLine, error->message().isEmpty() ? failed : error->message());
        refresh();
        co_return std::nullopt;
    }
    co_return result.data();
}

// A term that arrives with an empty session counts as a failure, and its message replaces the
// content just shown. An empty return means the caller has no period to work with.
std::optional<TermSession> showFeeTermSession(TermSessionPages* pages, const AsyncValue<TermSession>& value) {
    const std::optional<TermSession> period = pages->showTermSession(value);
    if (value.hasValue() && period && period->session.isEmpty()) {
        pages->showFailure(QString(kFeeNoSession));
        return std::nullopt;
    }
    return value.hasValue() ? period : std::nullopt;
}

}  // namespace zorvi
