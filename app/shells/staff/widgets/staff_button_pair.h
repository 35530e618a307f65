#pragma once

#include <QWidget>

namespace zorvi {

class StaffButton;

// Two staff buttons side by side, of equal width and height and 10 apart, when the width is at least the
// threshold; otherwise stacked 10 apart, the first on top, or the second on top with secondOnTop.
class StaffButtonPair : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThreshold = 300;
    static constexpr int kGap = 10;

    StaffButtonPair(StaffButton* first, StaffButton* second, int threshold = kThreshold, bool secondOnTop = false,
                    QWidget* parent = nullptr);

    StaffButton* first() const { return m_first; }
    StaffButton* second() const { return m_second; }

private:
    StaffButton* m_first;
    StaffButton* m_second;
};

}  // namespace zorvi
