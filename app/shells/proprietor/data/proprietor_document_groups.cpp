/*
 * Groups documents by audience, then puts the groups in a fixed order with their headings. Within
 * a group, documents keep the order of the input list.
 */
#include "shells/proprietor/data/proprietor_document_groups.h"

#include <algorithm>

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

namespace {

// Unlisted audiences share the last rank, 3, and audienceHeading() shows them under their own raw
// text.
int audienceRank(const QString& audience) {
    if (audience == u"public"_s) {
        return 0;
    }
    if (audience == u"staff"_s) {
        return 1;
    }
    return audience == u"reports"_s ? 2 : 3;
}

QString audienceHeading(const QString& audience) {
    if (audience == u"public"_s) {
        return u"School documents"_s;
    }
    if (audience == u"staff"_s) {
        return u"Staff only"_s;
    }
    return audience == u"reports"_s ? u"Reports"_s : audience;
}

}  // namespace

QList<DocumentGroup> documentGroups(const QList<ProprietorDocument>& documents) {
    QList<DocumentGroup> groups;
    for (const ProprietorDocument& document : documents) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const DocumentGroup& g) { return g.audience == document.audience; });
        if (group == groups.end()) {
            groups.append({document.audience, audienceHeading(document.audience), {}});
            // Appending can move the list's storage and invalidate the iterator from the search,
            // so it is taken again from the new end.
            group = groups.end() - 1;
        }
        group->documents.append(document);
    }
    // Stability keeps groups of equal rank in order of first appearance: "x", "staff", "public",
    // "y" becomes "public", "staff", "x", "y".
    std::stable_sort(groups.begin(), groups.end(), [](const DocumentGroup& a, const DocumentGroup& b) {
        return audienceRank(a.audience) < audienceRank(b.audience);
    });
    return groups;
}

}  // namespace zorvi::proprietor
