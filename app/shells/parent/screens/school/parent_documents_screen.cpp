/*
 * Lists the school's documents as rows with a divider between them, or a message when there are
 * none. follow() calls content() for a loaded list, and content() takes each row's icon from
 * iconFor(). A click passes the document's name to the document opener, and the list itself is not
 * changed.
 */
#include "shells/parent/screens/school/parent_documents_screen.h"

#include <QVBoxLayout>

#include "core/ui/divider.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/widgets/parent_ui.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;

DocumentIcon iconFor(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the name is looked at, not the file's content. "Form.PDF" gives "pdf", "a.tar.gz" gives
    // "gz" and so the plain icon, and a name without a dot gives an empty extension that matches
    // none of the cases.
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == u"pdf"_s) {
        return {u"picture_as_pdf"_s, PaletteColors::kAccentRed};
    }
    if (extension == u"doc"_s || extension == u"docx"_s) {
        return {u"description"_s, PaletteColors::kAccentLightBlue};
    }
    if (extension == u"xls"_s || extension == u"xlsx"_s || extension == u"csv"_s) {
        return {u"table_chart"_s, PaletteColors::kAccentGreen};
    }
    if (extension == u"png"_s || extension == u"jpg"_s || extension == u"jpeg"_s) {
        return {u"image"_s, PaletteColors::kAccentViolet};
    }
    return {u"insert_drive_file"_s, PaletteColors::kAccentCharcoal};
}

ParentDocumentsScreen::ParentDocumentsScreen(ProviderContainer& container, QWidget* parent)
    : SchoolListScreen(container, parent) {
    setObjectName(u"ParentDocumentsScreen"_s);
    // content() needs the screen for its click handlers, so it is called through a lambda that
    // holds this.
    follow(parentDocumentsProvider, [this](const QList<ParentDocument>& documents) { return content(documents); });
}

QWidget* ParentDocumentsScreen::content(const QList<ParentDocument>& documents) {
    if (documents.isEmpty()) {
        return scrollableMessage(u"folder_open"_s, u"No documents available yet."_s,
                                 u"School handbooks, forms, and notices will appear here when published."_s);
    }
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    for (const ParentDocument& document : documents) {
        // The column is empty only before the first row, so a divider goes before each later one:
        // three documents give three rows and two dividers.
        if (column->count() > 0) {
            column->addWidget(new Divider);
        }
        auto* row = new ListTile(document.name);
        row->setObjectName(u"documentRow"_s);
        const DocumentIcon icon = iconFor(document.name);
        row->setLeadingIcon(icon.name, icon.color);
        // The click handler below keeps its own copy of the name, because document refers into a
        // list that may be gone by the time of the click.
        row->setTrailingWidget(new IconLabel(u"download"_s));
        // The opener reports its own progress and failures; the list stays as it is.
        connect(row, &ListTile::clicked, this,
                [this, name = document.name] { openPublicDocument(this, &m_container, name); });
        column->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return pageScrollArea(page);
}

}  // namespace zorvi
