#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

#include "core/api/api_error.h"

namespace zorvi {

// A multipart/form-data body: text fields and files (already read into memory), in the order added.
class MultipartForm {
public:
    struct Part {
        QString name;
        QByteArray content;
        // Both empty for a text field.
        QString fileName;
        QByteArray contentType;

        bool isFile() const { return !fileName.isEmpty() || !contentType.isEmpty(); }
    };

    MultipartForm& addField(QString name, QString value);
    // An empty content type is sent as "application/octet-stream".
    MultipartForm& addFile(QString name, QString fileName, QByteArray content, QByteArray contentType = {});

    const QList<Part>& parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.isEmpty(); }

    // The form as sent: its bytes and the Content-Type that names their boundary. A new boundary each time,
    // one that none of the parts contains.
    struct Encoded {
        QByteArray contentType;
        QByteArray bytes;
    };
    Encoded encode() const;

private:
    QList<Part> m_parts;
};

// The body of a request: nothing, a JSON value (sent as "application/json") or a multipart form.
class RequestBody {
public:
    RequestBody() = default;
    RequestBody(Json json) : m_body(std::move(json)) {}
    RequestBody(MultipartForm form) : m_body(std::move(form)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_body); }
    const Json* json() const { return std::get_if<Json>(&m_body); }
    const MultipartForm* form() const { return std::get_if<MultipartForm>(&m_body); }

private:
    std::variant<std::monostate, Json, MultipartForm> m_body;
};

}  // namespace zorvi
