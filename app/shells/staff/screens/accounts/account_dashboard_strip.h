#pragma once

#include <QDate>
#include <QHash>
#include <QWidget>
#include <vector>

#include "core/providers/provider_container.h"
#include "shells/staff/data/accounts/account_book.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zorvi {

class IconLabel;

// This month's income, expense and net over the accounts tabs; clicking the row (or Enter or Space on it) opens
// a panel with the year's figures and the latest entries of both books. Only the month is asked for while the
// panel is closed. Today is read again on every update, so the queries follow the date.
class AccountDashboardStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 240;

    explicit AccountDashboardStrip(ProviderContainer& container, QWidget* parent = nullptr);
    ~AccountDashboardStrip() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

    // The value shown under a figure's label ("Income (mo)", "YTD Net"…).
    QLabel* figure(const QString& label) const { return m_values.value(label); }
    QWidget* row() const { return m_row; }
    QScrollArea* panel() const { return m_panel; }
    QLabel* recentHeading() const { return m_recentHeading; }
    // One line per recent transaction: date, category and signed amount.
    QList<QWidget*> recentLines() const;
    QDate today() const { return m_today; }

    // Reads the figures afresh (and the date, re-asking the month when it changed).
    void refreshFigures();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* figureBox(const QString& label, const QString& shownLabel);
    void showFigure(const QString& label, std::optional<double> value, const QColor& color);
    void showNet(const QString& label, std::optional<double> value);
    void showRecent(const QList<RecentTransaction>& recent);
    void follow(std::vector<Subscription>& subs, const QList<AccountListKey>& keys);

    ProviderContainer& m_container;
    bool m_expanded = false;
    QDate m_today;
    QDate m_extraDay;
    QWidget* m_row = nullptr;
    IconLabel* m_arrow = nullptr;
    QScrollArea* m_panel = nullptr;
    QLabel* m_recentHeading = nullptr;
    QWidget* m_recentBox = nullptr;
    QVBoxLayout* m_recentLayout = nullptr;
    QHash<QString, QLabel*> m_values;
    std::vector<Subscription> m_monthSubs;
    std::vector<Subscription> m_extraSubs;
};

}  // namespace zorvi
