#pragma once

#include <QString>

namespace zorvi {

// One document of the school's document library; StaffRepository::listDocuments builds it.
struct LibraryDocument {
    QString name;      // the file name: shown, and used to download the file
    QString audience;  // "public" (parents and students) or "staff"

    bool operator==(const LibraryDocument&) const = default;
};

}  // namespace zorvi
