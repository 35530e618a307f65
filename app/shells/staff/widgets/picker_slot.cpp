/*
 * Wraps a drop-down in a pager that swaps it with a progress bar or a retry line. Callers either
 * pick the state themselves or hand an AsyncValue to showList(), which picks it for them. Choices
 * and retry presses leave as signals; the slot does not load anything.
 */
#include "shells/staff/widgets/picker_slot.h"

#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

PickerSlot::PickerSlot(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new AsyncPager;
    m_stack->setLoadingPage(new LinearProgress);
    m_retry = new InlineRetry(QString());
    connect(m_retry, &InlineRetry::retryRequested, this, &PickerSlot::retryRequested);
    // The pager passes the failure text to this callback, which puts it in the one InlineRetry
    // that is reused for each failure.
    m_stack->setFailurePage(m_retry, [retry = m_retry](const QString& message, bool) { retry->setMessage(message); });
    m_dropDown = new DropDown(label);
    connect(m_dropDown, &DropDown::activated, this, [this](int, const QString& text) { Q_EMIT picked(text); });
    m_stack->setContent(m_dropDown);
    // A vertical Maximum policy keeps the slot from growing taller than its size hint.
    m_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(m_stack);
    m_stack->showContent();
}

void PickerSlot::showLoading() {
    m_stack->showLoading();
}

void PickerSlot::showError(const QString& message) {
    m_stack->showFailure(message);
}

void PickerSlot::showItems(const QStringList& items, const std::optional<QString>& selected) {
    // Items are replaced only when they differ, so an unchanged list just has its selection
    // updated.
    if (m_dropDown->items() != items) {
        m_dropDown->setItems(items);
    }
    m_dropDown->setCurrentText(selected.value_or(QString()));
    m_stack->showContent();
}

// Also leaves the loading or error state, as the emptied drop-down becomes the shown page.
void PickerSlot::clear() {
    m_dropDown->setItems({});
    m_stack->showContent();
}

void PickerSlot::showList(const AsyncValue<QStringList>& list, const std::optional<QString>& selected) {
    // The value is tested first, so a list holding both a value and an error still shows its
    // items.
    if (list.hasValue()) {
        showItems(list.value(), selected);
    } else if (list.hasError()) {
        showError(list.error());
    } else {
        showLoading();
    }
}

}  // namespace zorvi
