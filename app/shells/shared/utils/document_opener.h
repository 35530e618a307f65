#pragma once

// The document opener: shows a server file to the user by saving it on the local disk and opening it with
// the system's default application. Files go to the program's private folder (owner-only, below the
// temporary folder): downloads under "zorvi_docs/<feature folder>", given bytes directly in it. Names from
// the server pass through safeFileName. Only types meant for reading are opened (isReadingFileName); any
// other file is saved but never opened ("Saved to <path>").
//
// Every operation takes the asking widget first (its window gets the snack bars and the progress dialog)
// and the provider container; none throws, every failure ends in a snack bar (postJsonForPdf: in nothing).

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class QWidget;

namespace zorvi {

using Json = nlohmann::ordered_json;

class FileOpener;
class ProviderContainer;

// How a saved file was handed to the user.
enum class OpenOutcome {
    Opened,     // the default application took it
    NotOpened,  // no application reported opening it
    Withheld,   // not a type meant for reading (isReadingFileName): saved, never opened
};

// Opens a saved file with its default application, only when it is a type meant for reading.
OpenOutcome openSavedFile(FileOpener& opener, const QString& path);

// Writes bytes to path on a worker thread; an older file is replaced only once every byte is on disk.
// Nothing on success, else the reason.
QCoro::Task<std::optional<QString>> writeFileInBackground(QString path, QByteArray bytes);

// Writes bytes the caller holds (a PDF from an earlier request) to the private folder as
// safeFileName(fileName) and opens the file; "Saved to <path>" when it was not opened, "Could not save the
// file." when it could not be written.
QCoro::Task<> openBytes(QWidget* context, ProviderContainer* container, QByteArray bytes, QString fileName);

// A preview the server renders from a JSON body: POST path with body; the reply's bytes. Nothing, without a
// message, when no token is stored, the reply is empty or anything fails (a 401 signs nobody out).
QCoro::Task<std::optional<QByteArray>> postJsonForPdf(QWidget* context, ProviderContainer* container, Json body,
                                                      QString path);

// The open family: each downloads one file the server offers under a GET path, while a progress dialog
// blocks the window, and opens it. No token: "Session expired. Please log in again." and nothing is sent;
// a 401 signs out first.
QCoro::Task<> openAppraisalReport(QWidget* context, ProviderContainer* container, QString fileName);
QCoro::Task<> openAccountReport(QWidget* context, ProviderContainer* container, QString fileName, QString kind);
QCoro::Task<> openAppraisalFactorTemplate(QWidget* context, ProviderContainer* container);
QCoro::Task<> openAppraisalCategoryTemplate(QWidget* context, ProviderContainer* container, QString category);
QCoro::Task<> openLessonPlanAttachment(QWidget* context, ProviderContainer* container, QString fileName,
                                       QString serverPath);

// What the lesson-plan template is made for; dates are passed on as given.
struct LessonPlanTemplateRequest {
    QString className;
    QString subject;
    QString term;
    QString session;
    int week = 0;
    QString startDate;
    QString endDate;
    int period = 0;
    QString periodsText;  // sent trimmed, and only when not blank
};
QCoro::Task<> openLessonPlanTemplate(QWidget* context, ProviderContainer* container, LessonPlanTemplateRequest request);

QCoro::Task<> openPublicDocument(QWidget* context, ProviderContainer* container, QString fileName);
QCoro::Task<> openStaffOnlyDocument(QWidget* context, ProviderContainer* container, QString fileName);
QCoro::Task<> openResultPdf(QWidget* context, ProviderContainer* container, QString fileName, qint64 studentId);
QCoro::Task<> openStatementDocument(QWidget* context, ProviderContainer* container, QString fileName, QString kind);
QCoro::Task<> openProprietorDocument(QWidget* context, ProviderContainer* container, QString category,
                                     QString fileName);

}  // namespace zorvi
