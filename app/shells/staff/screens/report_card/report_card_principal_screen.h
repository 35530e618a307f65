/*
 * Declares a widget that keeps one optional draft, the error and success texts and the final PDF
 * with its file name beside pointers to the child widgets that present them. Its coroutine methods
 * load a draft by id, approve it, download the result and refresh, while closeDraft is a plain
 * call with no task to await. The private show methods and updateEnabled take no arguments, so
 * they work from the held state rather than from values handed to them.
 */
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/report_card/report_card_records.h"
#include "shells/staff/screens/staff_destinations.h"

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

// These types are used here through pointers only, so naming them is enough; code that calls into
// a widget returned by an accessor needs that widget's own header.
class AsyncPager;
class Banner;
class Chip;
class CommentCounter;
class EmptyState;
class ListTile;
class SignatureSection;
class StaffButton;
class TextArea;
class TextField;

// The head of the school's review: the report cards waiting for approval, one opened read-only with the
// approver's position, names and required comment, the approval (whose reply carries the final PDF) and the
// approver's signature on file. When the server refuses the list as access denied the tab explains who approves.
class ReportCardPrincipalScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    // The container is kept by reference, not copied, so it has to outlive the screen.
    explicit ReportCardPrincipalScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool showsNotPrincipal() const;
    // Returned by value, so a caller's copy stays as it was when the member later changes; an
    // empty optional means there is no draft.
    std::optional<ReportCardDraft> openDraft() const { return m_draft; }
    std::optional<QByteArray> finalPdf() const { return m_finalPdf; }
    std::optional<QString> finalFileName() const { return m_finalName; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> successMessage() const { return m_success; }

    // The list is a copy, but its pointers are the screen's own tiles, which the caller must not
    // delete.
    QList<ListTile*> pendingTiles() const { return m_tiles; }
    QWidget* listArea() const { return m_listArea; }
    EmptyState* emptyList() const { return m_empty; }
    Banner* listFailure() const { return m_listFailure; }
    Banner* errorBanner() const { return m_errorBanner; }
    Banner* successBanner() const { return m_successBanner; }
    StaffButton* downloadButton() const { return m_download; }
    StaffButton* notPrincipalRetry() const { return m_notPrincipalRetry; }
    QWidget* reviewCard() const { return m_review; }
    TextField* positionField() const { return m_position; }
    TextField* nameField() const { return m_name; }
    TextField* teacherNameField() const { return m_teacherName; }
    TextArea* commentField() const { return m_comment; }
    QLabel* commentHeading() const { return m_commentHeading; }
    QList<Chip*> positionChips() const { return m_chips; }
    StaffButton* approveButton() const { return m_approve; }
    SignatureSection* signatureSection() const { return m_signature; }

    QCoro::Task<> loadDraft(qint64 id);
    QCoro::Task<> approve();
    void closeDraft();
    QCoro::Task<> downloadFinal();
    QCoro::Task<> refresh() override;

private:
    void showPending();
    void showTop();
    void showReview();
    void showPosition();
    void updateEnabled();
    AssessmentProfile profileFor(const QString& className) const;

    ProviderContainer& m_container;
    std::optional<ReportCardDraft> m_draft;
    bool m_loadingDraft = false;
    bool m_approving = false;
    std::optional<QString> m_error;
    std::optional<QString> m_success;
    std::optional<QByteArray> m_finalPdf;
    std::optional<QString> m_finalName;

    // The null defaults mean that a pointer read before it is assigned is null rather than
    // indeterminate.
    QStackedWidget* m_pages = nullptr;
    StaffButton* m_notPrincipalRetry = nullptr;
    SignatureSection* m_signature = nullptr;
    Banner* m_successBanner = nullptr;
    StaffButton* m_download = nullptr;
    QWidget* m_listView = nullptr;
    Banner* m_errorBanner = nullptr;
    AsyncPager* m_listState = nullptr;
    Banner* m_listFailure = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_listArea = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<ListTile*> m_tiles;
    QWidget* m_review = nullptr;
    QWidget* m_reviewBody = nullptr;
    QVBoxLayout* m_reviewLayout = nullptr;
    QList<Chip*> m_chips;
    QButtonGroup* m_chipGroup = nullptr;
    TextField* m_position = nullptr;
    TextField* m_name = nullptr;
    TextField* m_teacherName = nullptr;
    QLabel* m_commentHeading = nullptr;
    CommentCounter* m_counter = nullptr;
    TextArea* m_comment = nullptr;
    Banner* m_reviewError = nullptr;
    StaffButton* m_approve = nullptr;
    // No forward declaration stands above for this one; the word class in the member itself
    // introduces the name into the zorvi namespace.
    class IconButton* m_back = nullptr;

    // Declared last and therefore destroyed first, before the state and lists above; the child
    // widgets go later still, in the QWidget base destructor.
    Subscription m_pendingSub;
    Subscription m_profileSub;
};

}  // namespace zorvi
