#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One listed section: a named group of classes sharing an assessment profile.
struct AssessmentSection {
    QString key;
    QString label;  // the key when the entry has none
    QStringList classes;
    bool operator==(const AssessmentSection&) const = default;
};

// The school's sections document: {"default": <key>, "sections": {<key>: {"label", "classes"}, ...}}. Every
// change builds a whole new document from this one (the server stores the document as a whole); members the
// client does not know, and entries that are not objects, travel along unchanged.
class AssessmentSections {
public:
    AssessmentSections() = default;
    explicit AssessmentSections(Json document) : m_document(std::move(document)) {}

    // The document of a reply's "data": that object, else one "default" section "All Classes" for every class.
    static AssessmentSections fromData(const Json* data);

    const Json& document() const { return m_document; }
    // The entries that are objects, in the document's order.
    QList<AssessmentSection> list() const;
    // "default" as text; none when the document names none.
    std::optional<QString> defaultKey() const;
    // The label of the listed section with that key; else the key itself, or "default" for the empty key.
    QString labelFor(const QString& key) const;

    // Why a new section cannot be added with that (trimmed) key; none when it can.
    std::optional<QString> addProblem(const QString& key) const;
    // The document with the section appended; an empty label stands for the key.
    Json withAdded(const QString& key, const QString& label, const QStringList& classes) const;
    // The document with the section's label and classes replaced in its place (its other members kept), and
    // made the default when asked; turning the switch off never removes the mark.
    Json withEdited(const QString& key, const QString& label, const QStringList& classes, bool makeDefault) const;
    // The document without the section; a default that is gone falls to the first remaining key.
    Json withDeleted(const QString& key) const;

    // Class names typed one per line: trimmed, blank lines and repeats dropped, first appearance kept.
    static QStringList parseClasses(const QString& text);

    bool operator==(const AssessmentSections&) const = default;

private:
    Json sectionsObject() const;
    QString defaultOr(const QString& fallback) const;

    Json m_document = Json::object();
};

}  // namespace zorvi
