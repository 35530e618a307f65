/*
 * Paints a flat list of attendance records and saves the records of the current selection as a
 * file in the documents folder. Records arrive through showRecords, which passes them to the
 * model; the delegate then reads name, detail line and status through the model's roles and draws
 * them by hand. Export is a coroutine that fetches the bytes, writes them in the background and
 * opens the result. The m_exporting flag keeps two exports from overlapping, and since the screen
 * may be destroyed during either wait, the code checks for that after each.
 */
#include "shells/staff/screens/attendance/attendance_records_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/button.h"
#include "core/ui/icon_label.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/attendance/attendance_export.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// NameRole is the display role, so anything that asks for plain text gets the student's name. The
// other two start above Qt::UserRole to stay clear of Qt's own roles.
enum Role { NameRole = Qt::DisplayRole, DetailRole = Qt::UserRole + 1, StatusRole };

}  // namespace

// ---- model and delegate ------------------------------------------------------------------------------------

void AttendanceRecordListModel::setRecords(QList<AttendanceRecord> records) {
    // The swap must sit between the two reset calls: views drop their indexes at the reset and
    // read the rows afresh afterwards.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int AttendanceRecordListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant AttendanceRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size()) {
        return {};
    }
    const AttendanceRecord& record = m_records[index.row()];
    switch (role) {
        case NameRole:
            return record.studentName;
        case DetailRole:
            return detailLine(record);
        case StatusRole:
            return record.status;
        default:
            return {};
    }
}

// Each time is tested by itself, so a record with a check-out of 14:00 and no check-in ends in " ·
// out 14:00".
QString AttendanceRecordListModel::detailLine(const AttendanceRecord& record) {
    QString line = record.className + u" · "_s + record.attendanceDate;
    if (record.checkInTime) {
        line += u" · in "_s + *record.checkInTime;
    }
    if (record.checkOutTime) {
        line += u" · out "_s + *record.checkOutTime;
    }
    return line;
}

QColor AttendanceRecordDelegate::statusColor(const QString& status) {
    const QString word = status.toLower();
    if (word == u"present") {
        return Theme::colors().success;
    }
    if (word == u"late") {
        return Theme::colors().warning;
    }
    if (word == u"absent") {
        return Theme::colors().error;
    }
    return Theme::colors().onSurfaceVariant;
}

// paint divides exactly this height: 64 less 10 above and below leaves 44 for two lines of text.
// Change kRowHeight and those offsets together.
QSize AttendanceRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

void AttendanceRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const ColorScheme& colors = Theme::colors();
    // The view paints its rows with one painter, so pen, brush, font and render hint are restored
    // at the end or they would leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, Theme::withAlpha(colors.primary, 0.08));
    }

    const QString status = index.data(StatusRole).toString();
    const QFont chipFont = Theme::labelMedium();
    const QFontMetrics chipMetrics(chipFont);
    // The chip is the text plus 10 pixels on either side: a 40 pixel word gives a 60 pixel chip.
    // An empty status gives width 0, which skips the chip and leaves its room to the text.
    const int chipWidth = status.isEmpty() ? 0 : chipMetrics.horizontalAdvance(status) + 20;
    const QRect chip(r.right() - chipWidth, r.center().y() - 12, chipWidth, 24);
    if (chipWidth > 0) {
        const QColor color = statusColor(status);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withAlpha(color, 0.14));
        painter->drawRoundedRect(chip, 12, 12);
        painter->setPen(color);
        painter->setFont(chipFont);
        painter->drawText(chip, Qt::AlignCenter, status);
    }

    // Text stops 12 pixels short of the chip. Both lines are elided to this width, so a long name
    // cannot run under the status.
    const int textRight = chipWidth > 0 ? chip.left() - 12 : r.right();
    const QRect textArea(r.left(), r.top() + 10, textRight - r.left(), r.height() - 20);
    const QFont nameFont = Theme::titleSmall();
    painter->setFont(nameFont);
    painter->setPen(colors.onSurface);
    const QFontMetrics nameMetrics(nameFont);
    painter->drawText(QRect(textArea.left(), textArea.top(), textArea.width(), textArea.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(NameRole).toString(), Qt::ElideRight, textArea.width()));
    const QFont detailFont = Theme::bodySmall();
    painter->setFont(detailFont);
    painter->setPen(colors.onSurfaceVariant);
    painter->drawText(
        QRect(textArea.left(), textArea.center().y(), textArea.width(), textArea.height() / 2),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(detailFont).elidedText(index.data(DetailRole).toString(), Qt::ElideRight, textArea.width()));
    painter->setPen(colors.outlineVariant);
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

// ---- the tab -------------------------------------------------------------------------------------------------

AttendanceRecordsScreen::AttendanceRecordsScreen(ProviderContainer& container, QWidget* parent)
    : AttendanceRecordsFrame(container, u"No attendance records for this filter."_s, parent) {
    setObjectName(u"AttendanceRecordsScreen"_s);
    m_exportRow = new QWidget;
    m_exportRow->setObjectName(u"exportRow"_s);
    auto* row = new QHBoxLayout(m_exportRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new IconLabel(u"download"_s, Theme::colors().primary, 20));
    row->addWidget(Theme::label(u"Export"_s, TextStyle::TitleSmall));
    row->addStretch(1);
    m_export = new Button(u"download"_s, u"Export CSV"_s, Button::Variant::Tonal);
    m_export->setObjectName(u"exportButton"_s);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_export, &QPushButton::clicked, this, [this] { exportCsv(); });
    row->addWidget(m_export);

    m_model = new AttendanceRecordListModel(this);
    m_view = new QListView;
    m_view->setObjectName(u"recordList"_s);
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, hence the view as its parent; the model
    // hangs on the screen for the same reason.
    m_view->setItemDelegate(new AttendanceRecordDelegate(m_view));
    // Every row is as high as the first: the view lays out thousands of rows without asking each.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);

    // The listener follows later changes of the right, and the read below sets the first state.
    // Both need m_exportRow to exist already.
    m_exportRight = m_container.listen(
        canExportCsvProvider, [this](bool allowed) { m_exportRow->setVisible(allowed); }, true);
    m_exportRow->setVisible(m_container.read(canExportCsvProvider));
    setUp(m_exportRow, m_view);
}

void AttendanceRecordsScreen::showRecords(const QList<AttendanceRecord>& records) {
    // A reset makes the view discard its state and lay out again, so an equal list leaves the
    // model alone.
    if (m_model->records() != records) {
        m_model->setRecords(records);
    }
}

// Flag and button change together here. The flag is what exportCsv tests, so a direct call is held
// off as well as a click.
void AttendanceRecordsScreen::setExporting(bool exporting) {
    m_exporting = exporting;
    m_export->setBusy(exporting);
    m_export->setText(exporting ? u"Exporting…"_s : u"Export CSV"_s);
    m_export->setEnabled(!exporting);
}

QCoro::Task<> AttendanceRecordsScreen::exportCsv() {
    const std::optional<TermSession> termSession = this->termSession();
    if (m_exporting || !termSession) {
        co_return;
    }
    // Everything needed after a wait is fetched now, while the screen surely exists. The guarded
    // pointers turn null if the screen or the snack bar host is destroyed meanwhile.
    QPointer<AttendanceRecordsScreen> self(this);
    const QPointer<SnackBarHost> snacks(SnackBarHost::of(this));
    const auto showMessage = [&snacks](const QString& text, bool error) {
        if (snacks) {
            snacks->hideCurrent();
            error ? snacks->showError(text) : snacks->showMessage(text);
        }
    };
    // Class, term and session are read once, so the request and the file name describe the same
    // selection even if the filter changes during the download.
    const std::optional<QString> className = classInForce();
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<Folders> folders = m_container.read(foldersProvider);
    const std::shared_ptr<FileOpener> opener = m_container.read(fileOpenerProvider);
    const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    // Set before the first wait, so that a second call stops at the check above. Every later exit
    // with the screen still alive must set it back, or the button stays disabled.
    setExporting(true);

    auto downloading = api->sendGetBinary(attendanceExportPath(termSession->term, termSession->session, className));
    ApiResult<QByteArray> reply = co_await downloading;
    // With the screen gone there is no button to restore, and touching a member would be an error.
    if (!self) {
        co_return;
    }
    if (const ApiError* error = reply.errorIf()) {
        showMessage(error->message(), true);
        setExporting(false);
        co_return;
    }
    const std::optional<QString> folder = folders->documentsSubfolder(QString(kAttendanceExportFolder));
    if (!folder) {
        showMessage(u"Export error: the documents folder cannot be written."_s, true);
        setExporting(false);
        co_return;
    }
    // The clock is read after the download, so the name carries the time of saving rather than
    // that of the click.
    const QString path = QDir(*folder).filePath(
        attendanceExportFileName(clock->now(), termSession->term, termSession->session, className));
    // The reply gives up its bytes here and must not be read again.
    auto writing = writeFileInBackground(path, std::move(reply).data());
    const std::optional<QString> failure = co_await writing;
    if (!self) {
        co_return;
    }
    // A file that opens needs no message. If it was written but did not open, the path is shown so
    // the user can find it.
    if (failure) {
        showMessage(u"Export error: "_s + *failure, true);
    } else if (openSavedFile(*opener, path) != OpenOutcome::Opened) {
        showMessage(u"Saved to "_s + QDir::toNativeSeparators(path), false);
    }
    setExporting(false);
}

}  // namespace zorvi
