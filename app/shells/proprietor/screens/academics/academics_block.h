#pragma once

// The academics screen's blocks each follow their own loader on a pager sized to the page it shows: a centred
// spinner, the inline error with "Retry", or the content.

#include <functional>

#include "core/providers/async_value.h"
#include "core/ui/async_pager.h"

namespace zorvi::proprietor {

// A block whose spinner has `room` pixels above and below it and whose failure page is the inline error.
AsyncPager* academicsBlock(std::function<void()> retry, int room);

enum class BlockPage { Loading, Failure, Content, Unchanged };

// The spinner before the first result, while a new token's report loads and while a failure is tried again;
// the failure; else the content, unchanged while a refresh of what the block shows is running.
template <typename T>
BlockPage academicsBlockPage(const AsyncValue<T>& value, const AsyncPager* block) {
    if (value.isReloading() || (!value.hasValue() && (!value.hasError() || value.isLoading()))) {
        return BlockPage::Loading;
    }
    if (value.hasError()) {
        return BlockPage::Failure;
    }
    if (value.isLoading() && block->page() == AsyncPager::Page::Content) {
        return BlockPage::Unchanged;
    }
    return BlockPage::Content;
}

// Turns the block to its page; build(value) makes new content when the content is to be shown again.
template <typename T, typename Build>
void showAcademicsBlock(AsyncPager* block, const AsyncValue<T>& value, Build build) {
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

}  // namespace zorvi::proprietor
