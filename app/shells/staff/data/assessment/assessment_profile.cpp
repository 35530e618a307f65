/*
 * Reads a class's assessment profile from JSON, writes it back, and uses it to total and grade
 * result rows. Reading goes from the profile object down into its lists, with fixed defaults
 * standing in for an empty component or band list. Totalling picks the enabled components in order
 * and adds the row's score for each slot; grading then looks up a score in the bands, with a fixed
 * ladder behind them. The built-in default profile is made by the same reading code from an empty
 * object, so both follow the same defaults.
 */
#include "shells/staff/data/assessment/assessment_profile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A malformed profile is refused as a whole rather than patched with defaults.
RecordReader reader(const Json& json) {
    return RecordReader(json, "an assessment profile");
}

// Only the JSON false switches a flag off.
bool unlessFalse(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    return !(value && value->is_boolean() && !value->get<bool>());
}

// A value of another kind is treated like a missing one, so fromServer keeps the defaults for that
// part instead of failing.
const Json* objectAt(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    return value && value->is_object() ? value : nullptr;
}

// One table drives both reading and writing of the layout, so a key cannot differ between the two.
// A new switch needs a row here and a higher array size; without the row it would be neither read
// nor sent.
constexpr std::array<std::pair<const char*, bool AssessmentLayout::*>, 9> kLayoutSwitches{{
    {"show_position", &AssessmentLayout::showPosition},
    {"show_class_average", &AssessmentLayout::showClassAverage},
    {"show_highest", &AssessmentLayout::showHighest},
    {"show_attendance", &AssessmentLayout::showAttendance},
    {"show_teacher_comment", &AssessmentLayout::showTeacherComment},
    {"show_principal_comment", &AssessmentLayout::showPrincipalComment},
    {"show_next_term", &AssessmentLayout::showNextTerm},
    {"show_cumulative", &AssessmentLayout::showCumulative},
    {"show_grading_key", &AssessmentLayout::showGradingKey},
}};

// The maximums add up to the default total marks: six CA parts of 10 and an exam of 40 make 100. A
// change to one of them has to keep that sum.
const QList<AssessmentComponent>& defaultComponents() {
    static const QList<AssessmentComponent> components{
        {u"ca1"_s, u"CA1"_s, 10, u"ca"_s, 1, true},
        {u"ca2"_s, u"CA2"_s, 10, u"ca"_s, 2, true},
        {u"ca3"_s, u"CA3"_s, 10, u"ca"_s, 3, true},
        {u"project"_s, u"Project"_s, 10, u"ca"_s, 4, true},
        {u"assignment"_s, u"Assignment"_s, 10, u"ca"_s, 5, true},
        {u"attendance_score"_s, u"Attendance"_s, 10, u"ca"_s, 6, true},
        {u"exam"_s, u"Exam"_s, 40, u"exam"_s, 7, true},
    };
    return components;
}

// The limits are whole marks, so a score between two bands, such as 79.5, matches none of them and
// is graded by the ladder in gradeFor.
const QList<GradeBand>& defaultBands() {
    static const QList<GradeBand> bands{
        {80, 100, u"A"_s, u"Distinction"_s}, {70, 79, u"B"_s, u"Upper Credit"_s},  {60, 69, u"C"_s, u"Credit"_s},
        {50, 59, u"D"_s, u"Pass"_s},         {40, 49, u"E"_s, u"Marginal Pass"_s}, {0, 39, u"F"_s, u"Fail"_s},
    };
    return bands;
}

Json stringList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

// Works for a record type that has a toJson method, and keeps the list's order.
template <typename T>
Json jsonList(const QList<T>& records) {
    Json list = Json::array();
    for (const T& record : records) {
        list.push_back(record.toJson());
    }
    return list;
}

}  // namespace

AssessmentComponent AssessmentComponent::fromJson(const Json& json) {
    const RecordReader r = reader(json);
    // A component without an order gets 99, which places it after the defaults' 1 to 7 when
    // activeOrdered sorts.
    return AssessmentComponent{r.text("slot"),          r.text("label"),        r.real("max"),
                               r.text("type", u"ca"_s), r.integer("order", 99), unlessFalse(json, "enabled")};
}

Json AssessmentComponent::toJson() const {
    return Json{{"slot", slot.toStdString()},
                {"label", label.toStdString()},
                {"max", max},
                {"type", type.toStdString()},
                {"order", order},
                {"enabled", enabled}};
}

// A band with min above max is accepted here. It can match no score in gradeFor, and
// AssessmentDraft::validate reports it.
GradeBand GradeBand::fromJson(const Json& json) {
    const RecordReader r = reader(json);
    return GradeBand{r.real("min"), r.real("max"), r.text("grade"), r.text("interpretation")};
}

Json GradeBand::toJson() const {
    return Json{
        {"min", min}, {"max", max}, {"grade", grade.toStdString()}, {"interpretation", interpretation.toStdString()}};
}

SkillGroup SkillGroup::fromJson(const Json& json) {
    SkillGroup group;
    if (const Json* skills = presentField(json, "skills"); skills && skills->is_array()) {
        for (const Json& item : *skills) {
            // Trimming comes before the duplicate check, so " Reading" and "Reading" count as one
            // skill. The comparison is case-sensitive, so "reading" would be a second one.
            const QString skill = jsonValueAsText(item).trimmed();
            if (!skill.isEmpty() && !group.skills.contains(skill)) {
                group.skills.append(skill);
            }
        }
    }
    group.name = fieldText(json, "name");
    return group;
}

Json SkillGroup::toJson() const {
    return Json{{"name", name.toStdString()}, {"skills", stringList(skills)}};
}

SkillScale SkillScale::fromJson(const Json& json) {
    SkillScale scale;
    // Labels are gathered apart from the scale, so its default labels survive when nothing usable
    // was read. Repeated labels are kept, unlike skills, because labelFor goes by position.
    QStringList labels;
    if (const Json* list = presentField(json, "labels"); list && list->is_array()) {
        for (const Json& item : *list) {
            if (QString label = jsonValueAsText(item); !label.isEmpty()) {
                labels.append(std::move(label));
            }
        }
    }
    if (!labels.isEmpty()) {
        scale.labels = std::move(labels);
    }
    scale.min = reader(json).integer("min", 1);
    scale.max = reader(json).integer("max", 5);
    return scale;
}

Json SkillScale::toJson() const {
    return Json{{"min", min}, {"max", max}, {"labels", stringList(labels)}};
}

QString SkillScale::labelFor(qint64 rating) const {
    // With min 1 a rating of 3 gives index 2, "Good" among the default labels; a rating of 0 gives
    // -1 and so no label. The scale's max plays no part in the lookup.
    const qint64 index = rating - min;
    return index >= 0 && index < labels.size() ? labels[index] : QString();
}

AssessmentLayout AssessmentLayout::fromJson(const Json& json) {
    AssessmentLayout layout;
    for (const auto& [key, flag] : kLayoutSwitches) {
        const Json* value = presentField(json, key);
        // Writes through the member pointer from the table. A value that is not a boolean, such as
        // 0 or the text "false", leaves the block switched on.
        layout.*flag = value && value->is_boolean() ? value->get<bool>() : true;
    }
    return layout;
}

Json AssessmentLayout::toJson() const {
    Json json = Json::object();
    for (const auto& [key, flag] : kLayoutSwitches) {
        // Json is the ordered kind, so the keys come out in the table's order.
        json[key] = this->*flag;
    }
    return json;
}

// Fills a local result and returns it at the end, so an exception on the way leaves the caller
// with no half-read profile.
AssessmentProfile AssessmentProfile::fromServer(const Json& profile, std::optional<qint64> frozenVersion) {
    AssessmentProfile result;
    result.components = recordsUnder<AssessmentComponent>(profile, "components");
    result.gradingBands = recordsUnder<GradeBand>(profile, "grading_bands");
    // Without a skills object the skills stay enabled, with no groups and the default scale. The
    // scale is looked for only inside that object.
    if (const Json* skills = objectAt(profile, "skills")) {
        result.skillsEnabled = unlessFalse(*skills, "enabled");
        result.skillGroups = recordsUnder<SkillGroup>(*skills, "groups");
        if (const Json* scale = objectAt(*skills, "scale")) {
            result.skillScale = SkillScale::fromJson(*scale);
        }
    }
    if (const Json* layout = objectAt(profile, "layout")) {
        result.layout = AssessmentLayout::fromJson(*layout);
    }
    result.version = reader(profile).integer("version", 1);
    result.totalMarks = reader(profile).integer("total_marks", 100);
    if (result.components.isEmpty()) {
        result.components = defaultComponents();
    }
    if (result.gradingBands.isEmpty()) {
        result.gradingBands = defaultBands();
    }
    result.frozenVersion = frozenVersion;
    return result;
}

Json AssessmentProfile::toJson() const {
    // A component's maximum goes out as the real number it holds, so 10.5 stays 10.5, where
    // AssessmentDraft::payload would send 10.
    return Json{
        {"version", version},
        {"total_marks", totalMarks},
        {"components", jsonList(components)},
        {"grading_bands", jsonList(gradingBands)},
        {"skills", {{"enabled", skillsEnabled}, {"scale", skillScale.toJson()}, {"groups", jsonList(skillGroups)}}},
        {"layout", layout.toJson()}};
}

QList<AssessmentComponent> AssessmentProfile::activeOrdered() const {
    QList<AssessmentComponent> active;
    // Works on a copy, so the profile's own component order is left alone. Orders 2, 99 and 1 come
    // out as 1, 2, 99.
    std::copy_if(components.begin(), components.end(), std::back_inserter(active),
                 [](const AssessmentComponent& c) { return c.enabled; });
    std::stable_sort(active.begin(), active.end(),
                     [](const AssessmentComponent& a, const AssessmentComponent& b) { return a.order < b.order; });
    return active;
}

double AssessmentProfile::totalOf(const ResultRow& row) const {
    double total = 0;
    // Going through activeOrdered leaves out the scores of disabled components, even when the row
    // holds a value in their slot.
    for (const AssessmentComponent& component : activeOrdered()) {
        total += row.valueForSlot(component.slot);
    }
    return total;
}

Grade AssessmentProfile::gradeFor(double score) const {
    // Bands are tried in the profile's order, not sorted by score, so where two overlap the
    // earlier one wins.
    for (const GradeBand& band : gradingBands) {
        if (band.min <= score && score <= band.max) {
            return Grade{band.grade.isEmpty() ? u"F"_s : band.grade,
                         band.interpretation.isEmpty() ? u"Fail"_s : band.interpretation};
        }
    }
    // Not a number falls through every step to "F".
    static const std::array<std::pair<double, Grade>, 5> kLadder{{
        {80, {u"A"_s, u"Distinction"_s}},
        {70, {u"B"_s, u"Upper Credit"_s}},
        {60, {u"C"_s, u"Credit"_s}},
        {50, {u"D"_s, u"Pass"_s}},
        {40, {u"E"_s, u"Marginal Pass"_s}},
    }};
    // The floors must stay in falling order, because the first one reached decides. With the
    // default bands, 79.5 finds no band and stops at 70 for "B"; 120 stops at 80 for "A".
    for (const auto& [floor, grade] : kLadder) {
        if (score >= floor) {
            return grade;
        }
    }
    return Grade{u"F"_s, u"Fail"_s};
}

QStringList AssessmentProfile::flatSkills() const {
    QStringList skills;
    for (const SkillGroup& group : skillGroups) {
        for (const QString& skill : group.skills) {
            // SkillGroup::fromJson drops repeats only within one group, so a skill listed in two
            // groups is caught here.
            if (!skills.contains(skill)) {
                skills.append(skill);
            }
        }
    }
    return skills;
}

const AssessmentProfile& defaultAssessmentProfile() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const AssessmentProfile profile = [] {
        // An empty object gives the default components and bands but no skill groups, which is why
        // one is filled in next.
        AssessmentProfile p = AssessmentProfile::fromServer(Json::object());
        p.skillGroups = {
            SkillGroup{u"Psychomotor"_s,
                       {u"Punctuality"_s, u"Neatness"_s, u"Attentiveness"_s, u"Participation"_s, u"Honesty"_s,
                        u"Leadership"_s, u"Cooperation"_s, u"Handwriting"_s, u"Games/Sports"_s, u"Reading"_s}}};
        return p;
    }();
    return profile;
}

}  // namespace zorvi
