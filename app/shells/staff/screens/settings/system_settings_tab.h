#pragma once

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/settings/system_settings_rules.h"
#include "shells/staff/data/text_result.h"

class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

using Json = nlohmann::ordered_json;

class Button;
class CollapsibleCard;
class DropDown;
class LinearProgress;
class PasswordField;
class PullRefreshError;
class SchoolSettingsApi;
class StatusPill;
class TextArea;
class TextField;
class WriteWarning;

// The "System Settings" tab: the school-wide settings in collapsible sections, checked as they are typed, and
// saved as the keys that changed, after a confirmation for those that affect the whole school; the logo; and,
// for staff who manage documents, the two document libraries.
class SystemSettingsTab : public QWidget {
    Q_OBJECT
public:
    SystemSettingsTab(ProviderContainer& container, std::shared_ptr<const SchoolSettingsApi> api,
                      bool canManageDocuments, QWidget* parent = nullptr);
    ~SystemSettingsTab() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUploadingLogo() const { return m_uploadingLogo; }
    const std::optional<Json>& storedSettings() const { return m_stored; }
    SettingsFormValues formValues() const;
    // What a save would send now.
    Json changes() const;

    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> save();
    void discard();
    QCoro::Task<> changeLogo();
    // Adds or removes the "Document Management" section as the permission comes or goes; the rest of the form,
    // typed edits included, stays as it is.
    void setCanManageDocuments(bool canManageDocuments);

    // The one-line field of a text key (the address has a multi-line one, "setting:school_address").
    TextField* field(const QString& key) const { return m_fields.value(key); }
    DropDown* termDropDown() const { return m_term; }
    QCheckBox* checkinSwitch() const { return m_checkin; }
    QCheckBox* checkoutSwitch() const { return m_checkout; }
    CollapsibleCard* section(const QString& id) const { return m_sections.value(id); }
    // Whether the section's "Edited" badge shows.
    bool isSectionEdited(const QString& id) const;
    QWidget* saveBar() const { return m_saveBar; }
    // The warnings of a save and of a logo upload that may have been made.
    WriteWarning* saveWarning() const { return m_saveWarning; }
    WriteWarning* logoWarning() const { return m_logoWarning; }
    QLabel* changeCount() const { return m_count; }
    Button* saveButton() const { return m_save; }
    Button* discardButton() const { return m_discard; }
    QLabel* scoreTotal() const { return m_total; }
    Button* logoButton() const { return m_logoButton; }
    // The logo while one is shown; the "No logo uploaded yet" line otherwise.
    QLabel* logoBox() const { return m_logo; }
    QWidget* noLogo() const { return m_noLogo; }
    PullRefreshError* errorPane() const { return m_errorPane; }

private:
    void build();
    CollapsibleCard* addSection(QVBoxLayout* list, const QString& id, const QString& icon, const QString& title,
                                QWidget* body, int at = -1);
    TextField* addField(QVBoxLayout* column, const QString& key, const QString& label, const QString& hint = {});
    void edited(const QString& key);
    void fill();
    // Puts the values in the form (no edit of the person's).
    void showValues(const SettingsFormValues& values);
    // Reads the settings again under a save's warning; the form keeps the person's edits (settingsFormReread).
    QCoro::Task<> reread();
    void follow();
    void showValidation(const QString& key);
    void showLoadState();
    QCoro::Task<> fetchLogo();

    ProviderContainer& m_container;
    std::shared_ptr<const SchoolSettingsApi> m_api;
    std::optional<Json> m_stored;
    std::optional<TextFailure> m_loadError;
    bool m_loading = true;
    bool m_saving = false;
    bool m_filling = false;
    bool m_uploadingLogo = false;
    QString m_termValue;
    qint64 m_logoStamp = 0;
    QSet<QString> m_touched;
    QHash<QString, TextField*> m_fields;
    TextArea* m_address = nullptr;
    QHash<QString, CollapsibleCard*> m_sections;
    QHash<QString, StatusPill*> m_badges;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_list = nullptr;
    CollapsibleCard* m_docs = nullptr;
    PullRefreshError* m_errorPane = nullptr;
    DropDown* m_term = nullptr;
    QCheckBox* m_checkin = nullptr;
    QCheckBox* m_checkout = nullptr;
    LinearProgress* m_totalBar = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_logo = nullptr;
    QWidget* m_noLogo = nullptr;
    Button* m_logoButton = nullptr;
    WriteWarning* m_logoWarning = nullptr;
    WriteWarning* m_saveWarning = nullptr;
    QWidget* m_saveBar = nullptr;
    QLabel* m_count = nullptr;
    Button* m_save = nullptr;
    Button* m_discard = nullptr;
};

}  // namespace zorvi
