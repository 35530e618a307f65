/*
 * Runs the form that adds an entry to an income or expense book or changes an existing one. The
 * constructor seeds date, category and payment method from defaults or from the entry, builds the
 * fields, and then subscribes to the book's categories, which showCategories() turns into a
 * spinner, a failure text or a drop-down. Date, category and method live in members that the
 * handlers keep current, while amount, number and description are read from their fields at the
 * moment of saving. save() checks, locks the form and awaits the write, then either closes the
 * page or unlocks it with a message. The page can be deleted during a wait, so the coroutines hold
 * a QPointer to it and test that before touching members.
 */
#include "shells/staff/screens/accounts/account_form_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/auth/router/router_navigator.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/field_frame.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/accounts/account_book_texts.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kFormWidth = 560;

// Blank optional texts are sent as no value instead of an empty string: "  A7 " gives "A7", while
// "   " gives nullopt.
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

void openAccountPage(QWidget* page) {
    if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
        navigator->router()->pushPage(page);
        return;
    }
    // Without this attribute, closing the window would only hide it and the page would stay in
    // memory.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

// Mirrors openAccountPage(). pop() takes no page, so it is used only when this page is the
// router's last entry; the emptiness test comes first because last() needs a non-empty list. In
// the other cases the page is closed as a window.
void closeAccountPage(QWidget* page) {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    if (navigator && !navigator->router()->entries().isEmpty() && navigator->router()->entries().last().page == page) {
        navigator->router()->pop();
        return;
    }
    page->close();
}

AccountFormScreen::AccountFormScreen(ProviderContainer& container, AccountBook book, std::optional<AccountEntry> entry,
                                     QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_book(book),
      m_texts(accountBookTexts(book)),
      m_entry(std::move(entry)),
      m_method(u"Cash"_s) {
    setObjectName(book == AccountBook::Income ? u"IncomeFormScreen"_s : u"ExpenseFormScreen"_s);
    // Today by the container's clock, not the system's. It stays the date when the entry is new or
    // its stored date does not parse.
    m_date = container.read(clockProvider)->now().date();
    if (m_entry) {
        // The day as the server wrote it, with or without a time ("2025-11-05T00:00:00Z" is 5 November): read
        // in the local zone, a midnight in UTC would move to another day west of Greenwich.
        if (const std::optional<QDateTime> stored = parseIsoDateTime(m_entry->date)) {
            m_date = stored->date();
        }
        // An empty stored category leaves m_category unset, so save() still asks for one instead
        // of sending an empty text.
        if (!m_entry->category.isEmpty()) {
            m_category = m_entry->category;
        }
        if (m_entry->paymentMethod && !m_entry->paymentMethod->isEmpty()) {
            m_method = *m_entry->paymentMethod;
        }
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(isEdit() ? m_texts.editTitle : m_texts.newTitle);
    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { close(false); });
    outer->addWidget(m_scaffold);

    auto* form = new QWidget;
    form->setObjectName(u"accountForm"_s);
    form->setMaximumWidth(kFormWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);

    m_dateField = new TextField(u"Date"_s);
    m_dateField->setObjectName(u"accountDate"_s);
    m_dateField->setLeadingIcon(u"calendar_today"_s);
    m_dateField->setClickToOpen(true);
    m_dateField->setText(accountDateText(m_date));
    connect(m_dateField, &TextField::clicked, this, [this] {
        // setSaving() does not disable the date field, so this test is what keeps the picker shut
        // during a write.
        if (!m_saving) {
            pickDate();
        }
    });
    column->addWidget(m_dateField);

    m_categorySlot = new AsyncPager;
    m_categorySlot->setObjectName(u"accountCategorySlot"_s);
    m_categorySlot->setSizedToPage(true);
    m_categorySlot->setLoadingPage(new LinearProgress);
    m_categoryError = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().error);
    m_categoryError->setObjectName(u"accountCategoryError"_s);
    m_categoryError->setWordWrap(true);
    // The label is the failure page itself; the callback only replaces its text with the latest
    // message.
    m_categorySlot->setFailurePage(m_categoryError,
                                   [this](const QString& message, bool) { m_categoryError->setText(message); });
    auto* loaded = new QWidget;
    auto* loadedColumn = new QVBoxLayout(loaded);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    m_categoryBox = new DropDown(u"Category"_s);
    m_categoryBox->setObjectName(u"accountCategory"_s);
    connect(m_categoryBox, &DropDown::activated, this, [this](int, const QString& text) {
        m_category = text;
        m_categoryBox->setErrorText(QString());
    });
    // Stands in for the drop-down when there is nothing to choose from. showCategories() shows
    // exactly one of the two.
    m_noCategories = new TextField(u"Category"_s);
    m_noCategories->setObjectName(u"accountNoCategories"_s);
    m_noCategories->setReadOnly(true);
    m_noCategories->setText(u"No categories available"_s);
    loadedColumn->addWidget(m_categoryBox);
    loadedColumn->addWidget(m_noCategories);
    m_categorySlot->setContent(loaded);
    column->addWidget(m_categorySlot);

    m_amount = new TextField(u"Amount (₦)"_s);
    m_amount->setObjectName(u"accountAmount"_s);
    // The pattern judges single characters, not the number as a whole, so save() still puts the
    // text through positiveAmount().
    m_amount->setAllowedCharacters(QRegularExpression(u"[0-9.]"_s));
    if (m_entry) {
        m_amount->setText(fixedDecimals(m_entry->amount, 2));
    }
    // Editing the amount takes back the message that save() may have put under it.
    connect(m_amount, &TextField::textChanged, this, [this] { m_amount->setErrorText(QString()); });
    column->addWidget(m_amount);

    // The offered methods are worked out from m_method, so the entry's own method has to be
    // settled before this line.
    m_methodBox = new DropDown(u"Payment method"_s, effectiveAccountPaymentMethods(m_method));
    m_methodBox->setObjectName(u"accountMethod"_s);
    m_methodBox->setCurrentText(m_method);
    // An empty selection falls back to Cash, which keeps m_method non-empty for save().
    connect(m_methodBox, &DropDown::currentChanged, this,
            [this](int, const QString& text) { m_method = text.isEmpty() ? u"Cash"_s : text; });
    column->addWidget(m_methodBox);

    m_number = new TextField(m_texts.numberLabel);
    m_number->setObjectName(u"accountNumber"_s);
    if (m_entry && m_entry->number) {
        m_number->setText(*m_entry->number);
    }
    column->addWidget(m_number);

    m_description = new TextArea(u"Description (optional)"_s, 3, 5);
    m_description->setObjectName(u"accountDescription"_s);
    if (m_entry && m_entry->description) {
        m_description->setText(*m_entry->description);
    }
    connect(m_number, &TextField::submitted, this, [this] { m_description->setFocus(); });
    column->addWidget(m_description);

    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"accountFormError"_s);
    m_error->hide();
    column->addWidget(m_error);

    m_save = new Button(isEdit() ? u"Save changes"_s : m_texts.createButton);
    m_save->setObjectName(u"accountSave"_s);
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    // The form grows to its widest before the margins do.
    centring->addStretch(1);
    // The stretch of 100 against 1 on either side favours the form until kFormWidth stops it: in a
    // row 1000 wide it takes 560 and the sides share the other 440.
    centring->addWidget(form, 100, Qt::AlignTop);
    centring->addStretch(1);
    m_scaffold->setBody(pageScrollArea(centred));

    const FutureProvider<QStringList>& categories = accountCategoriesProvider(m_book);
    m_categoriesSub =
        m_container.listen(categories, [this](const AsyncValue<QStringList>& next) { showCategories(next); });
    showCategories(m_container.read(categories));
}

AccountFormScreen::~AccountFormScreen() = default;

// Member and field text change together, since save() sends m_date and never parses the field. The
// day is not range-checked here; the bounds are those pickDate() gives the dialog.
void AccountFormScreen::chooseDate(const QDate& day) {
    m_date = day;
    m_dateField->setText(accountDateText(day));
}

// Content appears only for a value that is not being reloaded. A reload shows the spinner even if
// an earlier value or error is at hand, and an error shows its message only once loading has
// ended.
void AccountFormScreen::showCategories(const AsyncValue<QStringList>& categories) {
    if (!categories.hasValue() || categories.isLoading()) {
        if (categories.hasError() && !categories.isLoading()) {
            m_categorySlot->showFailure(categories.error());
        } else {
            m_categorySlot->showLoading();
        }
        return;
    }
    const QStringList effective = effectiveAccountCategories(categories.value(), m_category);
    m_categoryBox->setVisible(!effective.isEmpty());
    m_noCategories->setVisible(effective.isEmpty());
    m_categoryBox->setItems(effective);
    // After setItems(), so that the choice is applied to the new list. No choice yet is passed as
    // an empty text.
    m_categoryBox->setCurrentText(m_category.value_or(QString()));
    m_categorySlot->showContent();
}

// Locks the form for the length of a write. m_saving is also the guard that save(), the date
// field's click and pickDate() test, so flag and controls must change together here.
void AccountFormScreen::setSaving(bool saving) {
    m_saving = saving;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_categoryBox, m_amount, m_methodBox, m_number, m_description}) {
        control->setEnabled(!saving);
    }
    m_save->setEnabled(!saving);
    m_save->setBusy(saving);
}

// The banner's visibility follows whether there is a value, not whether the text is empty: an
// empty message would show a blank banner, which is why save() puts in a text of its own.
void AccountFormScreen::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

QCoro::Task<> AccountFormScreen::save() {
    // A second call during a write returns here, so one form does not send the same entry twice at
    // once.
    if (m_saving) {
        co_return;
    }
    // The field checks first: each field shows its own message.
    bool fieldsValid = true;
    // Only a drop-down that is on show can carry the message. isHidden() asks about the box
    // itself, whereas isVisible() would also be false whenever a parent is not shown.
    if (m_categorySlot->page() == AsyncPager::Page::Content && !m_categoryBox->isHidden() && !m_category) {
        m_categoryBox->setErrorText(u"Choose a category"_s);
        fieldsValid = false;
    }
    if (!positiveAmount(m_amount->text())) {
        m_amount->setErrorText(u"Enter a positive amount"_s);
        fieldsValid = false;
    }
    if (!fieldsValid) {
        // Both checks have run by now, so both messages can show together. The fields are listed
        // in their order on the form.
        revealFirstError({m_categoryBox, m_amount});
        co_return;
    }
    // Reached without a category when the list is loading, failed or empty, so the banner has to
    // say it. An edited entry that has a category passes even then.
    if (!m_category) {
        setError(u"Choose a category."_s);
        co_return;
    }
    setSaving(true);
    setError(std::nullopt);
    // Built before the first wait, so the write carries the values as they were checked. The
    // amount passed positiveAmount() above, so the fallback 0 is not used.
    const AccountEntryInput input{accountIsoDate(m_date),
                                  *m_category,
                                  trimmedOrNone(m_description->text()),
                                  positiveAmount(m_amount->text()).value_or(0),
                                  m_method,
                                  trimmedOrNone(m_number->text())};
    QPointer<AccountFormScreen> self(this);
    // The write reloads the book after a success, also when the form was closed by its back arrow meanwhile: the
    // entry the server recorded then still shows in the list and the dashboard.
    auto saving = m_container.read(accountBookWritesProvider)
                      ->save(m_book, m_entry ? std::optional<qint64>(m_entry->id) : std::nullopt, input);
    const ApiResult<Json> result = co_await saving;
    // The form may be gone by now; any member access after this wait depends on the test.
    if (!self) {
        co_return;
    }
    if (result.isSuccess()) {
        // The form stays locked on success, because the page is leaving. Only a failure unlocks it
        // for another try.
        close(true);
        co_return;
    }
    setSaving(false);
    const QString message = result.error().message();
    setError(message.isEmpty() ? u"Save failed."_s : message);
}

void AccountFormScreen::close(bool saved) {
    // The list hears of a save before the page goes.
    if (saved) {
        Q_EMIT finished(true);
    }
    // Last, because this may end the form's life: neither close() nor save() touches a member
    // afterwards.
    closeAccountPage(this);
}

QCoro::Task<> AccountFormScreen::pickDate() {
    QPointer<AccountFormScreen> self(this);
    const QDate today = m_container.read(clockProvider)->now().date();
    const std::optional<QDate> day = co_await DatePickerDialog::pick(this, m_date, QDate(2020, 1, 1), today);
    // A cancelled dialog gives no day. m_saving is tested again because a save may have started
    // while the dialog was open.
    if (self && day && !m_saving) {
        chooseDate(*day);
    }
}

// Adds only the fixed book; all behaviour is in the base class.
IncomeFormScreen::IncomeFormScreen(ProviderContainer& container, std::optional<AccountEntry> entry, QWidget* parent)
    : AccountFormScreen(container, AccountBook::Income, std::move(entry), parent) {}

ExpenseFormScreen::ExpenseFormScreen(ProviderContainer& container, std::optional<AccountEntry> entry, QWidget* parent)
    : AccountFormScreen(container, AccountBook::Expense, std::move(entry), parent) {}

}  // namespace zorvi
