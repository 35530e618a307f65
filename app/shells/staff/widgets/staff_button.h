#pragma once

#include "core/ui/button.h"

namespace zorvi {

// The staff screens' action button: as wide as its parent and at least 48 high, filled or outlined, with an
// optional icon (a small spinner in its place while busy) and a semi-bold label wrapped onto at most two
// lines. Busy does not disable it: callers disable it while its action cannot run.
class StaffButton : public Button {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 48;

    explicit StaffButton(const QString& label, const QString& iconName = {}, bool filled = true,
                         QWidget* parent = nullptr);

    void setFilled(bool filled);
    bool isFilled() const { return variant() == Variant::Filled; }

    // At least kMinimumHeight high (the application's style sheet sets a lower minimum for every button).
    QSize sizeHint() const override;
};

}  // namespace zorvi
