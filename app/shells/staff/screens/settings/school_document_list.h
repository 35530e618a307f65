#pragma once

#include <QSet>
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/text_result.h"
#include "shells/staff/widgets/focus_across_rebuild.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

using Json = nlohmann::ordered_json;

class Button;
class InlineRetry;
class LinearProgress;
class SchoolSettingsApi;
class WriteWarning;

// One of the school's two document libraries: its documents with size and date, "Reload", "Upload PDF", and per
// document "Open" and "Delete" (after a confirmation). A staff document is downloaded with the session's token
// and opened; a parent and student document opens in the browser, its address copied when it cannot be.
class SchoolDocumentList : public QWidget {
    Q_OBJECT
public:
    SchoolDocumentList(ProviderContainer& container, std::shared_ptr<const SchoolSettingsApi> api, QString audience,
                       QWidget* parent = nullptr);
    ~SchoolDocumentList() override;

    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    const QList<Json>& documents() const { return m_documents; }
    const std::optional<TextFailure>& error() const { return m_error; }
    // Whether the document's deletion is on its way (each row keeps its spinner until its own request ends).
    bool isDeleting(const QString& name) const { return m_deleting.contains(name); }

    QCoro::Task<> load();
    QCoro::Task<> pickAndUpload();
    QCoro::Task<> deleteDocument(QString name);
    QCoro::Task<> openDocument(QString name);

    Button* reloadButton() const { return m_reload; }
    Button* uploadButton() const { return m_upload; }
    InlineRetry* retryLine() const { return m_retry; }
    // The warning of an upload or a deletion that may have been made, kept until the next one.
    WriteWarning* writeWarning() const { return m_warning; }
    // The row of a document, or nullptr.
    QWidget* row(const QString& name) const;

private:
    void showState();
    void setUploading(bool uploading);
    // A failed upload or deletion: a refusal on the snack bar, or the warning that it may have been made.
    QCoro::Task<> showWriteFailure(TextResult<QString> result);

    ProviderContainer& m_container;
    std::shared_ptr<const SchoolSettingsApi> m_api;
    QString m_audience;
    QList<Json> m_documents;
    std::optional<TextFailure> m_error;
    bool m_loading = true;
    bool m_uploading = false;
    QSet<QString> m_deleting;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsHolder = nullptr;
    // The row's control that had the focus when the rows went, until rows shown again give it back.
    FocusAcrossRebuild m_rowsFocus;
    InlineRetry* m_retry = nullptr;
    WriteWarning* m_warning = nullptr;
    LinearProgress* m_progress = nullptr;
    Button* m_reload = nullptr;
    Button* m_upload = nullptr;
};

}  // namespace zorvi
