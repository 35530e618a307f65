// Fee records, balances, payments and term bills; the income and expense books, their categories, the term
// and monthly statements and the bulk import of book entries.

#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One page of a book: "limit" and "offset" always, then the filters given.
StaffCall accountList(QString path, QString fallback, qint64 limit, const AccountListFilter& filter) {
    StaffCall call = successCall(u"GET"_s, std::move(path), std::move(fallback));
    // The offset stays at 0, so a caller sees more rows by raising the limit: going from 100 to
    // 200 asks for the first 100 again along with the next 100.
    call.query = {{u"limit"_s, QString::number(limit)}, {u"offset"_s, u"0"_s}};
    addUnlessEmpty(call.query, u"start_date"_s, filter.startDate);
    addUnlessEmpty(call.query, u"end_date"_s, filter.endDate);
    addUnlessEmpty(call.query, u"category"_s, filter.category);
    return call;
}

// Describes a report request directly instead of through successCall, because generatedReport()
// decides from the parsed result whether it succeeded. The call is a POST yet marked readsOnly,
// and it waits up to 120 s for the reply.
StaffCall reportCall(QString path, Json body) {
    return {.method = u"POST"_s,
            .path = std::move(path),
            .json = std::move(body),
            .receiveTimeout = 120s,
            .readsOnly = true};
}

// Takes pointers to two members of ReportGenerationResult: one gives the verdict, the other the
// refusal text, with the fixed sentence as fallback. Both report calls share it, so they fail in
// the same way.
ReplyReader<ReportGenerationResult> generatedReport() {
    // Only the reply's "error" names the refusal, never its "message".
    return judgedByItself(&ReportGenerationResult::success, &ReportGenerationResult::error,
                          u"Could not generate report."_s);
}

}  // namespace

// Builds the query from the filters that are set; with none set, the request carries no parameters
// at all.
QCoro::Task<ApiResult<QList<FeeRecord>>> StaffRepository::listFees(FeeRecordsQuery filter) const {
    StaffCall call = successCall(u"GET"_s, u"/admin/fee/"_s, u"Could not load fee records."_s);
    // Tested for presence, not for value, so an id of 0 would still be sent as "0".
    if (filter.studentId) {
        call.query.append({u"student_id"_s, QString::number(*filter.studentId)});
    }
    addUnlessEmpty(call.query, u"term"_s, filter.term);
    addUnlessEmpty(call.query, u"session"_s, filter.session);
    // "All" stands for no status filter and must not reach the server as a status. The comparison
    // is exact: "All" and an empty status are both left out, while "all" would be sent.
    if (filter.status != u"All"_s) {
        addUnlessEmpty(call.query, u"status"_s, filter.status);
    }
    return run(std::move(call), recordsAt<FeeRecord>("data"));
}

// Lists one student's records, with the id in the path rather than in the query as listFees has
// it. An empty term or session is left out.
QCoro::Task<ApiResult<QList<FeeRecord>>> StaffRepository::listStudentFees(qint64 studentId, QString term,
                                                                          QString session) const {
    StaffCall call = successCall(u"GET"_s, Endpoints::feeStudentRecords(studentId), u"Could not load student fees."_s);
    addUnlessEmpty(call.query, u"term"_s, term);
    addUnlessEmpty(call.query, u"session"_s, session);
    // Goes out with every call, also when a term or session is given.
    call.query.append({u"current_term_only"_s, u"true"_s});
    return run(std::move(call), recordsAt<FeeRecord>("data"));
}

// The balance is parsed from the reply body as a whole, whereas the fee lists take their records
// from under "data".
QCoro::Task<ApiResult<FeeBalance>> StaffRepository::getFeeBalance(qint64 studentId, QString term,
                                                                  QString session) const {
    StaffCall call = successCall(u"GET"_s, Endpoints::feeBalance(studentId), u"Could not load fee balance."_s);
    addUnlessEmpty(call.query, u"term"_s, term);
    addUnlessEmpty(call.query, u"session"_s, session);
    return run(std::move(call), parsedBody<FeeBalance>());
}

QCoro::Task<ApiResult<Json>> StaffRepository::createFee(FeeInput input) const {
    StaffCall call = successCall(u"POST"_s, u"/admin/fee/create"_s, u"Could not record the payment."_s, input.toJson());
    // Recording a payment and generating a term bill each wait up to 60 s for the reply; the
    // update and delete calls below set no limit of their own.
    call.receiveTimeout = 60s;
    return run(std::move(call), wholeBody());
}

// The changes become the request body exactly as given, so the caller must use the server's field
// names and include only what is to change.
QCoro::Task<ApiResult<Json>> StaffRepository::updateFee(qint64 recordId, Json changes) const {
    return run(successCall(u"PUT"_s, Endpoints::feeUpdate(recordId), u"Could not update the fee record."_s,
                           std::move(changes)),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::deleteFee(qint64 recordId) const {
    return run(successCall(u"DELETE"_s, Endpoints::feeById(recordId), u"Could not delete the fee record."_s),
               wholeBody());
}

// Same shape as createFee: the input writes its own JSON, and the caller gets the whole reply body
// back rather than a parsed record.
QCoro::Task<ApiResult<Json>> StaffRepository::generateTermBill(TermBillInput input) const {
    StaffCall call =
        successCall(u"POST"_s, u"/admin/fee/generate-bill"_s, u"Could not generate the term bill."_s, input.toJson());
    call.receiveTimeout = 60s;
    return run(std::move(call), wholeBody());
}

// The texts sit under "payment_methods" here, while the two category lists use "categories"; a
// wrong key would miss the list.
QCoro::Task<ApiResult<QStringList>> StaffRepository::listFeePaymentMethods() const {
    return run(successCall(u"GET"_s, u"/admin/fee/payment-methods"_s, u"Could not load payment methods."_s),
               textsAt("payment_methods"));
}

// run gets two readers for the same records under "data", one of them the InBytes form. Change the
// key or the record type in both together, or the result would depend on which reader is used.
// listExpenses follows the same pattern.
QCoro::Task<ApiResult<QList<IncomeRecord>>> StaffRepository::listIncomes(qint64 limit, AccountListFilter filter) const {
    return run(accountList(u"/admin/account/income/all"_s, u"Could not load incomes."_s, limit, filter),
               recordsAt<IncomeRecord>("data"), recordsAtInBytes<IncomeRecord>("data"));
}

QCoro::Task<ApiResult<QList<ExpenseRecord>>> StaffRepository::listExpenses(qint64 limit,
                                                                           AccountListFilter filter) const {
    return run(accountList(u"/admin/account/expense/all"_s, u"Could not load expenses."_s, limit, filter),
               recordsAt<ExpenseRecord>("data"), recordsAtInBytes<ExpenseRecord>("data"));
}

// Sends the input's own JSON and returns the whole reply body. Nothing here refreshes the lists
// already loaded, so that is left to the caller.
QCoro::Task<ApiResult<Json>> StaffRepository::createIncome(IncomeInput input) const {
    return run(successCall(u"POST"_s, u"/admin/account/income/create"_s, u"Could not create income."_s, input.toJson()),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::createExpense(ExpenseInput input) const {
    return run(
        successCall(u"POST"_s, u"/admin/account/expense/create"_s, u"Could not create expense."_s, input.toJson()),
        wholeBody());
}

// Passes the fields on unchanged, like updateFee; the record is named by the path alone.
QCoro::Task<ApiResult<Json>> StaffRepository::updateIncome(qint64 recordId, Json fields) const {
    return run(successCall(u"PUT"_s, Endpoints::accountIncomeUpdate(recordId), u"Could not update income."_s,
                           std::move(fields)),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::updateExpense(qint64 recordId, Json fields) const {
    return run(successCall(u"PUT"_s, Endpoints::accountExpenseUpdate(recordId), u"Could not update expense."_s,
                           std::move(fields)),
               wholeBody());
}

// Shares its path builder with updateIncome, so only the HTTP method separates the two: PUT
// changes the record, DELETE removes it. A change to that path affects both. The expense book
// works the same way.
QCoro::Task<ApiResult<Json>> StaffRepository::deleteIncome(qint64 recordId) const {
    return run(successCall(u"DELETE"_s, Endpoints::accountIncomeUpdate(recordId), u"Could not delete income."_s),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::deleteExpense(qint64 recordId) const {
    return run(successCall(u"DELETE"_s, Endpoints::accountExpenseUpdate(recordId), u"Could not delete expense."_s),
               wholeBody());
}

// Income and expense categories come from separate paths, so a category of one book need not exist
// in the other.
QCoro::Task<ApiResult<QStringList>> StaffRepository::listIncomeCategories() const {
    return run(successCall(u"GET"_s, u"/admin/account/categories/income"_s, u"Could not load income categories."_s),
               textsAt("categories"));
}

QCoro::Task<ApiResult<QStringList>> StaffRepository::listExpenseCategories() const {
    return run(successCall(u"GET"_s, u"/admin/account/categories/expense"_s, u"Could not load expense categories."_s),
               textsAt("categories"));
}

QCoro::Task<ApiResult<ReportGenerationResult>> StaffRepository::generateTermReport(QString term, QString session,
                                                                                   QString startDate,
                                                                                   QString endDate) const {
    // The nested braces make a JSON object, because every inner pair starts with a string. Json
    // does not take a QString directly here, hence toStdString(), which gives UTF-8.
    Json body{{"term", term.toStdString()}, {"session", session.toStdString()}};
    // Each date is optional by itself, and an empty one is left out rather than sent as "". With
    // only a start date the body has three keys: "term", "session" and "start_date".
    if (!startDate.isEmpty()) {
        body["start_date"] = startDate.toStdString();
    }
    if (!endDate.isEmpty()) {
        body["end_date"] = endDate.toStdString();
    }
    return run(reportCall(u"/admin/account/report/term"_s, std::move(body)), generatedReport());
}

// Year and month travel as JSON numbers, exactly as passed in. The reply is judged by the same
// reader as the term report.
QCoro::Task<ApiResult<ReportGenerationResult>> StaffRepository::generateMonthlyReport(int year, int month) const {
    return run(reportCall(u"/admin/account/report/monthly"_s, Json{{"year", year}, {"month", month}}),
               generatedReport());
}

QCoro::Task<ApiResult<Json>> StaffRepository::uploadAccountRecords(AccountBook book, LocalFile file) const {
    // The book decides only the path: Income goes to the income import, and any other value falls
    // to the expense import. A third book would need its own case here.
    const QString path =
        book == AccountBook::Income ? u"/admin/account/income/bulk"_s : u"/admin/account/expense/bulk"_s;
    // Both durations are 300 s, well above the 120 s of the reports, as an import has to send a
    // file and then wait for its entries to be handled.
    return run(fileUpload(path, std::move(file), 300s, 300s), wholeBody());
}

}  // namespace zorvi
