#pragma once

#include <QStackedWidget>

class QLabel;

namespace zorvi {

// A form that only some accounts may use: shown scrolled when allowed, else a centred line saying why not.
class PermissionGate : public QStackedWidget {
    Q_OBJECT
public:
    PermissionGate(const QString& deniedText, QWidget* form, QWidget* parent = nullptr);

    void setAllowed(bool allowed);
    QLabel* deniedText() const { return m_denied; }

private:
    QLabel* m_denied = nullptr;
};

}  // namespace zorvi
