#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace zorvi {

// Writes bytes to path on a pool thread; an older file is replaced only once every byte is on disk (flushed).
// Nothing on success, else the reason.
QCoro::Task<std::optional<QString>> saveFileInBackground(QString path, QByteArray bytes);

}  // namespace zorvi
