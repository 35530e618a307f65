#pragma once

#include <QDate>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_repository.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

using Json = nlohmann::ordered_json;

class Banner;
class Button;
class Card;
class DropDown;
class LinearProgress;
class TabView;
class TextField;
struct AccountExportConfig;

// One book's side of the Import & Export tab: the CSV export of all or of a date range and category (only for
// staff who may export CSV files), the template, and the bulk upload with its confirmation and report.
class AccountTransferTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownProblems = 30;

    AccountTransferTab(ProviderContainer& container, AccountBook book, QWidget* parent = nullptr);
    ~AccountTransferTab() override;

    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    QString category() const { return m_category; }
    // A from day after the to day moves the to day along; a to day before the from day is refused.
    void chooseFrom(const QDate& day);
    void chooseTo(const QDate& day);
    void chooseCategory(const QString& category);

    QCoro::Task<> exportAll();
    QCoro::Task<> exportFiltered();
    QCoro::Task<> downloadTemplate();
    QCoro::Task<> chooseAndUpload();

    bool isExporting() const { return m_exporting; }
    bool isUploading() const { return m_uploading; }
    const std::optional<QString>& uploadError() const { return m_uploadError; }
    const std::optional<Json>& uploadResult() const { return m_uploadResult; }

    // Nullptr when the export is not offered.
    QWidget* exportCard() const { return m_exportCard; }
    DropDown* categoryDropDown() const { return m_categoryBox; }
    Button* exportFilteredButton() const { return m_exportFiltered; }
    Button* exportAllButton() const { return m_exportAll; }
    Button* uploadButton() const { return m_upload; }
    Button* templateButton() const { return m_template; }
    Banner* errorBanner() const { return m_banner; }
    // The card of the upload result, or nullptr.
    Card* resultCard() const { return m_result; }

private:
    void buildExportCard(QVBoxLayout* column);
    void buildUploadCard(QVBoxLayout* column);
    void showExportAllowed(bool allowed);
    QCoro::Task<> runExport(AccountListFilter filter, QString fileName);
    QCoro::Task<> pickDate(bool from);
    void setExporting(bool exporting);
    void setUploading(bool uploading);
    void setTemplateBusy(bool busy);
    void dismissOutcome();
    void showOutcome();
    void tell(const QString& text, bool error = false);

    ProviderContainer& m_container;
    const AccountExportConfig& m_config;
    QDate m_from{2024, 1, 1};
    QDate m_to;
    QString m_category;
    bool m_exporting = false;
    bool m_uploading = false;
    bool m_templateBusy = false;
    std::optional<QString> m_uploadError;
    std::optional<Json> m_uploadResult;
    QWidget* m_exportCard = nullptr;
    TextField* m_fromField = nullptr;
    TextField* m_toField = nullptr;
    DropDown* m_categoryBox = nullptr;
    Button* m_exportFiltered = nullptr;
    Button* m_exportAll = nullptr;
    Button* m_upload = nullptr;
    Button* m_template = nullptr;
    LinearProgress* m_progress = nullptr;
    QVBoxLayout* m_outcome = nullptr;
    Banner* m_banner = nullptr;
    Card* m_result = nullptr;
    Subscription m_exportGate;
};

// The accounts home's "Import & Export" tab: "Income" and "Expense", one AccountTransferTab each.
class AccountsImportExportScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountsImportExportScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AccountsImportExportScreen() override;

    TabView* tabs() const { return m_tabs; }
    AccountTransferTab* bookTab(AccountBook book) const;

private:
    QStackedWidget* m_stack = nullptr;
    TabView* m_tabs = nullptr;
    AccountTransferTab* m_income = nullptr;
    AccountTransferTab* m_expense = nullptr;
    Subscription m_gate;
};

}  // namespace zorvi
