#include "core/api/request_body.h"

#include <QRandomGenerator>
#include <algorithm>

namespace zorvi {

namespace {

// A name or file name inside a quoted header parameter: quotes and line breaks are percent-encoded the
// way browsers do, so a picked file's name cannot end the parameter or add header lines.
QByteArray quotedParameter(const QString& value) {
    QByteArray out = value.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

}  // namespace

MultipartForm& MultipartForm::addField(QString name, QString value) {
    m_parts.append({std::move(name), value.toUtf8(), {}, {}});
    return *this;
}

MultipartForm& MultipartForm::addFile(QString name, QString fileName, QByteArray content, QByteArray contentType) {
    if (contentType.isEmpty()) {
        contentType = "application/octet-stream";
    }
    m_parts.append({std::move(name), std::move(content), std::move(fileName), std::move(contentType)});
    return *this;
}

MultipartForm::Encoded MultipartForm::encode() const {
    // Letters and digits only, so the boundary needs no quotes in the header.
    QByteArray boundary;
    bool clash = true;
    while (clash) {
        boundary = "zorvi-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        clash = std::any_of(m_parts.cbegin(), m_parts.cend(),
                            [&boundary](const Part& part) { return part.content.contains(boundary); });
    }
    qsizetype size = 0;
    for (const Part& part : m_parts) {
        size += part.content.size() + part.name.size() * 3 + part.fileName.size() * 3 + boundary.size() + 128;
    }
    QByteArray out;
    out.reserve(size + boundary.size() + 8);
    for (const Part& part : m_parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quotedParameter(part.name);
        if (part.isFile()) {
            out += "; filename=" + quotedParameter(part.fileName);
            out += "\r\nContent-Type: " + part.contentType;
        }
        out += "\r\n\r\n";
        out += part.content;
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(out)};
}

}  // namespace zorvi
