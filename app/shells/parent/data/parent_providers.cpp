/*
 * Defines the providers that the parent screens read, and the single rule by which their requests
 * load and fail. A loader watches parentRepositoryProvider, which in turn watches the session
 * token, so a change of token leads to a new repository and fresh loads. The repository's answer
 * then passes through parentLoad, which yields either the data or an exception whose text can be
 * shown. The children come from the session itself and need no request; the selected child is
 * worked out from that list and the chosen id.
 */
#include "shells/parent/data/parent_providers.h"

#include <stdexcept>

#include "core/auth/auth_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Defined before the functions that use it, and shared by genericFailure and parentErrorText so
// that both give the same sentence.
const QString kFailureText = u"Something went wrong. Please try again."_s;

// Takes the result by value, so the data can be moved out and not copied. The error is checked
// first because data() is only meant for a successful result.
template <typename T>
T unwrap(ApiResult<T> result) {
    if (const ApiError* error = result.errorIf()) {
        throw ParentApiException(error->message());
    }
    return std::move(result).data();
}

// What a loader's error says when the call threw something other than ParentApiException.
using DescribeFailure = QString (*)(const std::exception&);

// Ignores the exception on purpose: its text is technical and would otherwise reach the error
// pane.
QString genericFailure(const std::exception&) {
    return kFailureText;
}

// The loader rule: the call's data, or ParentApiException with its error's message; anything else the call
// throws (a reply a reader could not take) is described by describe, the generic sentence unless a loader says
// otherwise. The repository is kept alive until the call is over.
template <typename T>
QCoro::Task<T> parentLoad([[maybe_unused]] std::shared_ptr<ParentRepository> repository, QCoro::Task<ApiResult<T>> call,
                          DescribeFailure describe) {
    // An optional, so T needs no default constructor. It is always filled at the co_return, since
    // both handlers throw.
    std::optional<T> data;
    try {
        data = unwrap(co_await call);
    } catch (const ParentApiException&) {
        // This handler has to stand first: ParentApiException is itself a std::exception, and the
        // next handler would replace the server's message with the described text.
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(describe(error).toStdString());
    }
    co_return std::move(*data);
}

// A loader's body: call(repository) on the repository of the current token (watched), by the loader rule.
template <typename Call>
auto loadFromParentRepository(Ref& ref, Call call, DescribeFailure describe = &genericFailure) {
    std::shared_ptr<ParentRepository> repository = ref.watch(parentRepositoryProvider);
    // The call must run before the repository is moved on the next line. Written inside that
    // argument list, it could be evaluated after the move and find a null pointer. The call object
    // itself dies when this function returns, so it should only return the repository's task and
    // not be a coroutine that uses its captures later.
    auto running = call(*repository);
    return parentLoad(std::move(repository), std::move(running), describe);
}

// Takes the task by value, so the coroutine owns it while waiting. A failed load comes through
// unchanged, but an exception from fromSettings would not pass through the loader rule.
QCoro::Task<TermSession> termSessionOf(QCoro::Task<Json> settings) {
    co_return TermSession::fromSettings(co_await settings);
}

}  // namespace

// Hashes whether session and term are set besides their texts, so that none and an empty text feed
// different values into the hash. A field may be hashed only if equality compares it too, or equal
// keys could land in different buckets.
size_t qHash(const ChildResultsKey& key, size_t seed) {
    return qHashMulti(seed, key.session.has_value(), key.session.value_or(QString()), key.studentId,
                      key.term.has_value(), key.term.value_or(QString()));
}

size_t qHash(const ChildAttendanceKey& key, size_t seed) {
    return qHashMulti(seed, key.session, key.studentId, key.term);
}

QString parentErrorText(const QString& error) {
    return error.isEmpty() ? kFailureText : error;
}

// Unlike parentErrorText, this leaves an empty message empty.
QString qrFailureText(const std::exception& error) {
    if (const auto* parentError = dynamic_cast<const ParentApiException*>(&error)) {
        return parentError->message();
    }
    QString text = QString::fromUtf8(error.what());
    static const QString kPrefix = u"Exception: "_s;
    // Only the first occurrence is cut, wherever it stands: "Exception: No code yet" becomes "No
    // code yet".
    if (const qsizetype at = text.indexOf(kPrefix); at >= 0) {
        text.remove(at, kPrefix.size());
    }
    return text;
}

QList<Child> childrenOf(const AsyncValue<AuthSession>& session) {
    QList<Child> children;
    // While the session has no value, the list is empty and so no child is selected.
    if (!session.hasValue()) {
        return children;
    }
    for (const Json& map : session.value().children) {
        if (!map.is_object()) {
            continue;
        }
        Child child = Child::fromJson(map);
        // An id of 0 means that none could be read, and such a child could not be asked for in any
        // request. The others keep the session's order.
        if (child.id != 0) {
            children.append(std::move(child));
        }
    }
    return children;
}

std::optional<Child> selectedChildOf(const QList<Child>& children, std::optional<qint64> selectedId) {
    if (children.isEmpty()) {
        return std::nullopt;
    }
    if (selectedId) {
        for (const Child& child : children) {
            if (child.id == *selectedId) {
                return child;
            }
        }
    }
    // Reached with no selection or with an id that is no longer in the list: for children 4 and 7
    // and a selected 9, child 4 is returned.
    return children.first();
}

const Provider<std::shared_ptr<ParentRepository>> parentRepositoryProvider([](Ref& ref) {
    // The token is watched only for the dependency and its value is not used. Without this line a
    // repository, and the data loaded through it, would outlast a change of account.
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<ParentRepository>(ref.watch(apiClientProvider));
});

const Provider<QList<Child>> childrenProvider([](Ref& ref) { return childrenOf(ref.watch(authSessionProvider)); });

const Provider<std::optional<Child>> selectedChildProvider([](Ref& ref) {
    return selectedChildOf(ref.watch(childrenProvider), ref.watch(selectedChildIdProvider));
});

const FutureProvider<TermSession> parentTermSessionProvider([](Ref& ref) {
    // Two steps: the settings are loaded by the loader rule, then termSessionOf reads the term and
    // session from them.
    return termSessionOf(loadFromParentRepository(ref, [](ParentRepository& r) { return r.schoolSettings(); }));
});

const FutureProviderFamily<parent::FeeBalance, qint64> childFeeBalanceProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(ref, [id](ParentRepository& r) { return r.childFeeBalance(id); });
});

const FutureProviderFamily<QList<FeePayment>, qint64> childFeeHistoryProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(ref, [id](ParentRepository& r) { return r.childFeeHistory(id); });
});

const FutureProviderFamily<QList<ChildSubjectResult>, ChildResultsKey> childResultsProvider([](Ref& ref,
                                                                                               ChildResultsKey key) {
    return loadFromParentRepository(ref, [key](ParentRepository& r) {
        // A missing term is passed as an empty text, while a missing session is passed on as none.
        return r.childResults(key.studentId, key.term.value_or(QString()), key.session);
    });
});

const FutureProviderFamily<QList<ResultPdf>, qint64> childResultPdfsProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(ref, [id](ParentRepository& r) { return r.childResultPdfs(id); });
});

const FutureProviderFamily<QList<ChildAttendanceRecord>, ChildAttendanceKey> childAttendanceProvider(
    [](Ref& ref, ChildAttendanceKey key) {
        return loadFromParentRepository(
            ref, [key](ParentRepository& r) { return r.childAttendance(key.studentId, key.term, key.session); });
    });

const FutureProviderFamily<ChildAttendanceAnalytics, qint64> childAttendanceAnalyticsProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(ref, [id](ParentRepository& r) { return r.childAttendanceAnalytics(id); });
});

const FutureProviderFamily<QList<ChildCommunicationEntry>, qint64> childCommunicationsProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(ref, [id](ParentRepository& r) { return r.childCommunications(id); });
});

// The one loader with its own description: a failure other than an API error keeps its own text,
// by way of qrFailureText, where the others show the generic sentence.
const FutureProviderFamily<ChildQrCode, qint64> childQrProvider([](Ref& ref, qint64 id) {
    return loadFromParentRepository(
        ref, [id](ParentRepository& r) { return r.childQrCode(id); }, &qrFailureText);
});

const FutureProvider<QList<Announcement>> allAnnouncementsProvider([](Ref& ref) {
    return loadFromParentRepository(ref, [](ParentRepository& r) { return r.allAnnouncements(); });
});

// Makes its own request and is not cut from allAnnouncementsProvider, so the two can load, fail
// and refresh separately.
const FutureProvider<QList<Announcement>> latestAnnouncementsProvider([](Ref& ref) {
    return loadFromParentRepository(ref, [](ParentRepository& r) { return r.latestAnnouncements(); });
});

// Loads the teachers of all classes at once; findForClass picks the one for a child's class.
const FutureProvider<QList<ClassTeacher>> allClassTeachersProvider([](Ref& ref) {
    return loadFromParentRepository(ref, [](ParentRepository& r) { return r.allClassTeachers(); });
});

const FutureProvider<QList<ParentDocument>> parentDocumentsProvider([](Ref& ref) {
    return loadFromParentRepository(ref, [](ParentRepository& r) { return r.publicDocuments(); });
});

}  // namespace zorvi
