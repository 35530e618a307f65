#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace zorvi {

class ProviderContainer;
class Router;

// Shows the router's top entry. Pages of entries below it stay alive, hidden, so a workspace keeps its
// state under a page pushed above it; pages whose entries left the stack are deleted later (never
// while one of their own handlers may still be running).
class RouterView : public QWidget {
    Q_OBJECT
public:
    RouterView(Router& router, ProviderContainer& container, QWidget* parent = nullptr);
    ~RouterView() override;

    // The page shown now (an empty box where the router gives none).
    QWidget* currentPage() const;

private:
    void sync();
    QWidget* build(const QString& location);

    Router& m_router;
    ProviderContainer& m_container;
    QStackedLayout* m_stack;
    QHash<int, QPointer<QWidget>> m_pages;  // by entry id
};

}  // namespace zorvi
