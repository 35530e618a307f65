#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class ProprietorReportView;

// The statements the server has generated, one row each; a row opens its file through the document opener.
class ProprietorStatementsTab : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorStatementsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorStatementsTab() override;

    QCoro::Task<> refresh() override;
    ProprietorReportView* reportView() const { return m_view; }

private:
    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
};

// The school's documents grouped by audience; a "public" one opens from the parent-student path, any other
// from the proprietor's.
class ProprietorDocumentsTab : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorDocumentsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorDocumentsTab() override;

    QCoro::Task<> refresh() override;
    ProprietorReportView* reportView() const { return m_view; }

private:
    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
