#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_records.h"

namespace zorvi {

class LoaderSlot;
class ModalOverlay;
class PageScaffold;
class RetryableNetworkImage;

// The essay paper of one exam ("/student/essay?examId=<id>"): its page images in order, each zoomable in
// place and enlarged over the whole window on a click. The stored session token is read once and sent with
// the images only to the API's own origin.
class EssayPaperScreen : public QWidget {
    Q_OBJECT
public:
    EssayPaperScreen(ProviderContainer& container, qint64 examId, QWidget* parent = nullptr);
    ~EssayPaperScreen() override;

    // A page's address: absolute ones as they are, others under the base address (one trailing "/" of the
    // base dropped).
    static QString absoluteUrl(const QString& base, const QString& pageUrl);

    qint64 examId() const { return m_examId; }
    PageScaffold* scaffold() const { return m_scaffold; }
    LoaderSlot* paperSlot() const { return m_slot; }
    // The "Page <n> of <count>" line of every page shown, in order.
    QStringList pageLabels() const;
    QList<RetryableNetworkImage*> pageImages() const;
    // Whether the stored token has been read (found or not).
    bool tokenRead() const { return m_tokenRead; }

    // Opens the enlarged view of a page (number from 1).
    ModalOverlay* openFullScreen(int pageNumber);
    void goBack();

private:
    void showPaper(const AsyncValue<EssayPaper>& value);
    QWidget* buildPages(const EssayPaper& paper);
    void rebuildPages();
    void reload();

    static QCoro::Task<> readToken(QPointer<EssayPaperScreen> self, ProviderContainer* container);
    static QCoro::Task<> refreshPaper(ProviderContainer* container, qint64 examId);

    ProviderContainer& m_container;
    qint64 m_examId;
    std::optional<QString> m_token;
    bool m_tokenRead = false;
    std::optional<EssayPaper> m_shown;
    QStringList m_urls;
    Subscription m_paperSubscription;

    PageScaffold* m_scaffold = nullptr;
    LoaderSlot* m_slot = nullptr;
};

}  // namespace zorvi
