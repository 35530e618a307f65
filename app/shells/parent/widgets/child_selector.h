#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"

class QComboBox;
class QLabel;

namespace zorvi {

struct Child;

// The app bar's picker of the selected child: nothing without children; the child's name with one; a compact
// white drop-down of the children's names with two or more, whose choice sets selectedChildIdProvider.
class ChildSelector : public QWidget {
    Q_OBJECT
public:
    explicit ChildSelector(ProviderContainer& container, QWidget* parent = nullptr);
    ~ChildSelector() override;

    QLabel* nameLabel() const { return m_name; }
    QComboBox* comboBox() const { return m_combo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChildren();

    ProviderContainer& m_container;
    QLabel* m_name = nullptr;
    QComboBox* m_combo = nullptr;
    Subscription m_childrenSubscription;
    Subscription m_selectedSubscription;
};

}  // namespace zorvi
