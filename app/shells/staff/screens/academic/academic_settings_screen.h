#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/providers/provider_container.h"

class QLabel;
class QScrollArea;

namespace zorvi {

class AcademicApi;
class Card;
class CollapsibleCard;

// Where the school assigns class teachers, lesson-plan supervisors and subject teachers, and reaches the
// assessment profiles: a column of cards, each shown only to staff who hold its permission. A section is
// made when its card opens (and loads then) and dropped when it closes.
class AcademicSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AcademicSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AcademicSettingsScreen() override;

    // The collapsible card of "class_teachers", "supervisors" or "subjects".
    CollapsibleCard* entry(const QString& key) const;
    Card* profilesEntry() const { return m_profiles; }
    QLabel* noPermission() const { return m_noPermission; }
    QSet<QString> expandedKeys() const { return m_expanded; }

private:
    struct Entry {
        QString key;
        const Provider<bool>* gate;
        CollapsibleCard* card;
    };

    void addEntry(const QString& key, const Provider<bool>& gate, const QString& icon, const QString& title,
                  const QString& subtitle);
    QWidget* makeSection(const QString& key);
    void update();

    ProviderContainer& m_container;
    std::shared_ptr<const AcademicApi> m_api;
    QList<Entry> m_entries;
    QSet<QString> m_expanded;
    Card* m_profiles = nullptr;
    QWidget* m_cards = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_noPermission = nullptr;
    std::vector<Subscription> m_gates;
    bool m_updating = false;
};

}  // namespace zorvi
