#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"

class QVBoxLayout;

namespace zorvi {

class IconLabel;
class ListTile;
struct AuthSession;

// The drawer entry that moves a person with several workspaces to another one: "Switch view",
// expandable into one entry per other workspace. Hidden without a session or with nothing to offer.
// Choosing an entry closes the drawer it lies in, then switches; the switch itself is AuthController's; the
// router follows the new session.
class ShellSwitcherTile : public QWidget {
    Q_OBJECT
public:
    // What the tile offers for a session: the active shell ("unknown" when none) and the accessible
    // shells other than it, in the server's order; nullopt when the tile shows nothing.
    struct Offer {
        QString current;
        QStringList shells;
        bool operator==(const Offer&) const = default;
    };
    static std::optional<Offer> offerFor(const AuthSession& session);
    // The entry's label for a shell code.
    static QString labelFor(const QString& shell);

    explicit ShellSwitcherTile(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShellSwitcherTile() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    ListTile* headerTile() const { return m_header; }
    // The entries, in the order offered.
    QList<ListTile*> entries() const { return m_entries; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showOrHide(bool shown);
    void showOffer(const std::optional<Offer>& offer);
    void closeDrawer();
    QCoro::Task<> switchTo(QString shell);

    ProviderContainer& m_container;
    ListTile* m_header = nullptr;
    IconLabel* m_arrow = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<ListTile*> m_entries;
    std::optional<Offer> m_offer;
    bool m_expanded = false;
    Subscription m_sessionSubscription;
};

}  // namespace zorvi
