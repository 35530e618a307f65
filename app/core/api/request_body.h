#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

#include "core/api/api_error.h"

class QHttpMultiPart;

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

    // A new Qt multipart object for one request (the caller owns it).
    QHttpMultiPart* toHttpMultiPart() const;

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
