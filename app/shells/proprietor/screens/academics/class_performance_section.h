#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/proprietor/data/proprietor_providers.h"

namespace zorvi {

namespace proprietor {
class AcademicsBlock;
}
class WideTable;

// One class's results for a term: the highest, lowest and average score, how many students have results, and
// the ranking in the server's order. Watches its member of the class-performance family for as long as it
// lives, so the member is released when the section goes.
class ClassPerformanceSection : public QWidget {
    Q_OBJECT
public:
    ClassPerformanceSection(ProviderContainer& container, ClassPerformanceKey key, QWidget* parent = nullptr);
    ~ClassPerformanceSection() override;

    const ClassPerformanceKey& key() const { return m_key; }
    proprietor::AcademicsBlock* block() const { return m_block; }
    // The ranking shown, or nullptr.
    WideTable* rankingTable() const;

    static constexpr int kNameColumnWidth = 140;

private:
    void show(const AsyncValue<proprietor::ClassPerformance>& value);

    ProviderContainer& m_container;
    ClassPerformanceKey m_key;
    proprietor::AcademicsBlock* m_block = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
