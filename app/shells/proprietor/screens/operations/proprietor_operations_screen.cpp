/*
 * Keeps one segment's body alive beneath a segmented control and swaps it on each change. A click
 * reaches select() through currentChanged, and other code may call select() directly; either way
 * the control, m_tab and m_body end in agreement. refresh() is passed on to whichever body is
 * current. Resizes of the control and font changes of the screen both lead to updateIcons(), which
 * decides whether the segments have room for icons.
 */
#include "shells/proprietor/screens/operations/proprietor_operations_screen.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QVBoxLayout>

#include "core/ui/segmented_button.h"
#include "core/ui/theme.h"
#include "shells/proprietor/screens/operations/proprietor_document_tabs.h"
#include "shells/proprietor/screens/operations/proprietor_inventory_tab.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

struct OpsSegment {
    QString label;
    QString icon;
};

// The order must match OpsTab, because the segment index is cast straight to that enum, and
// updateIcons() reads the icons by the same index.
const OpsSegment kOpsSegments[] = {
    {u"Inventory"_s, u"inventory_2"_s},
    {u"Statements"_s, u"receipt_long"_s},
    {u"Documents"_s, u"folder"_s},
};

}  // namespace

ProprietorOperationsScreen::ProprietorOperationsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ProprietorOperationsScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_segments = new SegmentedButton;
    m_segments->setObjectName(u"opsSegments"_s);
    for (const OpsSegment& segment : kOpsSegments) {
        m_segments->addSegment(segment.label);
    }
    m_segments->installEventFilter(this);
    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 4);
    barLayout->addWidget(m_segments);
    column->addWidget(bar);
    connect(m_segments, &SegmentedButton::currentChanged, this, [this](int index) { select(OpsTab(index)); });
    select(OpsTab::Inventory);
}

ProprietorOperationsScreen::~ProprietorOperationsScreen() = default;

void ProprietorOperationsScreen::select(OpsTab tab) {
    // The m_body test lets the constructor's first call through, since m_tab already holds
    // Inventory then.
    if (m_body && tab == m_tab) {
        return;
    }
    m_tab = tab;
    {
        // Without the blocker, a currentChanged on the first call would re-enter select() while
        // m_body is still null and build a body twice.
        const QSignalBlocker quiet(m_segments);
        m_segments->setCurrentIndex(int(tab));
    }
    if (m_body) {
        // The focus stays on the control rather than falling back to the app bar.
        if (m_body->isAncestorOf(QApplication::focusWidget())) {
            m_segments->setFocus();
        }
        // Its subscriptions end with it, so its loaders are released.
        m_body->hide();
        // Deletion waits for the event loop, while m_body is pointed at the new body at once.
        m_body->deleteLater();
    }
    switch (tab) {
        case OpsTab::Inventory:
            m_body = new ProprietorInventoryTab(m_container);
            break;
        case OpsTab::Statements:
            m_body = new ProprietorStatementsTab(m_container);
            break;
        case OpsTab::Documents:
            m_body = new ProprietorDocumentsTab(m_container);
            break;
    }
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

QCoro::Task<> ProprietorOperationsScreen::refresh() {
    if (auto* body = dynamic_cast<Refreshable*>(m_body)) {
        return body->refresh();
    }
    return []() -> QCoro::Task<> { co_return; }();
}

// A 16 px font against a 14 px body text gives 1.14, within kIconTextScale; 17 px gives 1.21, and
// the icons go.
double ProprietorOperationsScreen::textScale() const {
    return double(QFontInfo(font()).pixelSize()) / double(QFontInfo(Theme::body()).pixelSize());
}

void ProprietorOperationsScreen::updateIcons() {
    const bool icons = m_segments->width() >= kIconWidth && textScale() <= kIconTextScale;
    for (int i = 0; i < m_segments->count(); ++i) {
        const QString icon = icons ? kOpsSegments[i].icon : QString();
        if (m_segments->segmentIcon(i) != icon) {
            m_segments->setSegmentIcon(i, icon);
        }
    }
}

// Only observes: the resize still goes on to the control.
bool ProprietorOperationsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_segments && event->type() == QEvent::Resize) {
        updateIcons();
    }
    return QWidget::eventFilter(watched, event);
}

void ProprietorOperationsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateIcons();
    }
}

}  // namespace zorvi
