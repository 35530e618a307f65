/*
 * Builds the default service name from the application's Qt identity, which must be set before the
 * first call.
 */
#include "core/platform/secure_storage.h"

#include <QCoreApplication>

namespace zorvi {

QString SecureStorage::defaultService() {
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    return organisation.isEmpty() ? application : organisation + u'/' + application;
}

}  // namespace zorvi
