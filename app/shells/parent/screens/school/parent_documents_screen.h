#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "shells/parent/data/parent_models.h"
#include "shells/parent/screens/school/school_list_screen.h"

namespace zorvi {

// A document's icon and its colour.
struct DocumentIcon {
    QString name;  // a name of the icon font
    QColor color;

    bool operator==(const DocumentIcon&) const = default;
};

// By the extension, the text after the last "." in lower case: PDF red, Word blue, spreadsheets and CSV green,
// pictures purple, anything else (no extension, an empty one) a plain file in dark grey.
DocumentIcon iconFor(const QString& fileName);

// The "documents" destination: the school's documents for parents and students; a tap downloads one and opens
// it through the document opener (its private folder, cleaned names, progress dialog and messages).
class ParentDocumentsScreen : public SchoolListScreen {
    Q_OBJECT
public:
    explicit ParentDocumentsScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QWidget* content(const QList<ParentDocument>& documents);
};

}  // namespace zorvi
