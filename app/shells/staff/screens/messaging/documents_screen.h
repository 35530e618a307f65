#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/messaging/library_document.h"
#include "shells/staff/screens/staff_destinations.h"

class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class EmptyState;
class ListTile;
class PullRefreshError;

// The school's two document shelves, "School documents" (parents and students) and "Staff only", each a
// section of rows; a row downloads its document and opens it in the computer's own application.
class DocumentsScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Empty, Listed };

    explicit DocumentsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QList<ListTile*> rows() const { return m_rows; }
    // The section headers shown, in order.
    QStringList sections() const;
    PullRefreshError* errorPane() const { return m_error; }
    EmptyState* emptyState() const { return m_empty; }

    // Reads both shelves again; completes once the new list has loaded.
    QCoro::Task<> refresh() override;
    // Downloads and opens the document (staff documents through the staff shelf).
    QCoro::Task<> open(LibraryDocument document);

private:
    void show(const AsyncValue<QList<LibraryDocument>>& value);
    void showDocuments(const QList<LibraryDocument>& documents);

    ProviderContainer& m_container;
    State m_state = State::Loading;
    AsyncPager* m_pager = nullptr;
    PullRefreshError* m_error = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<ListTile*> m_rows;
    QList<QWidget*> m_headers;
    Subscription m_subscription;
};

}  // namespace zorvi
