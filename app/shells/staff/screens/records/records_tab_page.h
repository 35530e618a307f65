#pragma once

// The frame of a records tab: a centred spinner while a full load runs, the error pane ("<title>" and the reason
// on the next line; "Try again" runs a full load) when it failed, else the tab's scrolling column of section
// cards. The first full load starts when the page is first shown (a tab nobody opens asks for nothing); the
// page's refresh (the app bar's button, F5) is a silent load; the controller's toasts show here.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/ui/refreshable.h"

class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class CollapsibleCard;
class RecordsTabController;

class RecordsTabPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    RecordsTabPage(RecordsTabController* controller, QString failureTitle, QWidget* parent = nullptr);

    AsyncPager* pager() const { return m_pager; }
    // The tab's section cards, in the order they were added.
    CollapsibleCard* section(int index) const { return m_cards.value(index); }

    QCoro::Task<> refresh() override;

protected:
    // Adds a section card (recordSectionCard) at the end of the column.
    void addSection(const QString& icon, const QString& title, const QString& subtitle, QWidget* body,
                    bool open = false);
    void showEvent(QShowEvent* event) override;
    // Brings the widgets in line with the controller's state.
    virtual void render() = 0;

private:
    void renderFrame();

    RecordsTabController* m_controller;
    QString m_failureTitle;
    AsyncPager* m_pager = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QList<CollapsibleCard*> m_cards;
    bool m_started = false;
};

}  // namespace zorvi
