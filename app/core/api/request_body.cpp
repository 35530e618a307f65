#include "core/api/request_body.h"

#include <QHttpMultiPart>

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

QHttpMultiPart* MultipartForm::toHttpMultiPart() const {
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const Part& part : m_parts) {
        QHttpPart http;
        QByteArray disposition = "form-data; name=" + quotedParameter(part.name);
        if (part.isFile()) {
            disposition += "; filename=" + quotedParameter(part.fileName);
            http.setRawHeader("Content-Type", part.contentType);
        }
        http.setRawHeader("Content-Disposition", disposition);
        http.setBody(part.content);
        multi->append(http);
    }
    return multi;
}

}  // namespace zorvi
