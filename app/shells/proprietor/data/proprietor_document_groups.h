#pragma once

#include <QList>
#include <QString>

#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi::proprietor {

// One audience's documents under its heading.
struct DocumentGroup {
    QString audience;
    QString heading;  // "School documents", "Staff only", "Reports", else the audience itself
    QList<ProprietorDocument> documents;

    bool operator==(const DocumentGroup&) const = default;
};

// The documents by audience: "public", then "staff", then "reports", then any other audience in the order it
// is first met; each group keeps the list's order.
QList<DocumentGroup> documentGroups(const QList<ProprietorDocument>& documents);

}  // namespace zorvi::proprietor
