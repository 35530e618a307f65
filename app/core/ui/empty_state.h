#pragma once

#include <QWidget>

class QLabel;

namespace zorvi {

class Button;
class IconLabel;

// A centred message for a page or list with nothing to show: a large icon, a title, an optional grey
// message under it and an optional button. Fills the space it is given.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& iconName, const QString& title, const QString& message = {}, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    void setTitle(const QString& title);
    QString title() const;
    // An empty message is hidden.
    void setMessage(const QString& message);
    QString message() const;

    // Adds (or changes) the button under the texts; it emits actionTriggered(). Outlined by default.
    Button* setAction(const QString& label, const QString& iconName = {});
    Button* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    IconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    Button* m_action = nullptr;
};

}  // namespace zorvi
