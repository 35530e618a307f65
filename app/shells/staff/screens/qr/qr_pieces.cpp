#include "shells/staff/screens/qr/qr_pieces.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"

namespace zorvi {

QGridLayout* detailGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLabel* addDetailLine(QGridLayout* grid, const QString& label, const QString& value) {
    const int row = grid->rowCount();
    auto* name = Theme::label(label, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    name->setWordWrap(false);
    grid->addWidget(name, row, 0, Qt::AlignTop);
    auto* text = Theme::label(value, TextStyle::BodyMedium);
    text->setObjectName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(text, row, 1);
    return text;
}

QLabel* qrHeading(const QString& text) {
    auto* label = Theme::label(text, TextStyle::TitleMedium);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

void tellLater(QWidget* from, const QString& message, bool error) {
    QTimer::singleShot(0, from, [from, message, error] {
        if (SnackBarHost* host = SnackBarHost::of(from)) {
            error ? host->showError(message) : host->showMessage(message);
        }
    });
}

WrapLayout::WrapLayout(int spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

}  // namespace zorvi
