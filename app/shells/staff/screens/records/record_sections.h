#pragma once

// The blocks the school-records tabs are built of: the collapsible section card, the busy-aware action button,
// the small texts, the "Reload" / "Export CSV" row and the CSV export itself.

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/providers/provider_container.h"
#include "shells/staff/widgets/staff_button.h"

class QLabel;

namespace zorvi {

using Json = nlohmann::ordered_json;

class CollapsibleCard;

// A card whose header (round icon, semi-bold title, one-line subtitle, arrow) opens and closes its body with a
// 180 ms animation from the top; closed at the start unless initiallyOpen.
CollapsibleCard* recordSectionCard(const QString& iconName, const QString& title, const QString& subtitle,
                                   QWidget* body, bool initiallyOpen = false);

// A full-width button that runs an asynchronous action: while it runs, a spinner in place of the icon, the busy
// label ("Saving…") and disabled, so it cannot start twice. Destructive: the error colour.
class RecordActionButton : public StaffButton {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    RecordActionButton(const QString& label, const QString& busyLabel, const QString& iconName, Action action,
                       bool destructive = false, QWidget* parent = nullptr);

    // What a press does; ends when the action does.
    QCoro::Task<> run();

private:
    QString m_label;
    QString m_busyLabel;
    Action m_action;
};

// The widgets one under another, 12 apart, without margins: a section's body.
QWidget* recordColumn(const QList<QWidget*>& widgets);
// A small text in the muted colour.
QLabel* recordHint(const QString& text);
// A small semi-bold title ("Password").
QLabel* recordSubHeading(const QString& text);

// An outlined "Reload" and, while the signed-in person may export CSV files, a filled "Export CSV" beside it, of
// equal width; "Reload" alone takes the whole row. "Export CSV" is disabled while there is nothing to export.
class ReloadExportRow : public QWidget {
    Q_OBJECT
public:
    ReloadExportRow(ProviderContainer& container, QWidget* parent = nullptr);

    void setExportEnabled(bool enabled);
    StaffButton* reloadButton() const { return m_reload; }
    StaffButton* exportButton() const { return m_export; }

Q_SIGNALS:
    void reloadRequested();
    void exportRequested();

private:
    StaffButton* m_reload = nullptr;
    StaffButton* m_export = nullptr;
    Subscription m_permission;
};

// Writes one export, named by the local time and fileName, into "school_data_exports" below the Documents folder
// (no byte-order mark) and opens it; "Saved to <path>" when no program opened it, "Could not export CSV: <why>"
// when it could not be written. Nothing is shown once the context has gone.
QCoro::Task<> shareRecordsCsv(QWidget* context, ProviderContainer* container, QString fileName, QStringList header,
                              QList<QList<Json>> rows);

}  // namespace zorvi
