#include "shells/proprietor/screens/academics/academics_block.h"

#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/circular_progress.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi::proprietor {

AsyncPager* academicsBlock(std::function<void()> retry, int room) {
    auto* block = new AsyncPager;
    block->setSizedToPage(true);
    auto* spinner = new QWidget;
    auto* column = new QVBoxLayout(spinner);
    column->setContentsMargins(0, room, 0, room);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter);
    block->setLoadingPage(spinner);
    Banner* failure = inlineError(QString(), std::move(retry));
    block->setFailurePage(failure, [failure](const QString& message, bool) { failure->setText(message); });
    return block;
}

}  // namespace zorvi::proprietor
