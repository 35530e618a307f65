/*
 * Reads the sections document and builds changed versions of it, without altering the one it
 * holds. Reading goes through sectionsObject(), which turns a missing or malformed "sections" into
 * an empty object, and list() then picks out the usable entries. Each change takes a copy of that
 * object, edits it and wraps it with a default key into a new document for the caller to send.
 */
#include "shells/staff/data/assessment/assessment_sections.h"

#include <QRegularExpression>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Starting from an explicit array makes an empty list "[]"; a Json built without a value would be
// null.
Json textArray(const QStringList& texts) {
    Json array = Json::array();
    for (const QString& text : texts) {
        array.push_back(text.toStdString());
    }
    return array;
}

}  // namespace

AssessmentSections AssessmentSections::fromData(const Json* data) {
    if (data && data->is_object()) {
        return AssessmentSections(*data);
    }
    return AssessmentSections(
        Json{{"default", "default"},
             {"sections", Json{{"default", Json{{"label", "All Classes"}, {"classes", Json::array()}}}}}});
}

// Returns a copy, so the change methods can edit it freely while m_document stays as loaded.
Json AssessmentSections::sectionsObject() const {
    const Json* sections = presentField(m_document, "sections");
    return sections && sections->is_object() ? *sections : Json::object();
}

QList<AssessmentSection> AssessmentSections::list() const {
    QList<AssessmentSection> listed;
    const Json sections = sectionsObject();
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (!it.value().is_object()) {
            continue;
        }
        AssessmentSection section;
        section.key = QString::fromStdString(it.key());
        section.label = optionalFieldText(it.value(), "label").value_or(section.key);
        // When "classes" is missing or is not an array, the section is still listed, with no
        // classes.
        if (const Json* classes = presentField(it.value(), "classes"); classes && classes->is_array()) {
            for (const Json& name : *classes) {
                section.classes.append(jsonValueAsText(name));
            }
        }
        listed.append(std::move(section));
    }
    return listed;
}

std::optional<QString> AssessmentSections::defaultKey() const {
    return optionalFieldText(m_document, "default");
}

QString AssessmentSections::defaultOr(const QString& fallback) const {
    return defaultKey().value_or(fallback);
}

QString AssessmentSections::labelFor(const QString& key) const {
    for (const AssessmentSection& section : list()) {
        if (section.key == key) {
            return section.label;
        }
    }
    return key.isEmpty() ? u"default"_s : key;
}

std::optional<QString> AssessmentSections::addProblem(const QString& key) const {
    if (key.isEmpty()) {
        return u"A key is required."_s;
    }
    // Looks at the raw object rather than list(), so a key held by an entry that is not an object
    // counts as taken too.
    if (sectionsObject().contains(key.toStdString())) {
        return u"Section \"%1\" already exists."_s.arg(key);
    }
    return std::nullopt;
}

Json AssessmentSections::withAdded(const QString& key, const QString& label, const QStringList& classes) const {
    Json sections = sectionsObject();
    sections[key.toStdString()] =
        Json{{"label", (label.isEmpty() ? key : label).toStdString()}, {"classes", textArray(classes)}};
    return Json{{"default", defaultOr(u"default"_s).toStdString()}, {"sections", std::move(sections)}};
}

Json AssessmentSections::withEdited(const QString& key, const QString& label, const QStringList& classes,
                                    bool makeDefault) const {
    Json sections = sectionsObject();
    // For an unknown key this inserts a null entry, which the check below turns into an object.
    // The reference points into the local copy, so the edits must be done before that copy is
    // moved into the result.
    Json& entry = sections[key.toStdString()];
    if (!entry.is_object()) {
        entry = Json::object();
    }
    entry["label"] = (label.isEmpty() ? key : label).toStdString();
    entry["classes"] = textArray(classes);
    const QString newDefault = makeDefault ? key : defaultOr(u"default"_s);
    return Json{{"default", newDefault.toStdString()}, {"sections", std::move(sections)}};
}

Json AssessmentSections::withDeleted(const QString& key) const {
    Json sections = sectionsObject();
    sections.erase(key.toStdString());
    QString newDefault = defaultOr(QString());
    // Covers both a deleted default and one that names no entry. With a, b and c and default a,
    // deleting a makes b the default; deleting c instead leaves a.
    if (newDefault == key || !sections.contains(newDefault.toStdString())) {
        newDefault = sections.empty() ? u"default"_s : QString::fromStdString(sections.begin().key());
    }
    return Json{{"default", newDefault.toStdString()}, {"sections", std::move(sections)}};
}

QStringList AssessmentSections::parseClasses(const QString& text) {
    // A run of breaks counts as one, so "\r\n" does not yield an empty line between its two
    // characters. "A1\r\n\r\n A2 \nA1" gives A1 and A2. Repeats are compared after trimming and
    // with regard to case.
    static const QRegularExpression lineBreaks(u"[\\r\\n]+"_s);
    QStringList classes;
    for (const QString& line : text.split(lineBreaks)) {
        if (QString name = line.trimmed(); !name.isEmpty() && !classes.contains(name)) {
            classes.append(std::move(name));
        }
    }
    return classes;
}

}  // namespace zorvi
