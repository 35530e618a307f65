/*
 * Builds the page for the monthly and term statements, sends the chosen values to the repository
 * and shows the reply as an error banner or a result card. The drop-downs and date fields copy
 * their choices into plain members, and a request reads those members, not the widgets. Both
 * buttons end in generate(), which stores either an error or a result with its kind; showOutcome()
 * then redraws banner and card from these. A gate on the right to view accounts switches between
 * this form and a refusal text.
 */
#include "shells/staff/screens/accounts/report_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/api/readable_result.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/accounts/account_book.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/accounts/account_book_texts.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The order carries meaning: the position in this list plus one is the month number sent to the
// server.
const QStringList kReportMonths{u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                u"September"_s, u"October"_s,  u"November"_s, u"December"_s};
const QStringList kReportTerms{u"First Term"_s, u"Second Term"_s, u"Third Term"_s};
// Runs parallel to kReportTerms: the index picked there selects the value sent from here, so
// "Second Term" at index 1 sends "second". A change to one list needs the same change in the
// other.
const QStringList kReportTermValues{u"first"_s, u"second"_s, u"third"_s};

// 2024 gives "2024/2025". The text is both the drop-down item and the session sent with a term
// report, and the session handler reads the start year back from the part before the slash.
QString sessionLabel(int startYear) {
    return QString::number(startYear) + u'/' + QString::number(startYear + 1);
}

// A titled card (the title in capitals) holding the given rows.
Card* reportCard(const QString& title) {
    auto* card = new Card(Card::Style::Outlined);
    card->contentLayout()->setSpacing(12);
    card->contentLayout()->addWidget(Theme::label(title.toUpper(), TextStyle::TitleSmall));
    return card;
}

// The stretches share out the width: 3 and 2 give the left widget three fifths of the space.
QHBoxLayout* pairRow(QWidget* left, QWidget* right, int leftStretch = 1, int rightStretch = 1) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, leftStretch);
    row->addWidget(right, rightStretch);
    return row;
}

}  // namespace

ReportScreen::ReportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_termValue(u"first"_s) {
    setObjectName(u"ReportScreen"_s);
    // One reading of the clock provider feeds all the defaults, so year, month and days agree even
    // around midnight.
    const QDate today = container.read(clockProvider)->now().date();
    m_yearValue = today.year();
    m_monthValue = today.month();
    m_sessionYear = today.year();
    m_from = today;
    m_to = today;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    QLabel* denied = Theme::label(u"Accounts is not available for this account."_s, TextStyle::BodyLarge,
                                  Theme::colors().onSurfaceVariant);
    denied->setAlignment(Qt::AlignCenter);
    denied->setWordWrap(true);
    // The refusal has to be added first and the form second, because showAllowed() picks them by
    // index 0 and 1.
    m_stack->addWidget(denied);

    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 24);
    m_column->setSpacing(16);
    m_banner = new Banner(Banner::Kind::Error, QString());
    m_banner->setObjectName(u"reportError"_s);
    m_banner->hide();
    m_column->addWidget(m_banner);

    // The choices, from this year back three.
    QStringList years;
    QStringList sessions;
    // The loop ends with the current year, so the defaults set below are in both lists. In 2025 it
    // gives 2022 to 2025, and sessions from "2022/2023" to "2025/2026".
    for (int y = today.year() - 3; y <= today.year(); ++y) {
        years.append(QString::number(y));
        sessions.append(sessionLabel(y));
    }
    Card* monthly = reportCard(u"Monthly Statement"_s);
    m_month = new DropDown(u"Month"_s, kReportMonths);
    m_month->setObjectName(u"reportMonth"_s);
    // Months count from 1 and the list from 0, so March, month 3, is index 2.
    m_month->setCurrentIndex(m_monthValue - 1);
    m_year = new DropDown(u"Year"_s, years);
    m_year->setObjectName(u"reportYear"_s);
    m_year->setCurrentText(QString::number(m_yearValue));
    connect(m_month, &DropDown::activated, this, [this](int index, const QString&) {
        // A negative index means no item; without the test, -1 would become month 0.
        if (index >= 0) {
            m_monthValue = index + 1;
        }
    });
    connect(m_year, &DropDown::activated, this, [this](int, const QString& text) {
        if (!text.isEmpty()) {
            m_yearValue = text.toInt();
        }
    });
    monthly->contentLayout()->addLayout(pairRow(m_month, m_year, 3, 2));
    m_monthly = new Button(u"picture_as_pdf"_s, u"Generate monthly report"_s, Button::Variant::Filled);
    m_monthly->setObjectName(u"reportMonthly"_s);
    // The returned task is dropped on purpose here: a QCoro task starts at once and runs on
    // without its handle.
    connect(m_monthly, &QPushButton::clicked, this, [this] { generateMonthly(); });
    monthly->contentLayout()->addWidget(m_monthly);
    m_column->addWidget(monthly);

    Card* termly = reportCard(u"Term Statement"_s);
    m_term = new DropDown(u"Term"_s, kReportTerms);
    m_term->setObjectName(u"reportTerm"_s);
    m_term->setCurrentIndex(0);
    m_session = new DropDown(u"Session"_s, sessions);
    m_session->setObjectName(u"reportSession"_s);
    m_session->setCurrentText(sessionLabel(m_sessionYear));
    connect(m_term, &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0) {
            m_termValue = kReportTermValues.at(index);
        }
    });
    connect(m_session, &DropDown::activated, this, [this](int, const QString& text) {
        if (!text.isEmpty()) {
            m_sessionYear = text.section(u'/', 0, 0).toInt();
        }
    });
    termly->contentLayout()->addLayout(pairRow(m_term, m_session));
    m_fromField = new TextField(u"From"_s);
    m_toField = new TextField(u"To"_s);
    for (TextField* field : {m_fromField, m_toField}) {
        field->setLeadingIcon(u"calendar_today"_s);
        field->setClickToOpen(true);
    }
    m_fromField->setObjectName(u"reportFrom"_s);
    m_toField->setObjectName(u"reportTo"_s);
    connect(m_fromField, &TextField::clicked, this, [this] { pickDate(true); });
    connect(m_toField, &TextField::clicked, this, [this] { pickDate(false); });
    termly->contentLayout()->addLayout(pairRow(m_fromField, m_toField));
    m_termly = new Button(u"picture_as_pdf"_s, u"Generate term report"_s, Button::Variant::Filled);
    m_termly->setObjectName(u"reportTermly"_s);
    connect(m_termly, &QPushButton::clicked, this, [this] { generateTerm(); });
    termly->contentLayout()->addWidget(m_termly);
    m_column->addWidget(termly);
    // This stretch stays the last item of the column; showOutcome() counts back from the end to
    // put the result card just above it.
    m_column->addStretch(1);
    m_stack->addWidget(pageScrollArea(body));
    // The days are already held, but their text appears through these calls, which need both
    // fields to exist.
    chooseFrom(m_from);
    chooseTo(m_to);

    m_gate = container.listen(
        canViewAccountsProvider, [this](bool allowed) { showAllowed(allowed); }, true);
    // The listener handles later changes of the permission; this call sets the page for the
    // present one.
    showAllowed(container.read(canViewAccountsProvider));
}

ReportScreen::~ReportScreen() = default;

// Switches pages without rebuilding the form, so choices and a held result survive a loss and
// return of the permission.
void ReportScreen::showAllowed(bool allowed) {
    m_stack->setCurrentIndex(allowed ? 1 : 0);
}

// Takes the day as it is, even one after m_to; generateTerm() compares the two when a report is
// asked for.
void ReportScreen::chooseFrom(const QDate& day) {
    m_from = day;
    m_fromField->setText(accountDateText(day));
}

void ReportScreen::chooseTo(const QDate& day) {
    m_to = day;
    m_toField->setText(accountDateText(day));
}

QCoro::Task<> ReportScreen::generateMonthly() {
    co_await generate(u"monthly"_s);
}

QCoro::Task<> ReportScreen::generateTerm() {
    // Equal days pass, so a term of one day can be requested. From 10 May to 9 May is refused
    // here, and the earlier result is dropped so that no old figures stand under the error.
    if (m_to < m_from) {
        m_error = u"The \"To\" date cannot be earlier than the \"From\" date."_s;
        m_result.reset();
        m_kind.reset();
        showOutcome();
        co_return;
    }
    co_await generate(u"term"_s);
}

// Shared path of both requests. The kind is taken by value so that it lives in the coroutine
// across the wait.
QCoro::Task<> ReportScreen::generate(QString kind) {
    if (m_busy) {
        co_return;
    }
    // A new request clears the previous outcome first.
    setBusy(true);
    m_error.reset();
    m_result.reset();
    m_kind.reset();
    showOutcome();
    // The screen may be closed while the request runs. After the wait, no member may be touched
    // until this pointer has been tested.
    QPointer<ReportScreen> self(this);
    // Held as a shared pointer so that the repository outlives the wait, whatever the container
    // does with its own.
    std::shared_ptr<const StaffRepository> repository = m_container.read(staffRepositoryProvider);
    // A reply that cannot be read (a total sent as text) ends as a failure like any other, so busy always ends.
    auto request = readableResult(kind == u"monthly"_s
                                      ? repository->generateMonthlyReport(m_yearValue, m_monthValue)
                                      : repository->generateTermReport(m_termValue, sessionLabel(m_sessionYear),
                                                                       accountIsoDate(m_from), accountIsoDate(m_to)));
    const ApiResult<ReportGenerationResult> result = co_await request;
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (result.isSuccess()) {
        m_result = result.data();
        // Kept beside the result because download() needs both the file name and the kind it
        // belongs to.
        m_kind = kind;
    } else {
        const QString message = result.error().message();
        m_error = message.isEmpty() ? u"Could not generate report."_s : message;
    }
    showOutcome();
}

QCoro::Task<> ReportScreen::download() {
    // The file name is optional in a reply, so a result alone is not enough to open a PDF.
    if (!m_result || !m_result->fileName || !m_kind) {
        co_return;
    }
    co_await openAccountReport(this, &m_container, *m_result->fileName, *m_kind);
}

// Locks all the choices during a request, so the values shown stay those that were sent. Both
// buttons show as busy, whichever one was pressed.
void ReportScreen::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_month, m_year, m_term, m_session, m_fromField, m_toField}) {
        control->setEnabled(!busy);
    }
    for (Button* button : {m_monthly, m_termly}) {
        button->setEnabled(!busy);
        button->setBusy(busy);
    }
}

// Redraws from m_error and m_result alone, so it must be called after they change. The card is
// built anew instead of updated.
void ReportScreen::showOutcome() {
    m_banner->setText(m_error.value_or(QString()));
    m_banner->setVisible(m_error.has_value());
    if (m_card) {
        // deleteLater() acts once control is back in the event loop; hiding the card takes it off
        // the page at once, and clearing m_card keeps resultCard() from returning it.
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (!m_result) {
        return;
    }
    auto* card = new Card(Card::Style::Filled);
    card->setObjectName(u"reportResult"_s);
    card->setBackground(PaletteColors::kSuccessFill);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconLabel(u"check_circle"_s, PaletteColors::kSuccess, 24));
    heading->addWidget(Theme::label(u"Report ready"_s, TextStyle::TitleMedium, PaletteColors::kSuccessStrong), 1);
    card->contentLayout()->addLayout(heading);
    const auto addRow = [card](const QString& label, const QString& value, bool bold) {
        auto* row = new QHBoxLayout;
        row->addWidget(Theme::label(label, TextStyle::BodyMedium));
        row->addStretch(1);
        QLabel* shown = Theme::label(value, TextStyle::BodyMedium);
        shown->setObjectName(u"reportRow:"_s + label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont font = shown->font();
            font.setBold(true);
            shown->setFont(font);
        }
        row->addWidget(shown);
        card->contentLayout()->addLayout(row);
    };
    const ReportGenerationResult& r = *m_result;
    if (r.period) {
        addRow(u"Period"_s, *r.period, false);
    }
    const std::pair<QString, std::optional<double>> money[] = {{u"Opening balance"_s, r.openingBalance},
                                                               {u"Total income"_s, r.totalIncome},
                                                               {u"Total expense"_s, r.totalExpense},
                                                               {u"Closing balance"_s, r.closingBalance}};
    for (const auto& [label, value] : money) {
        // Tests for presence, not for the amount: a total of 0 gets its row, while a figure absent
        // from the reply gets none.
        if (value) {
            addRow(label, accountMoney(*value), label == u"Closing balance"_s);
        }
    }
    auto* pdf = new Button(u"download"_s, u"Download PDF"_s, Button::Variant::Filled);
    pdf->setObjectName(u"reportDownload"_s);
    connect(pdf, &QPushButton::clicked, this, [this] { download(); });
    card->contentLayout()->addWidget(pdf);
    m_card = card;
    // With the banner, two cards and the stretch the count is 4, so the card goes in at 3 and the
    // stretch stays last.
    m_column->insertWidget(m_column->count() - 1, card);
    // The figures come under the cards, often below the page's fold; the old card going shrank the page too.
    scrollIntoView(card);
}

QCoro::Task<> ReportScreen::pickDate(bool from) {
    QPointer<ReportScreen> self(this);
    const QDate today = m_container.read(clockProvider)->now().date();
    const std::optional<QDate> day =
        co_await DatePickerDialog::pick(this, from ? m_from : m_to, QDate(2020, 1, 1), today);
    // A cancelled dialog gives no day and leaves the old one; the pointer covers a screen closed
    // while the dialog was open.
    if (self && day) {
        from ? chooseFrom(*day) : chooseTo(*day);
    }
}

}  // namespace zorvi
