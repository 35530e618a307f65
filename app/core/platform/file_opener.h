#pragma once

#include <QString>

namespace zorvi {

// Opens a local file with the system's default application for its type.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // True when the file exists and was handed to an application.
    virtual bool openFile(const QString& path) = 0;
};

}  // namespace zorvi
