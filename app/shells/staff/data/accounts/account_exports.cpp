/*
 * Reads a book's records as shared entries, writes them as CSV, and interprets the reply of a bulk
 * upload. An export takes two steps: fetchAccountExport asks the repository for incomes or
 * expenses and maps them to entries, then accountExportFile formats these in parallel blocks
 * behind one header. A static configuration per book supplies the columns, so export and template
 * agree on their order. The upload readers look at the reply alone and keep no state.
 */
#include "shells/staff/data/accounts/account_exports.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

#include "core/api/readable_result.h"
#include "core/format/file_names.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/loose_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The order is a contract: accountExportFile and the sample rows fill their cells by position, so
// a column moved here must move there too.
QStringList exportColumns(const QString& numberColumn) {
    return {u"date"_s, u"category"_s, u"description"_s, u"amount"_s, u"payment_method"_s, numberColumn};
}

template <typename Record>
QList<AccountEntry> entriesFrom(const QList<Record>& records) {
    QList<AccountEntry> entries;
    entries.reserve(records.size());
    for (const Record& record : records) {
        entries.append(accountEntry(record));
    }
    return entries;
}

}  // namespace

const AccountExportConfig& accountExportConfig(AccountBook book) {
    // Both configurations are built on the first call and live until the program ends, so callers
    // may keep the returned reference.
    static const AccountExportConfig income{
        AccountBook::Income,
        u"income"_s,
        u"Income"_s,
        exportColumns(u"receipt_number"_s),
        {{u"15/01/2026"_s, u"Venture"_s, u"Income from venture"_s, u"50000"_s, u"transfer"_s, u"TRX001"_s},
         {u"28/02/2026"_s, u"Donation"_s, u"Donation received"_s, u"20000"_s, u"cash"_s, u"TRX002"_s}},
        {u"All"_s, u"Venture"_s, u"Donation"_s, u"Other"_s}};
    static const AccountExportConfig expense{
        AccountBook::Expense,
        u"expense"_s,
        u"Expense"_s,
        exportColumns(u"invoice_number"_s),
        {{u"15/01/2026"_s, u"Salary"_s, u"January salary payment"_s, u"150000"_s, u"transfer"_s, u"INV001"_s},
         {u"28/02/2026"_s, u"Stationery"_s, u"Exercise books and markers"_s, u"35000"_s, u"cash"_s, u"INV002"_s}},
        {u"All"_s, u"Salary"_s, u"Stationery"_s, u"Utilities"_s, u"Maintenance"_s, u"Transport"_s, u"Feeding"_s,
         u"Other"_s}};
    return book == AccountBook::Income ? income : expense;
}

QCoro::Task<std::optional<AccountExportFile>> accountExportFile(AccountBook book, QList<AccountEntry> entries) {
    if (entries.isEmpty()) {
        co_return std::nullopt;
    }
    constexpr qsizetype kRowsPerBlock = 4096;
    QList<qsizetype> starts;
    // 10,000 entries give the starts 0, 4096 and 8192; the last block is cut off at 10,000 by the
    // std::min below.
    for (qsizetype start = 0; start < entries.size(); start += kRowsPerBlock) {
        starts.append(start);
    }
    // The lambda holds its own copy of the list, implicitly shared and const inside it, so the
    // pool threads read the rows without detaching them.
    const auto writeBlock = [entries](qsizetype start) {
        QString text;
        for (qsizetype i = start; i < std::min(entries.size(), start + kRowsPerBlock); ++i) {
            const AccountEntry& e = entries[i];
            // An absent optional becomes an empty cell, which keeps the later cells under their
            // own columns.
            text += CsvWriter::line({e.date, e.category, e.description.value_or(QString()),
                                     CsvCell::number(jsonValueAsText(e.amount)), e.paymentMethod.value_or(QString()),
                                     e.number.value_or(QString())});
        }
        return text.toUtf8();
    };
    // mapped keeps its results in the order of the starts, whichever block finishes first, so the
    // rows stay in entry order. Awaiting the future suspends this coroutine instead of blocking
    // its thread.
    QFuture<QByteArray> blocks = QtConcurrent::mapped(starts, writeBlock);
    co_await blocks;
    // The byte-order mark belongs at the very start of the file, so only the header is written
    // with it; the blocks are plain UTF-8.
    AccountExportFile file{int(entries.size()),
                           CsvWriter(accountExportConfig(book).columns, CsvWriter::ByteOrderMark::Include).toUtf8()};
    const QList<QByteArray> written = blocks.results();
    qsizetype size = file.bytes.size();
    for (const QByteArray& block : written) {
        size += block.size();
    }
    file.bytes.reserve(size);
    for (const QByteArray& block : written) {
        file.bytes += block;
    }
    co_return file;
}

CsvWriter accountTemplateCsv(AccountBook book) {
    const AccountExportConfig& config = accountExportConfig(book);
    CsvWriter csv(config.columns, CsvWriter::ByteOrderMark::Include);
    for (const QStringList& row : config.sampleRows) {
        csv.addRow(QList<CsvCell>(row.begin(), row.end()));
    }
    return csv;
}

QString accountFilteredFileName(AccountBook book, const QString& category, const QString& from, const QString& to) {
    QString name = accountExportConfig(book).key;
    // Expense, "Salary", 2026-01-01 and 2026-01-31 give
    // "expense_Salary_2026-01-01_to_2026-01-31.csv". The dates go in as passed.
    if (category != kAllAccountCategories) {
        name += u'_' + exportNamePart(category);
    }
    return name + u'_' + from + u"_to_"_s + to + u".csv"_s;
}

QString lowercaseExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot stays with the lower-cased part, and only the last one counts: "a.TAR.GZ" becomes
    // "a.TAR.gz". A name without a dot is returned unchanged.
    return dot < 0 ? name : name.left(dot) + name.mid(dot).toLower();
}

QCoro::Task<ApiResult<QList<AccountEntry>>> fetchAccountExport(std::shared_ptr<const StaffRepository> repository,
                                                               AccountBook book, AccountListFilter filter) {
    // "All" is a choice of the filter, not a category of the book, so it must be cleared before
    // the query is made.
    if (filter.category == kAllAccountCategories) {
        filter.category.clear();
    }
    if (book == AccountBook::Income) {
        auto loading = readableResult(repository->listIncomes(kAccountExportLimit, std::move(filter)));
        ApiResult<QList<IncomeRecord>> result = co_await loading;
        if (result.hasError()) {
            co_return result.error();
        }
        co_return entriesFrom(result.data());
    }
    auto loading = readableResult(repository->listExpenses(kAccountExportLimit, std::move(filter)));
    ApiResult<QList<ExpenseRecord>> result = co_await loading;
    if (result.hasError()) {
        co_return result.error();
    }
    co_return entriesFrom(result.data());
}

std::optional<qint64> uploadCount(const Json& reply, std::string_view key) {
    const Json* value = presentField(reply, key);
    return value ? asInt(*value) : std::nullopt;
}

bool uploadMayHaveCreated(const Json& reply) {
    const Json* success = presentField(reply, "success");
    // A readable count is enough whatever its value: "success" false with "success_count" 0 still
    // gives true, which costs a reload at most.
    return (success && *success == Json(true)) || uploadCount(reply, "success_count").has_value();
}

QStringList uploadProblems(const Json& reply) {
    QStringList lines;
    const Json* errors = presentField(reply, "errors");
    if (!errors || !errors->is_array()) {
        return lines;
    }
    for (const Json& problem : *errors) {
        // Texts are taken out directly because dump() would put them in quotes and escape them.
        lines.append(problem.is_string() ? QString::fromStdString(problem.get<std::string>())
                                         : QString::fromStdString(problem.dump()));
    }
    return lines;
}

}  // namespace zorvi
