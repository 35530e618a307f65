#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/providers/async_value.h"

class QVBoxLayout;

namespace zorvi {

class Banner;

namespace proprietor {

// A block of the academics screen, following its own loader: a centred spinner, the inline error with "Retry",
// or the content, one at a time and as tall as the one shown (a stacked widget is as tall as its tallest page).
class AcademicsBlock : public QWidget {
    Q_OBJECT
public:
    enum class Page { Loading, Failure, Content };

    // The spinner has `room` pixels above and below it.
    AcademicsBlock(std::function<void()> retry, int room, QWidget* parent = nullptr);

    Page page() const { return m_page; }
    QWidget* content() const { return m_content; }
    Banner* failure() const { return m_failure; }

    void showLoading();
    void showFailure(const QString& message);
    // Replaces the content; the old one is deleted later.
    void setContent(QWidget* content);
    void showContent();

private:
    void showPage(Page page);

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_loading = nullptr;
    Banner* m_failure = nullptr;
    QPointer<QWidget> m_content;
    Page m_page = Page::Loading;
};

enum class BlockPage { Loading, Failure, Content, Unchanged };

// The spinner before the first result, while a new token's report loads and while a failure is tried again;
// the failure; else the content, unchanged while a refresh of what the block shows is running.
template <typename T>
BlockPage academicsBlockPage(const AsyncValue<T>& value, const AcademicsBlock* block) {
    if (value.isReloading() || (!value.hasValue() && (!value.hasError() || value.isLoading()))) {
        return BlockPage::Loading;
    }
    if (value.hasError()) {
        return BlockPage::Failure;
    }
    if (value.isLoading() && block->page() == AcademicsBlock::Page::Content) {
        return BlockPage::Unchanged;
    }
    return BlockPage::Content;
}

// Turns the block to its page; build(value) makes new content when the content is to be shown again.
template <typename T, typename Build>
void showAcademicsBlock(AcademicsBlock* block, const AsyncValue<T>& value, Build build) {
    switch (academicsBlockPage(value, block)) {
        case BlockPage::Loading:
            block->showLoading();
            break;
        case BlockPage::Failure:
            block->showFailure(value.error());
            break;
        case BlockPage::Content:
            block->setContent(build(value.value()));
            block->showContent();
            break;
        case BlockPage::Unchanged:
            break;
    }
}

}  // namespace proprietor
}  // namespace zorvi
