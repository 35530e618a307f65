#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/providers/async_value.h"

namespace zorvi {

class AsyncPager;
class DropDown;
class InlineRetry;

// A picker with its three states: a thin progress bar while its list loads, a one-line error with a retry,
// or the drop-down.
class PickerSlot : public QWidget {
    Q_OBJECT
public:
    explicit PickerSlot(const QString& label, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& message);
    void showItems(const QStringList& items, const std::optional<QString>& selected);
    void clear();
    // The state of a list being loaded: its items, its error, or loading.
    void showList(const AsyncValue<QStringList>& list, const std::optional<QString>& selected);

    DropDown* dropDown() const { return m_dropDown; }
    InlineRetry* retry() const { return m_retry; }

Q_SIGNALS:
    void picked(const QString& text);
    void retryRequested();

private:
    AsyncPager* m_stack = nullptr;
    DropDown* m_dropDown = nullptr;
    InlineRetry* m_retry = nullptr;
};

}  // namespace zorvi
