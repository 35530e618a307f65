#include "core/platform/keychain/keychain_secure_storage.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <memory>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// One request to the credential store and what came of it.
struct Operation {
    enum class Kind { Read, Write, Remove };
    Kind kind = Kind::Read;
    QString key;
    QString value;  // written text, or the text read
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
};

// The credential store's client runs on a thread of its own: its work (a D-Bus session, the key agreement of the
// encrypted transfer) never holds up the UI thread, and a start-up read runs while the first page is built. One
// thread for the process, kept until the application ends: the library queues every job on the thread that
// used it first.
class KeychainThread {
public:
    static QObject* context() {
        static KeychainThread* instance = [] {
            auto* created = new KeychainThread;
            qAddPostRoutine([] {
                delete instance;
                instance = nullptr;
            });
            return created;
        }();
        return instance ? instance->m_context : nullptr;
    }

private:
    KeychainThread() : m_context(new QObject) {
        m_thread.setObjectName(u"keychain"_s);
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~KeychainThread() {
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QObject* m_context;
};

QKeychain::Job* makeJob(const QString& service, const Operation& operation) {
    QKeychain::Job* job = nullptr;
    switch (operation.kind) {
        case Operation::Kind::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Operation::Kind::Write: {
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(operation.value);
            job = write;
            break;
        }
        case Operation::Kind::Remove:
            job = new QKeychain::DeletePasswordJob(service);
            break;
    }
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(operation.key);
    return job;
}

// On the keychain thread: queues every operation (the library runs them one after the other, without a trip
// back to the caller between them) and fulfils the promise once the last one has finished.
void runAll(QString service, QList<Operation> operations, std::shared_ptr<QPromise<QList<Operation>>> promise) {
    auto results = std::make_shared<QList<Operation>>(std::move(operations));
    auto remaining = std::make_shared<qsizetype>(results->size());
    for (qsizetype i = 0; i < results->size(); ++i) {
        QKeychain::Job* job = makeJob(service, results->at(i));
        // Released with deleteLater, never inside its own finished signal.
        QObject::connect(job, &QKeychain::Job::finished, job, [job, i, results, remaining, promise] {
            Operation& done = (*results)[i];
            done.error = job->error();
            done.errorString = job->errorString();
            if (done.kind == Operation::Kind::Read && done.error == QKeychain::NoError) {
                done.value = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
            }
            job->deleteLater();
            if (--*remaining == 0) {
                promise->addResult(*results);
                promise->finish();
            }
        });
        job->start();
    }
}

QFuture<QList<Operation>> post(const QString& service, QList<Operation> operations) {
    auto promise = std::make_shared<QPromise<QList<Operation>>>();
    QFuture<QList<Operation>> future = promise->future();
    promise->start();
    QObject* context = KeychainThread::context();
    if (operations.isEmpty() || !context) {
        for (Operation& op : operations) {
            op.error = QKeychain::NoBackendAvailable;  // only once the application has ended
        }
        promise->addResult(operations);
        promise->finish();
        return future;
    }
    QMetaObject::invokeMethod(context, [service, operations = std::move(operations), promise]() mutable {
        runAll(service, std::move(operations), promise);
    });
    return future;
}

Operation operation(Operation::Kind kind, QString key, QString value = {}) {
    Operation op;
    op.kind = kind;
    op.key = std::move(key);
    op.value = std::move(value);
    return op;
}

// Throws SecureStorageError for a failed operation; an absent entry is no failure.
void check(const Operation& done) {
    if (done.error == QKeychain::NoError || done.error == QKeychain::EntryNotFound) {
        return;
    }
    QString reason = done.errorString.trimmed();
    if (reason.isEmpty()) {
        switch (done.error) {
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

std::optional<QString> textOf(const Operation& done) {
    check(done);
    if (done.error == QKeychain::EntryNotFound) {
        return std::nullopt;
    }
    return done.value;
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    auto reply = post(m_service, {operation(Operation::Kind::Read, std::move(key))});
    const QList<Operation> done = co_await reply;
    co_return textOf(done.first());
}

QCoro::Task<QHash<QString, QString>> KeychainSecureStorage::readMany(QStringList keys) {
    QList<Operation> reads;
    for (QString& key : keys) {
        reads.append(operation(Operation::Kind::Read, std::move(key)));
    }
    auto reply = post(m_service, std::move(reads));
    const QList<Operation> done = co_await reply;
    QHash<QString, QString> found;
    for (const Operation& read : done) {
        if (std::optional<QString> text = textOf(read)) {
            found.insert(read.key, *text);
        }
    }
    co_return found;
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value) {
    auto reply = post(m_service, {operation(Operation::Kind::Write, std::move(key), std::move(value))});
    const QList<Operation> done = co_await reply;
    check(done.first());
}

QCoro::Task<> KeychainSecureStorage::remove(QString key) {
    auto reply = post(m_service, {operation(Operation::Kind::Remove, std::move(key))});
    const QList<Operation> done = co_await reply;
    check(done.first());
}

}  // namespace zorvi
