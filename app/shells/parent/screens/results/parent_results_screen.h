#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/fees/child_loader_tab.h"

class QScrollArea;

namespace zorvi {

class ListTile;
class ResultsPage;
class SegmentedButton;
class WideTable;

// The "results" destination: the selected child's published results of the school's term, as cards or as one
// table, above the report-card PDFs. Results load without a session too, for the term alone. Whether the table
// is shown lasts as long as the screen, whichever child or page is shown.
class ParentResultsScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentResultsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool showsTable() const { return m_table; }
    // Draws the results again as a table or as cards; nothing is reloaded.
    void setTableView(bool table);

    // The page of the child and the term, once the term has loaded.
    ResultsPage* page() const;

private:
    bool m_table = false;
};

// The loaded results as subject cards or as one table; switching draws them again from the same list.
class ResultsList : public QWidget {
    Q_OBJECT
public:
    ResultsList(QList<ChildSubjectResult> results, bool table, QWidget* parent = nullptr);

    void setTableView(bool table);
    // The table while it is shown, else none.
    WideTable* table() const;
    // The subject cards while they are shown.
    QList<QWidget*> cards() const;

private:
    QList<ChildSubjectResult> m_results;
    QWidget* m_shown = nullptr;
    bool m_table = false;
};

// The child's report-card files, pinned under the results: each entry downloads its file and opens it. The list
// grows to a fifth of the window's height (72 to 150) and scrolls inside it.
class ReportCardPanel : public QWidget {
    Q_OBJECT
public:
    ReportCardPanel(ProviderContainer& container, qint64 childId, QWidget* parent = nullptr);
    ~ReportCardPanel() override;

    // The list's limit for a window of this height.
    void setWindowHeight(int height);
    // The list of files while it is shown, else none.
    QScrollArea* list() const { return m_list; }
    QList<ListTile*> entries() const { return m_entries; }
    QWidget* stateSlot() const { return m_slot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const AsyncValue<QList<ResultPdf>>& value);
    QCoro::Task<> open(ResultPdf pdf);

    ProviderContainer& m_container;
    qint64 m_childId = 0;
    bool m_settled = false;
    int m_limit = 72;
    QWidget* m_slot = nullptr;
    QScrollArea* m_list = nullptr;
    QList<ListTile*> m_entries;
    Subscription m_subscription;
};

// The page of one child and term: the term chip and the Cards/Table selector, the results (loading and failing
// on their own) and the report-card panel at the bottom.
class ResultsPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // viewChosen: the person chose cards (false) or the table (true).
    ResultsPage(ProviderContainer& container, qint64 childId, const TermSession& term, bool table,
                std::function<void(bool)> viewChosen, QWidget* parent = nullptr);
    ~ResultsPage() override;

    // Reloads the results and the report cards; waits for the results.
    QCoro::Task<> refresh() override;

    void setTableView(bool table);

    QWidget* termChip() const { return m_termChip; }
    SegmentedButton* viewSelector() const { return m_selector; }
    RefreshableAsync* resultsView() const { return m_results; }
    // The loaded results while they are shown (none while they are empty, loading or failed).
    ResultsList* resultsList() const;
    ReportCardPanel* reportCards() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> reloadResults();

    ProviderContainer& m_container;
    qint64 m_childId = 0;
    ChildResultsKey m_key;
    bool m_table = false;
    QWidget* m_termChip = nullptr;
    SegmentedButton* m_selector = nullptr;
    RefreshableAsync* m_results = nullptr;
    QPointer<ResultsList> m_list;
    ReportCardPanel* m_panel = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
