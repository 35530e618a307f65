#pragma once

// The pieces every inventory page is drawn with: the row card, the low-stock pill, the list heading, the empty
// placeholder, the export button with the export it runs, and the pushed pages' frame.

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/ui/card.h"
#include "core/ui/palette_colors.h"

class QHBoxLayout;
class QVBoxLayout;
class QStackedWidget;

namespace zorvi {

class CsvWriter;
class IconButton;
class PageScaffold;
class ProviderContainer;

// The inventory's own fills; its dark red is PaletteColors::kDanger and its blue PaletteColors::kStaffBlue.
struct InventoryColors {
    static constexpr QColor kLowStockFill{0xFD, 0xE7, 0xE7};
    static constexpr QColor kStockIn{0x13, 0x73, 0x33};
    static constexpr QColor kStockInFill{0xE6, 0xF4, 0xEA};
    static constexpr QColor kItemFill{0xE8, 0xF0, 0xFE};
};

// A card around one row: surface colour, radius 12, a thin outline; padding 14 × 12. Tappable only when asked.
class InvCard : public Card {
    Q_OBJECT
public:
    explicit InvCard(bool tappable, QWidget* parent = nullptr);
};

// The low-stock badge: bold dark red text on light red; the compact one sits in a tab label.
class InvPill : public QWidget {
    Q_OBJECT
public:
    explicit InvPill(const QString& text, bool compact = false, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_compact;
};

// The heading above a list: its title upper-cased, and an optional control at the right end.
class InvListHeader : public QWidget {
    Q_OBJECT
public:
    explicit InvListHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QString title() const { return m_title->text(); }

private:
    QLabel* m_title = nullptr;
};

// The placeholder of an empty or failed list: an icon in a circle above a centred message; fills the height it
// is given and always scrolls.
class InvEmptyState : public QScrollArea {
    Q_OBJECT
public:
    InvEmptyState(const QString& iconName, const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const { return m_message->text(); }
    QString iconName() const { return m_iconName; }

private:
    QLabel* m_message = nullptr;
    QString m_iconName;
};

// The export control of a list heading: a download button ("Export CSV") that runs its action once at a time,
// a small spinner in its place meanwhile, then the action's message (or the success message) as a snack bar.
class InventoryExportButton : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<std::optional<QString>>()>;
    InventoryExportButton(Action action, QString success, QWidget* parent = nullptr);

    QCoro::Task<> run();
    bool isBusy() const { return m_busy; }
    IconButton* button() const { return m_button; }

private:
    void setBusy(bool busy);

    Action m_action;
    QString m_success;
    QStackedWidget* m_stack = nullptr;
    IconButton* m_button = nullptr;
    bool m_busy = false;
};

// Writes the file into "inventory_exports" below Documents and opens it: nothing when it opened, "Saved to "
// and the path when not, "Export failed: " and the reason when it could not be written.
QCoro::Task<std::optional<QString>> exportInventoryCsv(ProviderContainer* container, QString fileName,
                                                       QByteArray bytes);

// The error pane of the item tabs and the detail page: an error icon, the message (its label given back) and a
// filled "Retry", centred and scrollable.
QWidget* inventoryErrorView(QLabel** message, QObject* receiver, std::function<void()> retry);

// "12 items", "1 item", or `none` for 0.
// Takes the rows of a list column away, all but its closing stretch; they are hidden at once and deleted later,
// as a click on one may still be running.
void clearInventoryRows(QVBoxLayout* rows);

QString inventoryCountTitle(qsizetype count, const QString& one, const QString& none);
// The quantity, a blank and the unit, trimmed ("40 boxes", "40").
QString inventoryQuantityText(qint64 quantity, const std::optional<QString>& unit);

// The inventory's pushed pages: on the root navigator's router when one is bound, else shown on their own.
void pushInventoryPage(QWidget* page);
void closeInventoryPage(QWidget* page);
// The page's app bar with a back arrow (and the Back key) that closes it.
PageScaffold* inventoryPageScaffold(QWidget* page, const QString& title);

}  // namespace zorvi
