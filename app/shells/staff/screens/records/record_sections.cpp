/*
 * Builds the shared pieces of the records tabs and runs their slow work as QCoro coroutines.
 * RecordActionButton ties its busy state to the task it runs, ReloadExportRow only emits signals
 * and leaves the work to its owner, and shareRecordsCsv() writes a file, then opens it or says
 * where it went. Both coroutines hold a QPointer to their widget, because it can be destroyed
 * while they wait.
 */
#include "shells/staff/screens/records/record_sections.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/records/records_export.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/records/record_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

CollapsibleCard* recordSectionCard(const QString& iconName, const QString& title, const QString& subtitle,
                                   QWidget* body, bool initiallyOpen) {
    auto* card = new CollapsibleCard(iconName, title, subtitle);
    card->setObjectName(u"section:"_s + title);
    // A card grows no taller than its size hint, worked out at its preferred width; in a narrow window its rows and
    // fields wrap to more lines than that, so it takes its height for its width (the tab's stretch takes the rest).
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->setBody(body);
    card->setExpanded(initiallyOpen);
    return card;
}

RecordActionButton::RecordActionButton(const QString& label, const QString& busyLabel, const QString& iconName,
                                       Action action, bool destructive, QWidget* parent)
    : StaffButton(label, iconName, true, parent), m_label(label), m_busyLabel(busyLabel), m_action(std::move(action)) {
    if (destructive) {
        setVariant(Variant::Danger);
    }
    // The task is dropped here: a QCoro task starts at once and runs on without being awaited.
    connect(this, &QPushButton::clicked, this, [this] { run(); });
}

QCoro::Task<> RecordActionButton::run() {
    // run() is public and can be called while the button is disabled, so the busy flag is tested
    // here too; an empty action does nothing.
    if (isBusy() || !m_action) {
        co_return;
    }
    QPointer<RecordActionButton> self(this);
    setBusy(true);
    setText(m_busyLabel);
    setEnabled(false);
    // Clears the busy state on both ways out. self is read at the moment of the call, so a button
    // destroyed during the action is left alone.
    const auto restore = [&self, this] {
        if (self) {
            setBusy(false);
            setText(m_label);
            setEnabled(true);
        }
    };
    try {
        QCoro::Task<> running = m_action();
        co_await running;
    } catch (...) {
        // The button must be usable again after a failed action too; the exception then goes on to
        // whoever awaits run().
        restore();
        throw;
    }
    restore();
}

QWidget* recordColumn(const QList<QWidget*>& widgets) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget* widget : widgets) {
        // addWidget() makes box the parent, so the column owns the widgets from here on.
        column->addWidget(widget);
    }
    return box;
}

QLabel* recordHint(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setObjectName(u"recordHint"_s);
    return label;
}

QLabel* recordSubHeading(const QString& text) {
    auto* label = Theme::label(text, TextStyle::TitleSmall);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setObjectName(u"recordSubHeading"_s);
    return label;
}

ReloadExportRow::ReloadExportRow(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_reload = new StaffButton(u"Reload"_s, u"refresh"_s, false);
    m_export = new StaffButton(u"Export CSV"_s, u"download"_s, true);
    row->addWidget(m_reload, 1);
    row->addWidget(m_export, 1);
    connect(m_reload, &QPushButton::clicked, this, &ReloadExportRow::reloadRequested);
    connect(m_export, &QPushButton::clicked, this, &ReloadExportRow::exportRequested);
    // m_export has to exist before this, as the callback uses it. The permission drives visibility
    // while setExportEnabled() drives the enabled state, so neither undoes the other.
    m_permission = container.listen(
        canExportCsvProvider, [this](bool allowed) { m_export->setVisible(allowed); }, true);
}

void ReloadExportRow::setExportEnabled(bool enabled) {
    m_export->setEnabled(enabled);
}

QCoro::Task<> shareRecordsCsv(QWidget* context, ProviderContainer* container, QString fileName, QStringList header,
                              QList<QList<Json>> rows) {
    QPointer<QWidget> page(context);
    // Everything needed from container is read before the first co_await, so the pointer is not
    // used after it. fileName, header and rows are taken by value and live as long as the
    // coroutine does.
    const auto folders = container->read(foldersProvider);
    const auto opener = container->read(fileOpenerProvider);
    const auto clock = container->read(clockProvider);
    const QByteArray bytes = recordsCsv(header, rows).toUtf8();
    std::optional<QString> failure;
    QString path;
    try {
        const std::optional<QString> folder = folders->documentsSubfolder(recordsExportFolder());
        if (!folder) {
            failure = u"the Documents folder cannot be written."_s;
        } else {
            path = QDir(*folder).filePath(recordsExportFileName(clock->now(), fileName));
            QCoro::Task<std::optional<QString>> writing = writeFileInBackground(path, bytes);
            failure = co_await writing;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The file may already be written at this point; without a page it stays on disk, neither
    // opened nor announced.
    if (!page) {
        co_return;
    }
    if (failure) {
        showRecordToast(page, u"Could not export CSV: "_s + *failure, true);
        co_return;
    }
    if (openSavedFile(*opener, path) != OpenOutcome::Opened) {
        showRecordToast(page, u"Saved to "_s + QDir::toNativeSeparators(path));
    }
}

}  // namespace zorvi
