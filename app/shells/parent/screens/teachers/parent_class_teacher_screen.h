#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_models.h"

class QStackedWidget;

namespace zorvi {

class RefreshableAsync;

// The "class_teacher" destination: the selected child and the class teacher of the child's class, picked from
// the school's one list of class teachers. Another child picks again from the same list; nothing is reloaded.
class ParentClassTeacherScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ParentClassTeacherScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ParentClassTeacherScreen() override;

    // Reloads the list and waits for it; nothing without a child.
    QCoro::Task<> refresh() override;

    bool showsNoChild() const;
    RefreshableAsync* view() const { return m_view; }

    // What a loaded list shows for the child.
    static QWidget* content(const Child& child, const QList<ClassTeacher>& teachers);

private:
    void showChild(const std::optional<Child>& child);
    void showTeachers(const AsyncValue<QList<ClassTeacher>>& teachers);
    static std::function<QWidget*(const QList<ClassTeacher>&)> builder(const Child& child);

    ProviderContainer& m_container;
    QStackedWidget* m_pages = nullptr;
    RefreshableAsync* m_view = nullptr;
    std::optional<Child> m_child;
    AsyncValue<QList<ClassTeacher>> m_teachers;
    bool m_listening = false;
    Subscription m_childSubscription;
    Subscription m_teachersSubscription;
};

}  // namespace zorvi
