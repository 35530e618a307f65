#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/activity_log_controller.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zorvi {

class Button;
class Chip;
class CircularProgress;
class DropDown;
class IconButton;
class TextField;

// The loaded entries, then one footer row while any are loaded (the delegate leaves it to its index widget).
class ActivityLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::DisplayRole, SubtitleRole = Qt::UserRole + 1, FailedRole, FooterRole };

    using QAbstractListModel::QAbstractListModel;

    // Appends in place within a generation (whose entries only grow); resets for a new one.
    void show(const QList<ActivityLogEntry>& entries, quint64 generation);
    const QList<ActivityLogEntry>& entries() const { return m_entries; }
    QModelIndex footerIndex() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "<actor name, else phone, else Unknown>: <action label>" and "<role>  ·  <time>".
    static QString title(const ActivityLogEntry& entry);
    static QString subtitle(const ActivityLogEntry& entry);

private:
    QList<ActivityLogEntry> m_entries;
    quint64 m_generation = 0;
};

// Paints an entry: the result icon, the title over the subtitle, a chevron and a divider under it.
class ActivityLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    explicit ActivityLogDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Made once: the visible rows are painted again on every scroll step.
    QFont m_titleFont;
    QFont m_subtitleFont;
    QFontMetrics m_titleMetrics;
    QFontMetrics m_subtitleMetrics;
};

// "Activity Log": the server's audit trail, newest first, fifty entries a page, fetched as the reader nears the
// end of the list, with filters by phone, result and date range and a detail dialog per entry. Draws
// ActivityLogController's state; the app bar's refresh (and F5) loads from the start.
class ActivityLogScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit ActivityLogScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ActivityLogScreen() override;

    std::shared_ptr<ActivityLogController> controller() const;
    QCoro::Task<> refresh() override;
    // The date-range button: the picker from 1 January three years back to today, then a reload.
    QCoro::Task<> pickRange();
    // The detail dialog of an entry.
    QCoro::Task<> showDetails(ActivityLogEntry entry);

    TextField* phoneField() const { return m_phone; }
    IconButton* clearPhoneButton() const { return m_clearPhone; }
    DropDown* statusFilter() const { return m_status; }
    IconButton* rangeButton() const { return m_rangeButton; }
    Chip* rangeChip() const { return m_rangeChip; }
    QListView* listView() const { return m_view; }
    ActivityLogModel* model() const { return m_model; }
    // The centred text of an empty list ("" while its spinner shows), and the footer's text.
    QString emptyText() const;
    QString footerText() const;
    Button* footerRetryButton() const;
    QLabel* refusal() const { return m_refusal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Footer;

    void showState(const ActivityLogState& state);
    void showFooter(const ActivityLogState& state);
    void checkNearEnd();

    ProviderContainer& m_container;
    QStackedWidget* m_pages = nullptr;  // the log, or the refusal
    QLabel* m_refusal = nullptr;
    TextField* m_phone = nullptr;
    IconButton* m_clearPhone = nullptr;
    DropDown* m_status = nullptr;
    IconButton* m_rangeButton = nullptr;
    QWidget* m_chipRow = nullptr;
    Chip* m_rangeChip = nullptr;
    QStackedWidget* m_listPages = nullptr;  // the empty list's centre, or the rows
    CircularProgress* m_emptySpinner = nullptr;
    QLabel* m_emptyText = nullptr;
    QListView* m_view = nullptr;
    ActivityLogModel* m_model = nullptr;
    QPointer<Footer> m_footer;
    bool m_started = false;
    Subscription m_gate;
    Subscription m_subscription;
};

}  // namespace zorvi
