/*
 * Saves bytes through QSaveFile on a pool thread and hands the outcome to the waiting coroutine
 * through a promise and its future.
 */
#include "core/platform/file_writer.h"

#include <QCoroFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <memory>

namespace zorvi {

namespace {

std::optional<QString> saveFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // A short write counts as a failure too; cancelling leaves any older file at the path
    // untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Flushed to disk before it takes the name.
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> saveFileInBackground(QString path, QByteArray bytes) {
    // QPromise cannot be copied; sharing it keeps the lambda copyable and the promise alive until
    // the pool thread has finished it.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> written = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = std::move(path), bytes = std::move(bytes)] {
        promise->addResult(saveFile(path, bytes));
        promise->finish();
    });
    co_return co_await written;
}

}  // namespace zorvi
