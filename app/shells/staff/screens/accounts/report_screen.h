#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/account_records.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class DropDown;
class TextField;

// The Reports tab: asks the server for a monthly or a term statement, shows the figures it returns and downloads
// the PDF. The choices start at this month, this year and the first term of the session that begins this year.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ReportScreen() override;

    bool isBusy() const { return m_busy; }
    std::optional<QString> errorText() const { return m_error; }
    const std::optional<ReportGenerationResult>& result() const { return m_result; }
    std::optional<QString> kind() const { return m_kind; }
    int sessionStartYear() const { return m_sessionYear; }
    void chooseFrom(const QDate& day);
    void chooseTo(const QDate& day);

    QCoro::Task<> generateMonthly();
    // Refused, with nothing sent, when the to day is before the from day.
    QCoro::Task<> generateTerm();
    // Opens the held statement's PDF; nothing without a file name.
    QCoro::Task<> download();

    DropDown* monthDropDown() const { return m_month; }
    DropDown* yearDropDown() const { return m_year; }
    DropDown* termDropDown() const { return m_term; }
    DropDown* sessionDropDown() const { return m_session; }
    Banner* errorBanner() const { return m_banner; }
    // The result card, or nullptr while no result is held.
    QWidget* resultCard() const { return m_card; }

private:
    void showAllowed(bool allowed);
    QCoro::Task<> generate(QString kind);
    void setBusy(bool busy);
    void showOutcome();
    QCoro::Task<> pickDate(bool from);

    ProviderContainer& m_container;
    int m_yearValue = 0;
    int m_monthValue = 1;
    int m_sessionYear = 0;
    QString m_termValue;
    QDate m_from;
    QDate m_to;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<ReportGenerationResult> m_result;
    std::optional<QString> m_kind;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_column = nullptr;
    Banner* m_banner = nullptr;
    DropDown* m_month = nullptr;
    DropDown* m_year = nullptr;
    DropDown* m_term = nullptr;
    DropDown* m_session = nullptr;
    TextField* m_fromField = nullptr;
    TextField* m_toField = nullptr;
    Button* m_monthly = nullptr;
    Button* m_termly = nullptr;
    QWidget* m_card = nullptr;
    Subscription m_gate;
};

}  // namespace zorvi
