#pragma once

#include <QFrame>
#include <chrono>

class QLabel;

namespace zorvi {

class IconLabel;

// The time left of an attempt: mm:ss below an hour, hh:mm:ss from an hour; red under two minutes.
class TimerChip : public QFrame {
    Q_OBJECT
public:
    explicit TimerChip(QWidget* parent = nullptr);

    void setRemaining(std::chrono::microseconds remaining);
    QString text() const;
    bool isLow() const { return m_low; }

    static QString format(std::chrono::microseconds remaining);
    static bool isLow(std::chrono::microseconds remaining);

private:
    IconLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    bool m_low = false;
};

}  // namespace zorvi
