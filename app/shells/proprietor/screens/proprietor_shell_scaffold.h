#pragma once

#include <QString>
#include <QWidget>

namespace zorvi {

class DestinationHost;
class PageScaffold;
class ProprietorDrawer;
class ProviderContainer;

// The proprietor workspace: an app bar in the workspace's deep purple titled with the current destination
// (with the notification bell), the proprietor drawer, and the destination's screen, made afresh each time it
// is selected. It starts on "home" each time it is made; the selection is kept nowhere else.
class ProprietorShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ProprietorShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorShellScaffold() override;

    // The stored selection, and the destination shown (the first one for an unknown key).
    QString selectedKey() const { return m_selectedKey; }
    QString currentKey() const { return m_currentKey; }
    void select(const QString& key);

    PageScaffold* scaffold() const { return m_scaffold; }
    ProprietorDrawer* drawer() const { return m_drawer; }
    QWidget* body() const;

protected:
    // The router focuses the page it shows; here that is the body.
    void focusInEvent(QFocusEvent* event) override;

private:
    ProviderContainer& m_container;
    QString m_selectedKey = QStringLiteral("home");
    QString m_currentKey;
    PageScaffold* m_scaffold = nullptr;
    ProprietorDrawer* m_drawer = nullptr;
    DestinationHost* m_host = nullptr;
};

}  // namespace zorvi
