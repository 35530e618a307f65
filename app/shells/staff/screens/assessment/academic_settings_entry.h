#pragma once

#include <QWidget>

namespace zorvi {

class ListTile;
class ProviderContainer;

// The academic settings destination until its own screen is built: the one entry that opens the assessment
// profiles page, shown to holders of the assessment-profile permission.
class AcademicSettingsEntry : public QWidget {
    Q_OBJECT
public:
    explicit AcademicSettingsEntry(ProviderContainer& container, QWidget* parent = nullptr);

    ListTile* profilesEntry() const { return m_profiles; }

private:
    ListTile* m_profiles = nullptr;
};

}  // namespace zorvi
