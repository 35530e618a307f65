#pragma once

#include "shells/proprietor/data/proprietor_models.h"
#include "shells/proprietor/widgets/proprietor_report_screen.h"

namespace zorvi {

// The statements the server has generated, one row each; a row opens its file through the document opener.
class ProprietorStatementsTab : public ProprietorReportScreen {
    Q_OBJECT
public:
    explicit ProprietorStatementsTab(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QWidget* content(const QList<proprietor::StatementItem>& statements);
};

// The school's documents grouped by audience; a "public" one opens from the parent-student path, any other
// from the proprietor's.
class ProprietorDocumentsTab : public ProprietorReportScreen {
    Q_OBJECT
public:
    explicit ProprietorDocumentsTab(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QWidget* content(const QList<proprietor::ProprietorDocument>& documents);
};

}  // namespace zorvi
