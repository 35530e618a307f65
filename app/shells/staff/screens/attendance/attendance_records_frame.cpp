/*
 * Turns provider state into the pages of a records tab: an outer pager for the whole tab and,
 * inside it, one pager for the class filter and one for the list. update() checks the term and
 * session, then the classes where the user is bound to them, and stops at the first that is not
 * ready. Otherwise it passes a records key to showKey, which subscribes to that key's records.
 * Results go through showList to the subclass's showRecords and then to the list pager. Nothing is
 * loaded into the tab until the subclass has called setUp.
 */
#include "shells/staff/screens/attendance/attendance_records_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/theme.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AttendanceRecordsFrame::AttendanceRecordsFrame(ProviderContainer& container, QString emptyText, QWidget* parent)
    : QWidget(parent), m_container(container), m_emptyText(std::move(emptyText)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new AsyncPager;
    outer->addWidget(m_pages);

    m_errorPanes = new QStackedWidget;
    // The titles start empty, as showPageError sets them with each failure. The two panes differ
    // in what their refresh reloads.
    m_referenceError = new PullRefreshError(QString(), [this] { return reloadStaffReference(m_container); });
    m_referenceError->setObjectName(u"referenceError"_s);
    m_classesError = new PullRefreshError(QString(), [this] { return reloadClasses(); });
    m_classesError->setObjectName(u"classesError"_s);
    m_errorPanes->addWidget(m_referenceError);
    m_errorPanes->addWidget(m_classesError);
    // showPageError puts the text on the pane it shows.
    m_pages->setFailurePage(m_errorPanes, [](const QString&, bool) {});

    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(staffPagePadding());
    m_column->setSpacing(12);
    m_filterSlot = new AsyncPager;
    // Maximum keeps the filter row from growing beyond its size hint, leaving the spare height to
    // the list.
    m_filterSlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_filterSlot->setLoadingPage(new LinearProgress);
    m_filterRetry = new InlineRetry(QString());
    connect(m_filterRetry, &InlineRetry::retryRequested, this, [this] { reloadClasses(); });
    m_filterSlot->setFailurePage(m_filterRetry,
                                 [retry = m_filterRetry](const QString& message, bool) { retry->setMessage(message); });
    m_filter = new DropDown(u"Filter by class"_s);
    m_filter->setObjectName(u"classFilter"_s);
    m_filter->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_filter, &DropDown::activated, this, [this](int index, const QString& text) {
        // Row 0 is "All classes" only for users who may pick any class. For the others it is their
        // first class and must be passed on by name.
        const bool all = index == 0 && m_container.read(canPickAllClassesProvider);
        chooseClass(all ? std::nullopt : std::optional<QString>(text));
    });
    m_filterSlot->setContent(m_filter);
    m_column->addWidget(m_filterSlot);

    m_listSlot = new AsyncPager;
    m_listError = new PullRefreshError(QString(), [this] { return refreshList(); });
    m_listError->setObjectName(u"listError"_s);
    m_listSlot->setFailurePage(m_listError,
                               [error = m_listError](const QString& message, bool) { error->setTitle(message); });
    m_empty = Theme::label(m_emptyText, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    m_empty->setAlignment(Qt::AlignCenter);
    m_listSlot->setEmptyPage(m_empty);
    m_pages->setContent(content);

    // Pull-to-refresh: F5 anywhere in the tab.
    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Refreshes whatever is on view: the list, or the error pane with its own reload. While the
    // page is loading the key does nothing.
    connect(f5, &QShortcut::activated, this, [this] {
        if (page() == Page::Content) {
            refreshList();
        } else if (PullRefreshError* pane = pageError()) {
            pane->refresh();
        }
    });
}

void AttendanceRecordsFrame::setUp(QWidget* extra, QWidget* list) {
    if (extra) {
        m_column->addWidget(extra);
    }
    m_list = list;
    m_listSlot->setContent(list);
    m_column->addWidget(m_listSlot, 1);

    const auto refresh = [this](const auto&) { update(); };
    // Subscribed here and not in the base constructor, because update() can lead to showRecords,
    // which is pure virtual until the subclass's constructor runs. The list must already be in its
    // slot by then.
    m_termSessionSub = m_container.listen(currentTermSessionProvider, refresh);
    m_pickAllSub = m_container.listen(canPickAllClassesProvider, refresh);
    m_classesSub = m_container.listen(myPickableClassesProvider, refresh);
    update();
}

AttendanceRecordsFrame::Page AttendanceRecordsFrame::page() const {
    switch (m_pages->page()) {
        case AsyncPager::Page::Failure:
            return Page::Error;
        case AsyncPager::Page::Content:
            return Page::Content;
        // Covers the pager's loading page, and also its empty page, which this outer pager is
        // never asked to show here.
        default:
            return Page::Loading;
    }
}

PullRefreshError* AttendanceRecordsFrame::pageError() const {
    // The cast holds because m_errorPanes is given only PullRefreshError widgets.
    return page() == Page::Error ? static_cast<PullRefreshError*>(m_errorPanes->currentWidget()) : nullptr;
}

bool AttendanceRecordsFrame::showsEmptyList() const {
    return m_listSlot->page() == AsyncPager::Page::Empty;
}

bool AttendanceRecordsFrame::showsListSpinner() const {
    return m_listSlot->page() == AsyncPager::Page::Loading;
}

// The pane is titled and brought to the front before the pager turns to it. The failure callback
// given to m_pages ignores the message, so the title must be set here.
void AttendanceRecordsFrame::showPageError(PullRefreshError* pane, const QString& message) {
    pane->setTitle(message);
    m_errorPanes->setCurrentWidget(pane);
    m_pages->showFailure(message);
}

// With the right to pick any class the choice is returned unchecked, none meaning all classes.
// Otherwise it must be among the user's classes: with 4A and 4B, a choice of 4B stays, while 5C
// gives 4A. The choice itself is not cleared, so it applies again if that class comes back.
std::optional<QString> AttendanceRecordsFrame::classInForce() const {
    if (m_container.read(canPickAllClassesProvider)) {
        return m_chosen;
    }
    const AsyncValue<QStringList> classes = m_container.read(myPickableClassesProvider);
    if (!classes.hasValue() || classes.value().isEmpty()) {
        return std::nullopt;
    }
    if (m_chosen && classes.value().contains(*m_chosen)) {
        return m_chosen;
    }
    return classes.value().first();
}

void AttendanceRecordsFrame::chooseClass(std::optional<QString> className) {
    m_chosen = std::move(className);
    update();
}

void AttendanceRecordsFrame::update() {
    const AsyncValue<TermSession> termSession = m_container.read(currentTermSessionProvider);
    if (!termSession.hasValue()) {
        // Cleared so termSession() does not report an old term. m_key stays, and with it the
        // records subscription.
        m_termSession.reset();
        if (termSession.hasError()) {
            showPageError(m_referenceError, termSession.error());
        } else {
            m_pages->showLoading();
        }
        return;
    }
    m_termSession = termSession.value();
    // A loaded value can still have an empty session, which is shown as an error because no
    // records key can be made from it.
    if (m_termSession->session.isEmpty()) {
        showPageError(m_referenceError, QString(kNoSession));
        return;
    }
    const bool pickAll = m_container.read(canPickAllClassesProvider);
    const AsyncValue<QStringList> classes = m_container.read(myPickableClassesProvider);
    // Only users bound to their own classes need the list before going on. For the others a
    // missing list affects just the filter slot below, and the records are still shown.
    if (!pickAll) {
        if (!classes.hasValue()) {
            if (classes.hasError()) {
                showPageError(m_classesError, classes.error());
            } else {
                m_pages->showLoading();
            }
            return;
        }
        if (classes.value().isEmpty()) {
            showPageError(m_classesError, QString(kNoClasses));
            return;
        }
    }
    m_pages->showContent();

    const std::optional<QString> inForce = classInForce();
    if (classes.hasValue()) {
        QStringList items = classes.value();
        if (pickAll) {
            // Put first so that it is row 0, which the filter's activated handler relies on.
            items.prepend(QString(kAllClasses));
        }
        // update() runs on every change of its providers, so the items are replaced only when they
        // differ.
        if (m_filter->items() != items) {
            m_filter->setItems(items);
        }
        // None can occur only with the right to pick any class, as the other users have a
        // non-empty list by now.
        m_filter->setCurrentText(inForce.value_or(QString(kAllClasses)));
        m_filterSlot->showContent();
    } else if (classes.hasError()) {
        m_filterSlot->showFailure(classes.error());
    } else {
        m_filterSlot->showLoading();
    }
    showKey(AttendanceRecordsKey{inForce, m_termSession->session, m_termSession->term});
}

void AttendanceRecordsFrame::showKey(const AttendanceRecordsKey& key) {
    // Many updates leave the key unchanged; returning here keeps the present subscription and does
    // not fill the list again.
    if (m_key == key) {
        return;
    }
    m_key = key;
    m_recordsSub = m_container.listen(attendanceRecordsProvider(key),
                                      [this](const AsyncValue<QList<AttendanceRecord>>& next) { showList(next); });
    // Shows the new key's state at once, so the previous class's records do not stay on view until
    // the next notification.
    showList(m_container.read(attendanceRecordsProvider(key)));
}

void AttendanceRecordsFrame::showList(const AsyncValue<QList<AttendanceRecord>>& records) {
    // The subclass fills its list before the pager turns to it. An empty list is passed on too, so
    // rows from earlier records can be cleared.
    if (records.hasValue()) {
        showRecords(records.value());
    }
    m_listSlot->show(records, records.hasValue() && records.value().isEmpty());
}

QCoro::Task<> AttendanceRecordsFrame::refreshList() {
    // Invalidates the whole family, so other classes and terms are also read afresh when next
    // shown. Without a key there is nothing to wait for.
    m_container.invalidate(attendanceRecordsProvider);
    if (!m_key) {
        co_return;
    }
    try {
        auto loading = m_container.readFuture(attendanceRecordsProvider(*m_key));
        co_await loading;
    } catch (const std::exception&) {
        // the list shows the failure
    }
}

// Serves both the full-page classes error and the retry in the filter slot. The classes are
// invalidated first, then the reference data is reloaded and awaited.
QCoro::Task<> AttendanceRecordsFrame::reloadClasses() {
    invalidatePickableClasses(m_container);
    auto reloading = reloadStaffReference(m_container);
    co_await reloading;
}

}  // namespace zorvi
