#pragma once

// The load every records tab shares. A full load shows the spinner and, when the tab's main list fails, the
// error pane; a silent load (pull-to-refresh, "Reload", after a write) keeps the page and reports a failure in a
// toast (a write's warning that it may have been made stays on its form meanwhile). After the main list the tab's
// other lists are fetched one after another, never together, and all of them are applied in one change; a side list
// that fails keeps its previous rows. Loads are not serialised: when two overlap, each applies its result as it
// arrives.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shells/staff/data/records/school_records_api.h"

namespace zorvi {

class RecordsTabController : public QObject {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    // The reason of the last failed full load, as fetched (not yet in its shown form).
    const std::optional<TextFailure>& loadError() const { return m_loadError; }
    const SchoolRecordsApi& api() const { return *m_api; }
    std::shared_ptr<const SchoolRecordsApi> sharedApi() const { return m_api; }

    QCoro::Task<> load(bool silent = false);

Q_SIGNALS:
    void changed();
    // A text for a toast, in its shown form (a refusal reads "You are not allowed to do that.").
    void toast(const QString& text, bool error);

protected:
    explicit RecordsTabController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent = nullptr);

    // The tab's main list.
    virtual QCoro::Task<RecordResult<RecordRows>> fetchMain() = 0;
    // The other lists, fetched after the main one; returns what applies them (with the main list's change).
    virtual QCoro::Task<std::function<void()>> fetchRest();
    virtual void applyMain(RecordRows rows) = 0;

    void reportFailure(const TextFailure& failure);

private:
    std::shared_ptr<const SchoolRecordsApi> m_api;
    bool m_loading = true;
    std::optional<TextFailure> m_loadError;
};

}  // namespace zorvi
