#pragma once

// The parent workspace's cells: the repository of the signed-in token, the children and the selected one, the
// school's term, one kept loader per read operation (per child, or per child, term and session), and the
// navigation request a notification leaves. The payment controller's cell opens the browser, so it lives with
// the screens (shells/parent/fee_controller_provider.h). Every loader fails with ParentApiException
// carrying the failed result's message; any other failure of a loader reads "Something went wrong. Please try
// again." (an error value keeps only its text, so the loader decides what the error views will say).

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/api/term_session.h"
#include "core/auth/auth_session.h"
#include "core/providers/provider_container.h"
#include "shells/parent/data/parent_api_exception.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/data/parent_nav_request.h"
#include "shells/parent/data/parent_repository.h"
#include "shells/parent/data/selected_child_id_provider.h"

namespace zorvi {

// What a parent error view shows for a loader's error text: the text, or the generic sentence when it is empty.
QString parentErrorText(const QString& error);

// What the gate-code screen says for a failed load: a parent request's own message; any other error's
// description with its first "Exception: " taken out. childQrProvider's errors are this text.
QString qrFailureText(const std::exception& error);

// The key of childResultsProvider: an absent term or session is not sent.
struct ChildResultsKey {
    std::optional<QString> session;
    qint64 studentId = 0;
    std::optional<QString> term;

    bool operator==(const ChildResultsKey&) const = default;
};
size_t qHash(const ChildResultsKey& key, size_t seed = 0);

// The key of childAttendanceProvider: term and session are always sent, empty ones too.
struct ChildAttendanceKey {
    QString session;
    qint64 studentId = 0;
    QString term;

    bool operator==(const ChildAttendanceKey&) const = default;
};
size_t qHash(const ChildAttendanceKey& key, size_t seed = 0);

// The session's children in its order, without those whose id reads as 0; none while the session has no value.
QList<Child> childrenOf(const AsyncValue<AuthSession>& session);
// The child with the selected id, else the first child; none without children.
std::optional<Child> selectedChildOf(const QList<Child>& children, std::optional<qint64> selectedId);

// A new repository over the shared client for every token, so that a sign-in as someone else drops every
// parent loader's value and the payment controller.
extern const Provider<std::shared_ptr<ParentRepository>> parentRepositoryProvider;
extern const Provider<QList<Child>> childrenProvider;
// The child whose data the screens show; only selectedChildIdProvider is ever written.
extern const Provider<std::optional<Child>> selectedChildProvider;
// "current_term" ("First Term" when missing) and "current_session" ("" when missing) of the school settings.
extern const FutureProvider<TermSession> parentTermSessionProvider;

extern const FutureProviderFamily<parent::FeeBalance, qint64> childFeeBalanceProvider;
extern const FutureProviderFamily<QList<FeePayment>, qint64> childFeeHistoryProvider;
extern const FutureProviderFamily<QList<ChildSubjectResult>, ChildResultsKey> childResultsProvider;
extern const FutureProviderFamily<QList<ResultPdf>, qint64> childResultPdfsProvider;
extern const FutureProviderFamily<QList<ChildAttendanceRecord>, ChildAttendanceKey> childAttendanceProvider;
extern const FutureProviderFamily<ChildAttendanceAnalytics, qint64> childAttendanceAnalyticsProvider;
extern const FutureProviderFamily<QList<ChildCommunicationEntry>, qint64> childCommunicationsProvider;
extern const FutureProviderFamily<ChildQrCode, qint64> childQrProvider;
extern const FutureProvider<QList<Announcement>> allAnnouncementsProvider;
extern const FutureProvider<QList<Announcement>> latestAnnouncementsProvider;
extern const FutureProvider<QList<ClassTeacher>> allClassTeachersProvider;
extern const FutureProvider<QList<ParentDocument>> parentDocumentsProvider;

}  // namespace zorvi
