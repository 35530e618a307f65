#pragma once

// How the account books leave and enter the system as spreadsheets: each book's columns, template rows and export
// categories, the CSV of an export, its file names, and the reading of a bulk upload's reply.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "core/format/csv_writer.h"
#include "shells/staff/data/accounts/account_book.h"

namespace zorvi {

inline constexpr QLatin1StringView kAccountExportFolder{"account_exports"};
inline constexpr QLatin1StringView kAllAccountCategories{"All"};
// Every entry of a book: the exports ask for no fewer.
inline constexpr qint64 kAccountExportLimit = 100000;

struct AccountExportConfig {
    AccountBook book;
    QString key;    // "income", "expense"
    QString label;  // "Income", "Expense"
    QStringList columns;
    QList<QStringList> sampleRows;
    QStringList categories;  // the export filter's choices, "All" first
};

const AccountExportConfig& accountExportConfig(AccountBook book);

struct AccountExportFile {
    int rowCount = 0;
    QByteArray bytes;  // UTF-8 with a byte-order mark
};

// The entries as the export writes them: the columns, then one row per entry (amounts as reals in shortest form,
// ".0" after a whole number); none for an empty list. A whole book is 100,000 rows: they are written in blocks on
// pool threads, the window kept responsive, and joined in order.
QCoro::Task<std::optional<AccountExportFile>> accountExportFile(AccountBook book, QList<AccountEntry> entries);
// The columns and the two sample rows.
CsvWriter accountTemplateCsv(AccountBook book);

// "<key>_<category>_<from>_to_<to>.csv", without the category part for "All"; the category with every character
// but ASCII letters, digits, "_" and "-" made "_".
QString accountFilteredFileName(AccountBook book, const QString& category, const QString& from, const QString& to);

// The name with the extension after its last dot lower-cased ("Book1.XLSX" -> "Book1.xlsx").
QString lowercaseExtension(const QString& name);

// The book's entries with at most the export limit, all of them or those of the filter ("All" sends no category);
// an entry that cannot be read fails it with the reader's message.
QCoro::Task<ApiResult<QList<AccountEntry>>> fetchAccountExport(std::shared_ptr<const StaffRepository> repository,
                                                               AccountBook book, AccountListFilter filter);

// ---- the reply of a bulk upload ------------------------------------------------------------------------------

// A number truncated, any other value's text as a whole decimal number; none when unreadable or absent.
std::optional<qint64> uploadCount(const Json& reply, std::string_view key);
// Whether the upload may have created entries: "success" true, or a readable "success_count".
bool uploadMayHaveCreated(const Json& reply);
// The reply's "errors", one line each: a text as it is, any other value as JSON text.
QStringList uploadProblems(const Json& reply);

}  // namespace zorvi
