/*
 * Lists files as clickable rows in two tabs, one for generated statements and one for documents
 * under audience headings. Each constructor hands follow() a provider and a callback, and the
 * callback passes the arriving list to content(), which builds a new page from it. The tabs share
 * the row, the column margins and the empty page, and differ in grouping and in the opener they
 * call. Neither tab stores the list, so whatever a click needs is copied into that row's handler.
 */
#include "shells/proprietor/screens/operations/proprietor_document_tabs.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/divider.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_document_groups.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// An empty list: a large grey icon with the message under it, on a page that still scrolls.
QWidget* opsEmptyPage(const QString& icon, const QString& message) {
    auto* page = new QWidget;
    page->setObjectName(u"opsEmptyPage"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(12);
    column->addWidget(new IconLabel(icon, PaletteColors::kInkDisabled, 64), 0, Qt::AlignHCenter);
    QLabel* text = Theme::label(message, TextStyle::BodyLarge, PaletteColors::kInkMuted);
    text->setObjectName(u"opsEmptyMessage"_s);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(1);
    return scrollingPage(page);
}

// A file row: the red PDF icon, the name (and a second line when given) and a download icon.
ListTile* opsFileRow(const QString& name, const QString& detail) {
    auto* row = new ListTile(name, detail);
    row->setObjectName(u"opsFileRow"_s);
    row->setLeadingIcon(u"picture_as_pdf"_s, ProprietorColors::kBad);
    row->setTrailingWidget(new IconLabel(u"download"_s, PaletteColors::kInkMuted));
    return row;
}

// Installs the column on the page. The spacing is zero so that rows and dividers touch; the gaps
// come from the rows themselves.
QVBoxLayout* opsListColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 24);
    column->setSpacing(0);
    return column;
}

}  // namespace

ProprietorStatementsTab::ProprietorStatementsTab(ProviderContainer& container, QWidget* parent)
    : ProprietorReportScreen(container, u"ProprietorStatementsTab"_s, parent) {
    follow(proprietorStatementsProvider,
           [this](const QList<StatementItem>& statements) { return content(statements); });
}

QWidget* ProprietorStatementsTab::content(const QList<StatementItem>& statements) {
    if (statements.isEmpty()) {
        return opsEmptyPage(u"receipt_long"_s, u"No statements generated yet."_s);
    }
    auto* page = new QWidget;
    QVBoxLayout* column = opsListColumn(page);
    for (const StatementItem& statement : statements) {
        // The column is still empty at the first statement, so dividers fall only between rows:
        // three statements give three rows and two dividers.
        if (column->count() > 0) {
            column->addWidget(new Divider);
        }
        ListTile* row = opsFileRow(statement.name, statement.kind + u" · "_s + statement.sizeFormatted);
        // The opener shows its own progress and failures; the list stays as it is.
        connect(row, &ListTile::clicked, this, [this, name = statement.name, kind = statement.kind] {
            // The name and kind are copies held by the handler, because the loop's reference is
            // gone by the time of a click.
            openStatementDocument(this, &m_container, name, kind);
        });
        column->addWidget(row);
    }
    // Takes the spare height, so a short list stays at the top of the page.
    column->addStretch(1);
    return scrollingPage(page);
}

ProprietorDocumentsTab::ProprietorDocumentsTab(ProviderContainer& container, QWidget* parent)
    : ProprietorReportScreen(container, u"ProprietorDocumentsTab"_s, parent) {
    follow(proprietorDocumentsProvider,
           [this](const QList<ProprietorDocument>& documents) { return content(documents); });
}

QWidget* ProprietorDocumentsTab::content(const QList<ProprietorDocument>& documents) {
    if (documents.isEmpty()) {
        return opsEmptyPage(u"folder_open"_s, u"No documents available."_s);
    }
    auto* page = new QWidget;
    QVBoxLayout* column = opsListColumn(page);
    // Groups and their documents appear in the order documentGroups() returns them. The rows here
    // have no dividers, since the headings do the separating.
    for (const DocumentGroup& group : documentGroups(documents)) {
        QLabel* heading = sectionLabel(group.heading);
        heading->setContentsMargins(8, 16, 8, 4);
        column->addWidget(heading);
        for (const ProprietorDocument& document : group.documents) {
            ListTile* row = opsFileRow(document.name, QString());
            connect(row, &ListTile::clicked, this, [this, document] {
                // The comparison is exact and case-sensitive. Any other audience, an empty one
                // included, takes the second branch, where it is passed on together with the name.
                if (document.audience == u"public"_s) {
                    openPublicDocument(this, &m_container, document.name);
                } else {
                    openProprietorDocument(this, &m_container, document.audience, document.name);
                }
            });
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    return scrollingPage(page);
}

}  // namespace zorvi
