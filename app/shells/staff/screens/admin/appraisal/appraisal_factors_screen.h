#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/appraisal_factors_controller.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Button;
class Card;
class IconButton;
class PageScaffold;

// "Appraisal factors": a page of its own over the workspace, pushed from the appraisal screen. Lists every
// factor grouped by category, deletes one after asking, adds one through a dialog, and imports a filled CSV
// template, showing what the import skipped. The app bar's refresh (and F5) reads the list again.
class AppraisalFactorsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppraisalFactorsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppraisalFactorsScreen() override;

    std::shared_ptr<AppraisalFactorsController> controller() const;
    // Reads the whole list again; ends when it has been read.
    QCoro::Task<> refresh();
    // The buttons' actions, each ending when all it started is over.
    QCoro::Task<> deleteFactor(AppraisalFactor factor);
    QCoro::Task<> addFactor();
    QCoro::Task<> importCsv();

    PageScaffold* scaffold() const { return m_scaffold; }
    Button* templateButton() const { return m_template; }
    Button* uploadButton() const { return m_upload; }
    Button* addButton() const { return m_add; }
    QLabel* errorLine() const { return m_error; }
    Card* importCard() const { return m_importCard; }
    // The import card's lines, top to bottom (none without a result).
    QStringList importLines() const;
    // The list's texts: its heading and each group's heading, in order (or its single message).
    QStringList listTexts() const;
    IconButton* deleteButton(qint64 factorId) const { return m_deletes.value(factorId); }

private:
    void showFactors(const AsyncValue<QList<AppraisalFactor>>& factors);
    void showState(const AppraisalFactorsState& state);
    void rebuildList(const QList<AppraisalFactor>& factors, const AppraisalFactorsState& state);

    ProviderContainer& m_container;
    PageScaffold* m_scaffold = nullptr;
    Button* m_template = nullptr;
    Button* m_upload = nullptr;
    Button* m_add = nullptr;
    QLabel* m_error = nullptr;
    Card* m_importCard = nullptr;
    QVBoxLayout* m_importLayout = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QHash<qint64, IconButton*> m_deletes;
    std::optional<QList<AppraisalFactor>> m_shownFactors;
    std::optional<std::optional<qint64>> m_shownDeleting;
    Subscription m_factorsSub;
    Subscription m_stateSub;
};

}  // namespace zorvi
