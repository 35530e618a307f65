/*
 * Keeps secrets in the desktop's Secret Service, reached over the D-Bus session bus with
 * asynchronous calls that coroutines await. The public methods hand readNow, writeNow or removeNow
 * to inTurn, which queues them through State::tail, so that one storage object runs one operation
 * at a time. Operations find items by their attributes, have locked ones unlocked through the
 * store's prompt, and pass secrets in a transfer session that is kept for later calls. The state
 * is held by shared pointer, so a running operation keeps it alive after the storage object is
 * gone. Error replies and refused prompts reach the caller as SecureStorageError.
 */
#include "core/platform/secret_service_storage.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPromise>

namespace zorvi::secret_service {

// A secret as it travels over the bus: (oayays).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Both operators must stream the fields in the order of the signature: o the session path, ay the
// parameters, ay the value, s the content type. QtDBus derives the registered signature from this
// operator, so another order would no longer match what the store expects.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Attributes = QMap<QString, QString>;
using SecretsByItem = QMap<QDBusObjectPath, Secret>;

}  // namespace zorvi::secret_service

// The macro specialises a Qt template, so it has to stand outside the zorvi namespaces and ahead
// of the first QVariant::fromValue or qdbus_cast that uses these types.
Q_DECLARE_METATYPE(zorvi::secret_service::Secret)
Q_DECLARE_METATYPE(zorvi::secret_service::SecretsByItem)

namespace zorvi {

using namespace Qt::StringLiterals;
using secret_service::Attributes;
using secret_service::Secret;
using secret_service::SecretsByItem;

// Shared between the storage object and its running operations. It has no lock, so calls on one
// storage object belong on one thread.
struct SecretServiceStorage::State {
    QString service;
    std::chrono::milliseconds promptTimeout{};
    QString session;     // the open transfer session's object path; empty until one is opened
    QFuture<void> tail;  // finishes when the operation queued last has
};

namespace {

const QString kBusName = u"org.freedesktop.secrets"_s;
const QString kServicePath = u"/org/freedesktop/secrets"_s;
const QString kServiceInterface = u"org.freedesktop.Secret.Service"_s;
const QString kItemInterface = u"org.freedesktop.Secret.Item"_s;
const QString kPromptInterface = u"org.freedesktop.Secret.Prompt"_s;
// The path the store sends where there is no object: no prompt is needed, or, in the reply to
// ReadAlias, no collection has that alias.
const QString kNoPrompt = u"/"_s;
// The attributes and schema name earlier versions stored their entries under.
const QString kSchema = u"org.qt.keychain"_s;

// The static's initialiser runs once per process, however often this is called. It has to run
// before the first message that carries one of these types, as QtDBus cannot marshal an
// unregistered type; inTurn sees to that.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<SecretsByItem>();
        return true;
    }();
    Q_UNUSED(registered);
}

[[noreturn]] void fail(const QString& reason) {
    throw SecureStorageError(QString(u"Secure storage is not available: "_s + reason).toStdString());
}

[[noreturn]] void failWith(const QDBusMessage& error) {
    const QString name = error.errorName();
    if (name == u"org.freedesktop.DBus.Error.ServiceUnknown"_s || name == u"org.freedesktop.DBus.Error.NoServer"_s ||
        name == u"org.freedesktop.DBus.Error.Disconnected"_s) {
        fail(u"no credential store is available"_s);
    }
    if (name == u"org.freedesktop.Secret.Error.IsLocked"_s || name.endsWith(u".AccessDenied"_s)) {
        fail(u"access was denied"_s);
    }
    const QString message = error.errorMessage().trimmed();
    fail(message.isEmpty() ? u"the credential store reported an error (%1)"_s.arg(name) : message);
}

QDBusMessage methodCall(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kBusName, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// The returned object is a handle to the process's shared session connection, so a copy opens no
// second one.
QDBusConnection bus() {
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        fail(u"no credential store is available (no D-Bus session)"_s);
    }
    return connection;
}

// The reply, or error reply, to a call already sent.
QCoro::Task<QDBusMessage> settled(QDBusPendingCall pending) {
    // Lives in the coroutine's frame, so it survives the suspension until the reply has been taken
    // from it.
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

// The reply to a call already sent; throws SecureStorageError for an error reply.
QCoro::Task<QDBusMessage> replyOf(QDBusPendingCall pending) {
    QDBusMessage reply = co_await settled(std::move(pending));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        failWith(reply);
    }
    co_return reply;
}

QCoro::Task<QDBusMessage> call(QDBusMessage message) {
    QDBusPendingCall pending = bus().asyncCall(message);
    co_return co_await replyOf(std::move(pending));
}

// The index is checked first, because a reply with fewer arguments would otherwise be read past
// its end. qdbus_cast then unpacks values that arrive as a raw QDBusArgument, such as the map of
// secrets, and passes on simple ones such as an object path.
template <typename T>
T argumentAt(const QDBusMessage& reply, int index) {
    const QVariantList arguments = reply.arguments();
    if (index >= arguments.size()) {
        fail(u"the credential store sent an unexpected reply"_s);
    }
    return qdbus_cast<T>(arguments.at(index));
}

QString pathAt(const QDBusMessage& reply, int index) {
    return argumentAt<QDBusObjectPath>(reply, index).path();
}

QList<QDBusObjectPath> pathsAt(const QDBusMessage& reply, int index) {
    return argumentAt<QList<QDBusObjectPath>>(reply, index);
}

// Receives a prompt's Completed signal, which QtDBus delivers only to a slot.
class PromptWaiter : public QObject {
    Q_OBJECT
public:
    // Starts as dismissed, so that only a Completed signal can turn the prompt into a granted one.
    bool dismissed = true;
    QDBusVariant result;

public Q_SLOTS:
    // Both fields are set before done() is emitted, since the waiting coroutine reads them once it
    // resumes.
    void completed(bool wasDismissed, const QDBusVariant& value) {
        dismissed = wasDismissed;
        result = value;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

// Shows the store's own prompt (to unlock, to create a keyring) when a reply asks for one, and waits for the
// person's answer; a dismissed prompt is access denied. A prompt unanswered within the time limit is
// dismissed too: a store that cannot show its prompt (no display) never answers. Returns the prompt's result.
QCoro::Task<QDBusVariant> prompt(std::chrono::milliseconds timeout, QString path) {
    // Lets callers pass on whatever path a reply holds without testing it; the empty variant only
    // says that nothing was asked.
    if (path == kNoPrompt) {
        co_return QDBusVariant();
    }
    QDBusConnection connection = bus();
    auto waiter = std::make_unique<PromptWaiter>();
    const char* slot = SLOT(completed(bool, QDBusVariant));
    // Subscribed before Prompt is called, because a signal sent while there is no subscription is
    // not delivered later.
    if (!connection.connect(kBusName, path, kPromptInterface, u"Completed"_s, waiter.get(), slot)) {
        fail(u"the credential store's prompt could not be followed"_s);
    }
    QDBusMessage show = methodCall(path, kPromptInterface, u"Prompt"_s, {QString()});
    co_await call(std::move(show));
    // done() has no arguments, so an answer arrives as an empty tuple, and nullopt means that the
    // time ran out. A prompt the person dismissed counts as answered here and is told apart below
    // by the waiter's flag.
    const std::optional<std::tuple<>> answered = co_await qCoro(waiter.get(), &PromptWaiter::done, timeout);
    connection.disconnect(kBusName, path, kPromptInterface, u"Completed"_s, waiter.get(), slot);
    if (!answered) {
        // Sent without awaiting the reply: the operation fails in the same way whatever the store
        // makes of it.
        connection.asyncCall(methodCall(path, kPromptInterface, u"Dismiss"_s));
        fail(u"access was denied (the credential store's prompt was not answered)"_s);
    }
    if (waiter->dismissed) {
        fail(u"access was denied"_s);
    }
    co_return waiter->result;
}

// Unlocks the objects (items or collections) that are locked, through the store's prompt when it asks.
QCoro::Task<> unlock(std::chrono::milliseconds timeout, QList<QDBusObjectPath> locked) {
    if (locked.isEmpty()) {
        co_return;
    }
    QDBusMessage message = methodCall(kServicePath, kServiceInterface, u"Unlock"_s, {QVariant::fromValue(locked)});
    const QDBusMessage reply = co_await call(std::move(message));
    // Argument 0 lists what was unlocked at once; argument 1 is the prompt for the rest, or "/"
    // when none is needed. A refused prompt throws, so callers go on only when the store was not
    // denied.
    const QString promptPath = pathAt(reply, 1);
    co_await prompt(timeout, promptPath);
}

// The transfer session, opened once. The "plain" algorithm: the secret crosses the user's own session bus,
// which only processes that could ask the store for it anyway can read.
QCoro::Task<QString> session(std::shared_ptr<SecretServiceStorage::State> state) {
    // The check and the assignment lie on either side of a suspension. They do not overlap with
    // another caller's because inTurn lets only one operation use the state at a time.
    if (state->session.isEmpty()) {
        QDBusMessage message = methodCall(kServicePath, kServiceInterface, u"OpenSession"_s,
                                          {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
        const QDBusMessage reply = co_await call(std::move(message));
        // Argument 0 is the output of the chosen algorithm; the session's path comes second.
        state->session = pathAt(reply, 1);
    }
    co_return state->session;
}

// Sends the call that `makeCall` builds for the transfer session; when the store no longer knows the session
// (it was restarted), opens another and sends the call once more.
template <typename MakeCall>
QCoro::Task<QDBusMessage> callInSession(std::shared_ptr<SecretServiceStorage::State> state, MakeCall makeCall) {
    // At most two rounds. If the store was restarted, attempt 0 gets NoSession or UnknownObject
    // and the cached path is cleared; attempt 1 then opens a new session and builds the message
    // again, as the old one names the dead session. An error in attempt 1, or any other error in
    // attempt 0, is thrown.
    for (int attempt = 0;; ++attempt) {
        const QString path = co_await session(state);
        QDBusPendingCall pending = bus().asyncCall(makeCall(QDBusObjectPath(path)));
        // Uses settled() and not replyOf(), because the error name has to be looked at before the
        // error becomes an exception.
        const QDBusMessage reply = co_await settled(std::move(pending));
        if (reply.type() == QDBusMessage::ReplyMessage) {
            co_return reply;
        }
        const QString error = reply.errorName();
        if (attempt > 0 || (error != u"org.freedesktop.Secret.Error.NoSession"_s &&
                            error != u"org.freedesktop.DBus.Error.UnknownObject"_s)) {
            failWith(reply);
        }
        state->session.clear();
    }
}

// The attributes that identify an entry. A search returns items that hold at least these, so the
// further ones that writeNow adds do not hide an item from it.
Attributes attributesOf(const QString& service, const QString& key) {
    return {{u"user"_s, key}, {u"server"_s, service}};
}

// The items stored for each key (searched all at once), the locked ones unlocked.
QCoro::Task<QList<QList<QDBusObjectPath>>> itemsOf(std::shared_ptr<SecretServiceStorage::State> state,
                                                   QStringList keys) {
    const QDBusConnection connection = bus();
    QList<QDBusPendingCall> searches;
    // All searches are sent before the first reply is awaited, so many keys cost about one wait
    // and not one wait each.
    for (const QString& key : keys) {
        searches.append(connection.asyncCall(methodCall(kServicePath, kServiceInterface, u"SearchItems"_s,
                                                        {QVariant::fromValue(attributesOf(state->service, key))})));
    }
    QList<QList<QDBusObjectPath>> items;
    QList<QDBusObjectPath> locked;
    // Replies are taken in the order of the keys, and a key without items still adds an empty
    // list. So items.at(i) belongs to keys.at(i), which readNow and removeNow rely on.
    for (const QDBusPendingCall& search : searches) {
        const QDBusMessage reply = co_await replyOf(search);
        QList<QDBusObjectPath> found = pathsAt(reply, 0);
        const QList<QDBusObjectPath> lockedFound = pathsAt(reply, 1);
        // Locked items go after the unlocked ones, so readNow prefers an item that was already
        // open.
        found.append(lockedFound);
        locked.append(lockedFound);
        items.append(found);
    }
    // One call for the locked items of all keys, so the person faces one prompt at most.
    co_await unlock(state->promptTimeout, std::move(locked));
    co_return items;
}

QCoro::Task<QHash<QString, QString>> readNow(std::shared_ptr<SecretServiceStorage::State> state, QStringList keys) {
    const QList<QList<QDBusObjectPath>> items = co_await itemsOf(state, keys);
    QList<QDBusObjectPath> all;
    for (const QList<QDBusObjectPath>& forKey : items) {
        all.append(forKey);
    }
    QHash<QString, QString> found;
    // With nothing stored, no transfer session is opened.
    if (all.isEmpty()) {
        co_return found;
    }
    // Capturing by reference holds here because the list lives in this coroutine's frame, which
    // stays until the awaited call has ended.
    const QDBusMessage reply = co_await callInSession(state, [&all](const QDBusObjectPath& session) {
        return methodCall(kServicePath, kServiceInterface, u"GetSecrets"_s,
                          {QVariant::fromValue(all), QVariant::fromValue(session)});
    });
    const SecretsByItem secrets = argumentAt<SecretsByItem>(reply, 0);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The first item that came back with a secret wins. If a key has items A and B and the
        // reply holds only B, the key gets B's text; if it holds neither, the key is left out of
        // the result.
        for (const QDBusObjectPath& item : items.at(i)) {
            const auto secret = secrets.constFind(item);
            if (secret != secrets.cend()) {
                found.insert(keys.at(i), QString::fromUtf8(secret->value));
                break;
            }
        }
    }
    co_return found;
}

// The default collection, unlocked; created (through the store's prompt) when the store has none yet.
QCoro::Task<QDBusObjectPath> defaultCollection(std::chrono::milliseconds timeout) {
    QDBusMessage readAlias = methodCall(kServicePath, kServiceInterface, u"ReadAlias"_s, {u"default"_s});
    const QDBusMessage alias = co_await call(std::move(readAlias));
    QDBusObjectPath collection = argumentAt<QDBusObjectPath>(alias, 0);
    if (collection.path() == kNoPrompt) {
        const QVariantMap properties{{u"org.freedesktop.Secret.Collection.Label"_s, u"Default keyring"_s}};
        QDBusMessage create =
            methodCall(kServicePath, kServiceInterface, u"CreateCollection"_s, {properties, u"default"_s});
        const QDBusMessage created = co_await call(std::move(create));
        collection = argumentAt<QDBusObjectPath>(created, 0);
        const QString promptPath = pathAt(created, 1);
        // Tested here although prompt() accepts "/": it would return an empty variant, and casting
        // that would overwrite the collection path the store has just sent.
        if (promptPath != kNoPrompt) {
            const QDBusVariant result = co_await prompt(timeout, promptPath);
            // When creation needs a prompt, the reply itself has no collection yet; its path is
            // the prompt's result.
            collection = qdbus_cast<QDBusObjectPath>(result.variant());
        }
        if (collection.path().isEmpty() || collection.path() == kNoPrompt) {
            fail(u"the credential store has no collection to keep entries in"_s);
        }
    }
    // Passed on without asking whether it is locked: for an open collection the store has nothing
    // to prompt for.
    QList<QDBusObjectPath> toUnlock{collection};
    co_await unlock(timeout, std::move(toUnlock));
    co_return collection;
}

QCoro::Task<> writeNow(std::shared_ptr<SecretServiceStorage::State> state, QString key, QString value) {
    const QDBusObjectPath collection = co_await defaultCollection(state->promptTimeout);
    Attributes attributes = attributesOf(state->service, key);
    // The store compares attributes when it replaces an item, so changing this value or the schema
    // would leave entries already stored standing beside the new ones.
    attributes.insert(u"type"_s, u"plaintext"_s);
    attributes.insert(u"xdg:schema"_s, kSchema);
    const QVariantMap properties{{u"org.freedesktop.Secret.Item.Label"_s, state->service},
                                 {u"org.freedesktop.Secret.Item.Attributes"_s, QVariant::fromValue(attributes)}};
    const QByteArray bytes = value.toUtf8();
    // replace = true: an item with the same attributes is overwritten, never duplicated.
    const QDBusMessage reply =
        co_await callInSession(state, [&collection, &properties, &bytes](const QDBusObjectPath& session) {
            const Secret secret{session, {}, bytes, u"text/plain"_s};
            return methodCall(collection.path(), u"org.freedesktop.Secret.Collection"_s, u"CreateItem"_s,
                              {properties, QVariant::fromValue(secret), true});
        });
    // The item may be created only once this prompt is accepted, so the write is not complete
    // before it has been followed.
    const QString promptPath = pathAt(reply, 1);
    co_await prompt(state->promptTimeout, promptPath);
}

QCoro::Task<> removeNow(std::shared_ptr<SecretServiceStorage::State> state, QString key) {
    QStringList keys{key};
    const QList<QList<QDBusObjectPath>> items = co_await itemsOf(state, std::move(keys));
    // first() is valid because one key always gives one list. When that list is empty nothing is
    // deleted and the removal succeeds; when several items match, each is deleted.
    for (const QDBusObjectPath& item : items.first()) {
        QDBusMessage remove = methodCall(item.path(), kItemInterface, u"Delete"_s);
        const QDBusMessage reply = co_await call(std::move(remove));
        // Delete returns nothing but the prompt path, hence index 0 and not 1.
        const QString promptPath = pathAt(reply, 0);
        co_await prompt(state->promptTimeout, promptPath);
    }
}

// Operations run one after the other in the order they were asked for, so that the last of several
// writes to one key is the one that stays. Each waits for the one before it, whatever became of it.
class Turn {
public:
    // The old tail is copied before it is replaced, which links the operations in a chain. With A
    // running and B waiting, the tail is B's future: C takes that one to wait for and leaves its
    // own for D.
    explicit Turn(SecretServiceStorage::State& state) : m_previous(state.tail) {
        m_mine.start();
        state.tail = m_mine.future();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    // Runs however the operation ends, an exception included, so a failure cannot block those
    // behind it. The future carries no exception either, so a failed write does not fail the next
    // operation.
    ~Turn() { m_mine.finish(); }

    QFuture<void> previous() const { return m_previous; }

private:
    QFuture<void> m_previous;
    QPromise<void> m_mine;
};

// A QCoro task runs from the call to its first suspension, so the place in the queue is taken when
// the public method is called, not when its task is awaited. Two writes started one after the
// other without awaiting still run in that order.
template <typename Result, typename Operation>
QCoro::Task<Result> inTurn(std::shared_ptr<SecretServiceStorage::State> state, Operation operation) {
    registerTypes();
    // Stays in the frame until the operation has ended; its destructor is what lets the next one
    // start.
    Turn turn(*state);
    QFuture<void> previous = turn.previous();
    // The first operation finds a default-constructed future in the tail, which is not valid and
    // must not be awaited.
    if (previous.isValid() && !previous.isFinished()) {
        co_await previous;
    }
    // Called only now, since calling it earlier would start the work before its turn.
    QCoro::Task<Result> work = operation();
    co_return co_await std::move(work);
}

}  // namespace

SecretServiceStorage::SecretServiceStorage(QString service, std::chrono::milliseconds promptTimeout)
    : m_service(std::move(service)), m_state(std::make_shared<State>()) {
    m_state->service = m_service;
    m_state->promptTimeout = promptTimeout;
}

QCoro::Task<std::optional<QString>> SecretServiceStorage::read(QString key) {
    QCoro::Task<QHash<QString, QString>> reading = readMany(QStringList{key});
    const QHash<QString, QString> found = co_await std::move(reading);
    const auto text = found.constFind(key);
    // A key without a readable item gives nullopt, while a stored empty string is still a value.
    co_return text == found.cend() ? std::nullopt : std::optional<QString>(*text);
}

QCoro::Task<QHash<QString, QString>> SecretServiceStorage::readMany(QStringList keys) {
    // Answers without queueing or touching the bus, so an empty request succeeds even where there
    // is no credential store. The lambda captures nothing, so its coroutine does not depend on the
    // temporary lambda object.
    if (keys.isEmpty()) {
        return []() -> QCoro::Task<QHash<QString, QString>> { co_return {}; }();
    }
    return inTurn<QHash<QString, QString>>(m_state,
                                           [state = m_state, keys = std::move(keys)] { return readNow(state, keys); });
}

// The key, value and state are captured by value and `this` is not, because the operation may
// still be waiting for its turn after this call has returned.
QCoro::Task<> SecretServiceStorage::write(QString key, QString value) {
    return inTurn<void>(m_state, [state = m_state, key = std::move(key), value = std::move(value)] {
        return writeNow(state, key, value);
    });
}

QCoro::Task<> SecretServiceStorage::remove(QString key) {
    return inTurn<void>(m_state, [state = m_state, key = std::move(key)] { return removeNow(state, key); });
}

}  // namespace zorvi

#include "secret_service_storage.moc"
