#include "core/auth/screens/auth_page_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/branding/brand_footnote.h"
#include "core/branding/brand_header.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

void clearFocusWithin(QWidget* page) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && page->isAncestorOf(focused)) {
        focused->clearFocus();
    }
}

AuthPageFrame::AuthPageFrame(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame itself is no Tab stop: it would hold the focus and show nothing.
    setFocusPolicy(Qt::NoFocus);

    // Placed in the scroll area when first shown (showEvent): placing it now would lay out the page once for the
    // header alone, before the page has added its form.
    auto* content = new QWidget(viewport());
    m_content = content;
    content->setObjectName(u"authPageContent"_s);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Theme::kPageBackground);
    content->setPalette(pal);

    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Fixed heights: a short window scrolls the page rather than squeezing the fields.
    m_header = new BrandHeader(content);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    page->addWidget(m_header);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 28, 24, 8);
    m_column = new QWidget(content);
    m_column->setObjectName(u"authFormColumn"_s);
    m_column->setMaximumWidth(kFormMaxWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_form = new QVBoxLayout(m_column);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(14);
    row->addStretch(1);
    row->addWidget(m_column, 100);
    row->addStretch(1);
    page->addLayout(row);

    page->addStretch(1);
    m_footnote = new BrandFootnote(content);
    m_footnote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->addWidget(m_footnote);
}

void AuthPageFrame::showEvent(QShowEvent* event) {
    if (widget() != m_content) {
        setWidget(m_content);
    }
    QScrollArea::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (m_initialFocus) {
            m_initialFocus->setFocus(Qt::OtherFocusReason);
        }
    }
}

void AuthPageFrame::reveal(QWidget* widget) {
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, this, [this, target] {
        if (!target || !target->isVisible()) {
            return;
        }
        // The page has not grown yet for what was just shown: settle its layout and size first.
        if (QLayout* layout = m_content->layout()) {
            layout->activate();
        }
        const int needed = m_content->heightForWidth(viewport()->width());
        const int height = std::max(viewport()->height(), needed > 0 ? needed : m_content->minimumSizeHint().height());
        if (m_content->height() != height) {
            m_content->resize(viewport()->width(), height);
            verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        }
        ensureWidgetVisible(target, 0, 24);
    });
}

}  // namespace zorvi
