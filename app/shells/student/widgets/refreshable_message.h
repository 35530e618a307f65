#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <functional>

class QLabel;

namespace zorvi {

class Button;
class IconLabel;

// The student screens' pane for an empty result or a failure: an icon (48 px, light grey unless a colour is
// given), the message, a filled action button ("Trying…" with a spinner and disabled while busy), the hint
// "You can also pull down to refresh." and an optional outlined secondary button. Fills the space it gets
// and scrolls. setBusy() follows the screen's reload.
class RefreshableMessage : public QScrollArea {
    Q_OBJECT
public:
    RefreshableMessage(const QString& iconName, QColor iconColor, const QString& message, std::function<void()> action,
                       const QString& actionLabel, bool busy = false, QString secondaryLabel = {},
                       std::function<void()> secondaryAction = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    Button* actionButton() const { return m_action; }
    Button* secondaryButton() const { return m_secondary; }

private:
    QLabel* m_message = nullptr;
    Button* m_action = nullptr;
    Button* m_secondary = nullptr;
    QString m_actionLabel;
    bool m_busy = false;
};

// What both panes share: the scroll area's centred column (28 px margins) and the refresh hint.
QWidget* refreshablePaneContent(QScrollArea* area);
QLabel* refreshHint();

}  // namespace zorvi
