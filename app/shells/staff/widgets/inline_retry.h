#pragma once

#include <QWidget>

namespace zorvi {

class ElidedLabel;
class IconButton;

// One line for a small load that failed (a picker's list): the message in small grey type, at most two
// lines, taking the free width, then a compact refresh button ("Try again") that emits retryRequested().
class InlineRetry : public QWidget {
    Q_OBJECT
public:
    explicit InlineRetry(const QString& message, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    IconButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    ElidedLabel* m_message = nullptr;
    IconButton* m_retry = nullptr;
};

}  // namespace zorvi
