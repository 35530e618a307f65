/*
 * Shows one of three pages in a single column by toggling visibility, with showPage as the one
 * place that does it. The spinner and the error are built once and reused, while the content is
 * absent until setContent supplies it.
 */
#include "shells/proprietor/screens/academics/academics_block.h"

#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/circular_progress.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi::proprietor {

AcademicsBlock::AcademicsBlock(std::function<void()> retry, int room, QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_loading = new QWidget;
    auto* column = new QVBoxLayout(m_loading);
    column->setContentsMargins(0, room, 0, room);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_loading);
    m_failure = inlineError(QString(), std::move(retry));
    m_layout->addWidget(m_failure);
    // Comes last because showPage touches both the spinner and the error.
    showPage(Page::Loading);
}

void AcademicsBlock::showLoading() {
    showPage(Page::Loading);
}

void AcademicsBlock::showFailure(const QString& message) {
    m_failure->setText(message);
    showPage(Page::Failure);
}

// Expects a new widget, since passing the current one would delete it. The old one is hidden first
// because deletion waits for the event loop. Content set during loading stays hidden until
// showContent.
void AcademicsBlock::setContent(QWidget* content) {
    if (m_content) {
        m_content->hide();
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
    showPage(m_page);
}

void AcademicsBlock::showContent() {
    showPage(Page::Content);
}

void AcademicsBlock::showPage(Page page) {
    m_page = page;
    // Hidden pages take no room in the layout.
    m_loading->setVisible(page == Page::Loading);
    m_failure->setVisible(page == Page::Failure);
    if (m_content) {
        m_content->setVisible(page == Page::Content);
    }
}

}  // namespace zorvi::proprietor
