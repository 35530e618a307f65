/*
 * Supplies the widgets and helpers that the inventory pages share, from cards and headings to the
 * CSV export and the frame of a pushed page. An export starts in the button's run, which awaits
 * the action it was given and shows the text that comes back; exportInventoryCsv returns its
 * result in that same form, with no text for success. Pages go up through pushInventoryPage and
 * leave through closeInventoryPage; both look for the root navigator and treat the page as a
 * window of its own when there is none.
 */
#include "shells/staff/screens/inventory/inventory_kit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/desktop/desktop_providers.h"
#include "core/providers/provider_container.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/widgets/export_file.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InvCard::InvCard(bool tappable, QWidget* parent) : Card(Card::Style::Outlined, parent) {
    contentLayout()->setContentsMargins(14, 12, 14, 12);
    setBackground(Theme::colors().surface);
    setBorderColor(Theme::colors().outlineVariant);
    setCornerRadius(12);
    setClickable(tappable);
}

InvPill::InvPill(const QString& text, bool compact, QWidget* parent)
    : QWidget(parent), m_text(text), m_compact(compact) {
    setObjectName(u"invPill"_s);
    // Set on the widget itself, because sizeHint measures with font() and paintEvent draws with
    // it; the two must agree or the text would not fit its pill.
    QFont font = Theme::font(TextStyle::LabelMedium);
    font.setPixelSize(compact ? 10 : 12);  // 10.5 and 11.5 rounded to whole pixels
    font.setBold(true);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InvPill::setText(const QString& text) {
    m_text = text;
    // The size hint depends on the text, so the layout has to ask for it again; update alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

// The text's size plus the padding on both sides: a text 20 wide and 12 high asks for 40 by 18, or
// 32 by 14 when compact.
QSize InvPill::sizeHint() const {
    const QFontMetrics metrics(font());
    const int padX = m_compact ? 6 : 10;
    const int padY = m_compact ? 1 : 3;
    return {metrics.horizontalAdvance(m_text) + 2 * padX, metrics.height() + 2 * padY};
}

void InvPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(InventoryColors::kLowStockFill);
    // Drawn in by half a pixel on each side, so the smoothed edge stays inside the widget. A pill
    // 18 high gives a box of 17 and a radius of 8.5, which makes the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin<qreal>(20, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(PaletteColors::kDanger);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

InvListHeader::InvListHeader(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent) {
    setObjectName(u"invListHeader"_s);
    auto* row = new QHBoxLayout(this);
    // The 6 above the title goes with the height of 42 set below: with or without a trailing
    // control, the title's row is 36 high.
    row->setContentsMargins(16, trailing ? 0 : 6, 8, 0);
    m_title = Theme::label(title.toUpper(), TextStyle::LabelMedium, Theme::colors().onSurfaceVariant);
    QFont font = m_title->font();
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_title->setFont(font);
    row->addWidget(m_title, 1);
    if (trailing) {
        row->addWidget(trailing);
    }
    setFixedHeight(trailing ? 36 : 42);
}

InvEmptyState::InvEmptyState(const QString& iconName, const QString& message, QWidget* parent)
    : QScrollArea(parent), m_iconName(iconName) {
    setObjectName(u"invEmptyState"_s);
    // Lets the content grow to the height of the view; without it the two stretches would have no
    // spare room to centre the icon and the message in.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new IconLabel(iconName, Theme::colors().onSurfaceVariant, 36);
    icon->setBackground(Theme::colors().surfaceContainerHighest, 72, 36);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_message = Theme::label(message, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_message->setObjectName(u"invEmptyMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addStretch(1);
    setWidget(content);
}

void InvEmptyState::setMessage(const QString& message) {
    m_message->setText(message);
}

InventoryExportButton::InventoryExportButton(Action action, QString success, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_success(std::move(success)) {
    setObjectName(u"inventoryExport"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    m_button = new IconButton(u"download"_s, u"Export CSV"_s);
    m_stack->addWidget(m_button);
    auto* busy = new QWidget;
    auto* centre = new QHBoxLayout(busy);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new CircularProgress(18, 2), 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    // Fixed at the button's size, so the heading does not shift when the spinner takes its place.
    m_stack->setFixedSize(m_button->sizeHint());
    layout->addWidget(m_stack);
    connect(m_button, &QToolButton::clicked, this, [this] { run(); });
}

void InventoryExportButton::setBusy(bool busy) {
    m_busy = busy;
    // Page 0 is the button and page 1 the spinner, in the order the constructor added them.
    m_stack->setCurrentIndex(busy ? 1 : 0);
}

QCoro::Task<> InventoryExportButton::run() {
    if (m_busy) {
        co_return;
    }
    // The button may be destroyed while its action runs; the result is then dropped without a
    // message.
    QPointer<InventoryExportButton> self(this);
    setBusy(true);
    auto exporting = m_action();
    const std::optional<QString> message = co_await exporting;
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        // No text from the action means success, so m_success stands in for it.
        host->showMessage(message.value_or(m_success));
    }
}

QCoro::Task<std::optional<QString>> exportInventoryCsv(ProviderContainer* container, QString fileName,
                                                       QByteArray bytes) {
    // Read before the await, so this function does not touch the container again once the writing
    // has been awaited.
    const std::shared_ptr<FileOpener> opener = container->read(fileOpenerProvider);
    auto writing = writeExport(container, u"inventory_exports"_s, std::move(fileName), std::move(bytes));
    const WrittenExport written = co_await writing;
    if (written.failure) {
        co_return u"Export failed: "_s + *written.failure;
    }
    // The file is written by now, so failing to open it is told as where it lies and not as a
    // failed export.
    if (openSavedFile(*opener, written.path) == OpenOutcome::Opened) {
        co_return std::nullopt;
    }
    co_return u"Saved to "_s + QDir::toNativeSeparators(written.path);
}

// The message pointer is written through without a test and must not be null. The label it
// receives is part of the returned pane, so it is not the caller's to delete.
QWidget* inventoryErrorView(QLabel** message, QObject* receiver, std::function<void()> retry) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconLabel(u"error_outline"_s, Theme::colors().error, 40), 0, Qt::AlignHCenter);
    *message = Theme::label(QString(), TextStyle::BodyMedium);
    (*message)->setObjectName(u"inventoryErrorText"_s);
    (*message)->setAlignment(Qt::AlignCenter);
    (*message)->setWordWrap(true);
    column->addWidget(*message);
    auto* button = new Button(u"Retry"_s, Button::Variant::Filled);
    button->setObjectName(u"inventoryRetry"_s);
    // The receiver is the connection's context: once it is destroyed, a click no longer runs
    // retry, which may refer to it.
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(retry));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    QScrollArea* scroll = pageScrollArea(content);
    scroll->setObjectName(u"inventoryErrorView"_s);
    return scroll;
}

void clearInventoryRows(QVBoxLayout* rows) {
    // Takes from the front until one entry is left, so the stretch must be the last one: three
    // rows and the stretch go from 4 to 1. A column that holds nothing else is left as it is.
    while (rows->count() > 1) {
        // takeAt gives up the layout item but not the widget in it, so the item is deleted here
        // and the widget separately.
        QLayoutItem* item = rows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QString inventoryCountTitle(qsizetype count, const QString& one, const QString& none) {
    if (count == 0) {
        return none;
    }
    // The plural is the singular with an "s" added, so the word passed in has to form it that way.
    return QString::number(count) + u' ' + one + (count == 1 ? QString() : u"s"_s);
}

QString inventoryQuantityText(qint64 quantity, const std::optional<QString>& unit) {
    // Without a unit the blank after the number is left over, and trimmed takes it off.
    return QString(QString::number(quantity) + u' ' + unit.value_or(QString())).trimmed();
}

void pushInventoryPage(QWidget* page) {
    if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
        navigator->router()->pushPage(page);
        return;
    }
    // A page shown on its own has no router to remove it, so closing it also deletes it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void closeInventoryPage(QWidget* page) {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    // pop is not told which page to remove, so it is used when this page is the last entry; a page
    // elsewhere, or outside the router, is closed as a widget. The test for an empty list must
    // come before last().
    if (navigator && !navigator->router()->entries().isEmpty() && navigator->router()->entries().last().page == page) {
        navigator->router()->pop();
        return;
    }
    page->close();
}

// Gives the page its layout, so the page must not have one yet. The scaffold comes back without a
// body, which the caller sets.
PageScaffold* inventoryPageScaffold(QWidget* page, const QString& title) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, page);
    outer->addWidget(scaffold);
    scaffold->setBackButtonVisible(true);
    // The arrow and the Back key share this one way out. The page is the context of both
    // connections, so neither runs after it is destroyed.
    const auto leave = [page] { closeInventoryPage(page); };
    QObject::connect(scaffold, &PageScaffold::backRequested, page, leave);
    auto* back = new QShortcut(QKeySequence(QKeySequence::Back), page);
    QObject::connect(back, &QShortcut::activated, page, leave);
    return scaffold;
}

}  // namespace zorvi
