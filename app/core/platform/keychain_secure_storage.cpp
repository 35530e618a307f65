/*
 * Reads, writes and removes credential store entries by awaiting QtKeychain jobs. Each operation
 * builds a job with the same settings, starts it, suspends until it finishes and then inspects its
 * error. An absent entry is a normal outcome for read and remove; other errors are thrown as
 * SecureStorageError. Starting a job needs a running event loop.
 */
#include "core/platform/keychain_secure_storage.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QCoroSignal>
#include <memory>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Jobs are finished by a signal; they are released with deleteLater, never inside that signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<JobT, DeleteLater> job(new JobT(service));
    // The unique_ptr owns the job, so the library must not delete it as well.
    job->setAutoDelete(false);
    // Without the fallback, a missing credential store ends in an error instead of plain-text
    // storage.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// The job must outlive the wait; callers hold its unique_ptr in their own coroutine frame, and
// read the error and data after resuming.
QCoro::Task<> run(QKeychain::Job* job) {
    // Started from the event loop, so that the finished signal cannot come before we wait for it.
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job& job) {
    // The job's own message comes first; the fixed phrases serve only when it is blank.
    QString reason = job.errorString().trimmed();
    if (reason.isEmpty()) {
        switch (job.error()) {
            case QKeychain::AccessDeniedByUser:
            case QKeychain::AccessDenied:
                reason = u"access was denied"_s;
                break;
            case QKeychain::NoBackendAvailable:
            case QKeychain::NotImplemented:
                reason = u"no credential store is available"_s;
                break;
            default:
                reason = u"the credential store reported an error"_s;
                break;
        }
    }
    throw SecureStorageError(QString(u"Secure storage is not available: "_s + reason).toStdString());
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QString KeychainSecureStorage::defaultService() {
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // For example "Org" and "App" give "Org/App", and without an organisation just "App". Entries
    // are looked up under this name, so changing either part hides those saved before.
    return organisation.isEmpty() ? application : organisation + u'/' + application;
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // Tested before the general check, because EntryNotFound is itself an error code and would
    // otherwise throw.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
}

QCoro::Task<> KeychainSecureStorage::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // Removing an entry that is already gone succeeds, so remove can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail(*job);
    }
}

}  // namespace zorvi
