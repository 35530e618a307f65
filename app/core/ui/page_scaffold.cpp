/*
 * Builds the frame of a page: an app bar on top, a thin strip below it for refresh progress, and
 * under that the body the caller supplies. The refresh button, F5 and outside callers share one
 * entry point, which starts a coroutine around the caller's action. One flag, set before the
 * action first runs and cleared when it ends, refuses a second refresh and decides between button
 * and spinner. The bar's leading place holds either the back button or the menu button, settled
 * again whenever the drawer or the back button changes.
 */
#include "core/ui/page_scaffold.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The app bar's title on one line. In a narrow window it gives way to the actions: it then ends in "…" and says
// the whole of it in its tooltip.
class AppBarTitle : public QLabel {
public:
    AppBarTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        // Ignored lets the layout squeeze the label below the width of its text, so a long title
        // does not force the window wider. Its stretch in the bar then gives it whatever room the
        // buttons leave.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(u"…"_s) * 2, QLabel::minimumSizeHint().height()};
    }

    // Needed after each change of text or width, since the tooltip depends on both. When the
    // elided text equals the full text, the title fits and the tooltip is emptied.
    void refresh() {
        // Tooltips guess at rich text; a title is shown as it is, never as markup.
        setToolTip(shown() != text() ? u"<p style='white-space:pre-wrap'>"_s + text().toHtmlEscaped() + u"</p>"_s
                                     : QString());
        update();
    }

protected:
    // Draws the text itself because a plain label would cut it off without an ellipsis. The
    // label's own text stays whole, so the page's title is never read back shortened.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(contentsRect(), (Qt::AlignLeft | Qt::AlignVCenter).toInt(), shown());
    }

    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    QString shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }
};

}  // namespace

PageScaffold::PageScaffold(const QString& title, QWidget* parent) : QWidget(parent) {
    const ColorScheme& c = Theme::colors();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, c.background);
    setPalette(p);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* bar = new QWidget(this);
    m_barWidget = bar;
    bar->setFixedHeight(64);
    m_bar = new QHBoxLayout(bar);
    m_bar->setContentsMargins(8, 8, 8, 8);
    m_bar->setSpacing(4);
    m_menuButton = new IconButton(u"menu"_s, tr("Open navigation menu"), bar);
    m_menuButton->setIconColor(c.onSurface);
    m_menuButton->hide();
    m_backButton = new IconButton(u"arrow_back"_s, tr("Back"), bar);
    m_backButton->setIconColor(c.onSurface);
    m_backButton->hide();
    m_bar->addWidget(m_menuButton);
    m_bar->addWidget(m_backButton);
    m_bar->addSpacing(8);
    m_title = new AppBarTitle(title, bar);
    m_title->setObjectName(u"appBarTitle"_s);
    Theme::setTextStyle(m_title, TextStyle::TitleLarge, c.onSurface);
    m_bar->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_bar->addLayout(m_actions);
    m_refreshButton = new IconButton(u"refresh"_s, tr("Refresh"), bar);
    m_refreshButton->hide();
    m_bar->addWidget(m_refreshButton);
    m_refreshSpinner = new CircularProgress(22, 2.5, bar);
    m_refreshSpinner->setFixedSize(40, 40);
    m_refreshSpinner->hide();
    m_bar->addWidget(m_refreshSpinner);
    m_column->addWidget(bar);
    m_progress = new LinearProgress(this);
    m_progress->setFixedHeight(4);
    m_progress->setVisible(false);
    m_column->addWidget(m_progress);
    auto* spacer = new QWidget(this);
    // As high as the progress bar: with one of the two shown at a time, the body starts at 64 + 4
    // = 68 pixels whether or not a refresh runs.
    spacer->setFixedHeight(4);
    m_column->addWidget(spacer);
    // Keep the body from moving when the bar appears: the spacer stands in for it.
    connect(this, &PageScaffold::refreshStarted, spacer, &QWidget::hide);
    connect(this, &PageScaffold::refreshFinished, spacer, &QWidget::show);

    connect(m_refreshButton, &QToolButton::clicked, this, &PageScaffold::refresh);
    connect(m_menuButton, &QToolButton::clicked, this, &PageScaffold::openDrawer);
    connect(m_backButton, &QToolButton::clicked, this, &PageScaffold::backRequested);

    m_f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    m_f5->setContext(Qt::WindowShortcut);
    m_f5->setEnabled(false);
    connect(m_f5, &QShortcut::activated, this, [this] {
        // A modal opened within the window leaves a window-wide shortcut active, so F5 has to be
        // held back here while one is open.
        if (!ModalOverlay::hasOpen(window()))
            refresh();
    });
}

NavigationDrawer* PageScaffold::drawer() const {
    return m_drawer;
}

void PageScaffold::setTitle(const QString& title) {
    m_title->setText(title);
    // The cast holds because the constructor creates the title as this type. Setting a label's
    // text does not update the tooltip by itself.
    static_cast<AppBarTitle*>(m_title)->refresh();
}

QString PageScaffold::title() const {
    return m_title->text();
}

void PageScaffold::setAppBarColors(const QColor& background, const QColor& foreground) {
    m_barWidget->setAutoFillBackground(true);
    QPalette bar = m_barWidget->palette();
    bar.setColor(QPalette::Window, background);
    m_barWidget->setPalette(bar);
    Theme::setTextStyle(m_title, TextStyle::TitleLarge, foreground);
    for (IconButton* button : {m_menuButton, m_backButton, m_refreshButton}) {
        button->setIconColor(foreground);
    }
    m_refreshSpinner->setColor(foreground);
}

// The page owns its body and destroys the old one at once, so the current body must not be passed
// again, nor this be called from code still running inside it. Null leaves the page without a
// body.
void PageScaffold::setBody(QWidget* body) {
    delete m_body;
    m_body = body;
    if (body)
        m_column->addWidget(body, 1);
}

IconButton* PageScaffold::addAction(const QString& iconName, const QString& toolTip) {
    // The page is only the first parent: adding the button to the layout moves it into the bar,
    // which then owns it.
    auto* button = new IconButton(iconName, toolTip, this);
    m_actions->addWidget(button);
    return button;
}

void PageScaffold::addActionWidget(QWidget* widget) {
    m_actions->addWidget(widget, 0, Qt::AlignVCenter);
}

// An empty action takes refreshing away: no button and no F5. Set during a refresh, a new action
// leaves the button hidden until that refresh ends.
void PageScaffold::setRefreshAction(RefreshAction action, const QString& toolTip) {
    m_refreshAction = std::move(action);
    m_refreshButton->setToolTip(toolTip);
    m_refreshButton->setAccessibleName(toolTip);
    m_refreshButton->setVisible(bool(m_refreshAction) && !m_refreshing);
    m_f5->setEnabled(bool(m_refreshAction));
}

void PageScaffold::refresh() {
    if (m_refreshing || !m_refreshAction)
        return;
    // The task is dropped on purpose: it starts at once and runs on without being awaited. The
    // busy flag is therefore set before this call returns.
    runRefresh();
}

QCoro::Task<> PageScaffold::runRefresh() {
    // The page may be deleted while the action is suspended; this guard lives in the coroutine's
    // frame and tells afterwards whether members may still be touched.
    QPointer<PageScaffold> self(this);
    setRefreshing(true);
    // Copy: the action may replace itself while it runs.
    RefreshAction action = m_refreshAction;
    try {
        co_await action();
    } catch (...) {
        // The screen shows its own failures; a refresh only has to end.
    }
    if (!self)
        co_return;
    setRefreshing(false);
}

void PageScaffold::setRefreshing(bool refreshing) {
    // Set before the signals go out, so a slot on the finished signal can already start another
    // refresh, while one on the started signal is refused.
    m_refreshing = refreshing;
    m_refreshButton->setVisible(!refreshing && bool(m_refreshAction));
    m_refreshSpinner->setVisible(refreshing);
    m_progress->setVisible(refreshing);
    if (refreshing)
        Q_EMIT refreshStarted();
    else
        Q_EMIT refreshFinished();
}

void PageScaffold::setDrawer(NavigationDrawer* drawer) {
    m_drawer = drawer;
    updateLeading();
}

void PageScaffold::openDrawer() {
    if (m_drawer)
        m_drawer->open();
}

void PageScaffold::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Left open, the drawer would hold the focus over the page that came, and give it back to a menu button that is
    // gone.
    if (!event->spontaneous() && m_drawer && m_drawer->isOpen())
        m_drawer->done(QDialog::Rejected);
}

void PageScaffold::setBackButtonVisible(bool visible) {
    m_backButton->setVisible(visible);
    updateLeading();
}

void PageScaffold::updateLeading() {
    // Asks whether the back button would show once the page does. Plain visibility is false while
    // the page itself is hidden, so a page set up before it is shown would get both buttons.
    m_menuButton->setVisible(m_drawer && !m_backButton->isVisibleTo(this));
}

}  // namespace zorvi
