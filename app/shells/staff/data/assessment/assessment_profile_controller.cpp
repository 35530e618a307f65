/*
 * Holds the state behind the assessment set-up page and carries its changes to the server. Steps
 * copy the state, alter the copy and hand it to publish(), and they read the state afresh after a
 * wait because other calls may have changed it meanwhile. loadSections() leads into loadProfile(),
 * which fills the draft and the snapshot that isDirty() compares. A section change that the server
 * may have taken ends in another loadSections(); a profile save ends in loadProfile() or, when its
 * outcome is unknown, in rereadProfile(). Run counters drop overtaken replies for sections and
 * freezes, and a loaded profile is kept only while its section is still selected.
 */
#include "shells/staff/data/assessment/assessment_profile_controller.h"

#include <QUrl>

#include "core/api/api_error.h"
#include "core/api/readable_result.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Both sides of the unsaved-edits comparison must come from this function, since the texts are
// compared character by character.
QString payloadText(const AssessmentDraft& draft) {
    return QString::fromStdString(draft.payload().dump());
}

// A query value as the preview's address carries it: percent-encoded, spaces as "+".
QString queryComponent(const QString& text) {
    // Spaces are left out of the encoding so that they can become "+" afterwards. A "+" in the
    // text is already "%2B" by then, so the two stay distinct: "First Term+" becomes "First
    // Term%2B" and then "First+Term%2B".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(u' ', u'+');
}

}  // namespace

// Compares payload texts rather than counting edits, so a change that is typed back to its old
// value is no longer dirty. While a profile is loading the answer is false, because the draft is
// about to be replaced.
bool AssessmentProfileState::isDirty() const {
    return loaded && !profileLoading && payloadText(draft) != snapshot;
}

// An empty section list hides the editor even after a successful load. A profile error hides it
// too, although the earlier draft is still in the state.
bool AssessmentProfileState::showsEditor() const {
    return !sectionsLoading && !sectionsError && sectionsLoaded && !sections.list().isEmpty() && loaded &&
           !profileLoading && !profileError;
}

// Starts no request: shared_from_this() cannot be used before a shared_ptr owns the object.
// sectionsLoading begins as true, so the page shows loading until loadSections() is called.
AssessmentProfileController::AssessmentProfileController(std::shared_ptr<const StaffRepository> staff)
    : m_staff(std::move(staff)) {}

// Drops the state once the controller is disposed, which can happen while a coroutine is waiting
// for a reply.
void AssessmentProfileController::publish(AssessmentProfileState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

// --- sections ---

QCoro::Task<> AssessmentProfileController::loadSections() {
    // The coroutine holds its own owner, so the members are still there when it resumes even if
    // the page has released the controller.
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    const quint64 run = ++m_sectionsRun;
    AssessmentProfileState next = state();
    next.sectionsLoading = true;
    next.sectionsError.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<AssessmentSections>> loading = readableResult(m_staff->loadAssessmentSections());
    const ApiResult<AssessmentSections> result = co_await loading;
    // With two loads under way the second has run 2, so the reply to run 1 is dropped here and
    // sectionsLoading stays true until run 2 answers.
    if (isDisposed() || run != m_sectionsRun) {
        co_return;
    }
    next = state();
    next.sectionsLoading = false;
    if (const ApiError* error = result.errorIf()) {
        next.sectionsError = error->message();
        publish(std::move(next));
        co_return;
    }
    next.sections = result.data();
    next.sectionsLoaded = true;
    const QList<AssessmentSection> listed = next.sections.list();
    // A selection already made survives a reload. Otherwise, with "junior" and "senior" listed and
    // "senior" as the default, "senior" is selected; with no default named it is "junior", the
    // first.
    if (!listed.isEmpty() && !next.selected) {
        next.selected = next.sections.defaultKey().value_or(listed.first().key);
    }
    publish(std::move(next));
    // Loading the profile replaces the draft, so unsaved edits stop the chain here. After reload()
    // has reset the loaded profile, isDirty() is false and the profile is loaded.
    if (state().selected && !state().isDirty()) {
        co_await loadProfile(*state().selected);
    }
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::send(QCoro::Task<ApiResult<std::monostate>> request,
                                                                QString done) {
    const ApiResult<std::monostate> result = co_await request;
    if (const ApiError* error = result.errorIf()) {
        // The third member separates a write with an unknown outcome from a plain refusal;
        // saveSections() relies on it to decide whether to read again.
        co_return AssessmentNotice{error->message(), true, mayHaveBeenApplied(*error)};
    }
    co_return AssessmentNotice{done};
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::saveSections(Json document) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    QCoro::Task<AssessmentNotice> saving =
        send(m_staff->saveAssessmentSections(std::move(document)), u"Sections saved."_s);
    const AssessmentNotice notice = co_await saving;
    // A plain refusal changed nothing, so the sections in the state still hold. After a success or
    // an unknown outcome they are read again before the notice is returned, so the caller gets the
    // notice with the list already refreshed.
    if ((!notice.error || notice.mayHaveBeenMade) && !isDisposed()) {
        co_await loadSections();
    }
    co_return notice;
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::addSection(QString key, QString label, QStringList classes) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    // Checked before sending because withAdded() assigns by key and would overwrite an existing
    // section. A problem found here costs no request.
    if (const std::optional<QString> problem = state().sections.addProblem(key)) {
        co_return AssessmentNotice{*problem, true};
    }
    co_return co_await saveSections(state().sections.withAdded(key, label, classes));
}

// The new document is built from the sections in the state at the time of the call, and it is sent
// whole. The key is not checked: one that is missing from the document would be added by
// withEdited().
QCoro::Task<AssessmentNotice> AssessmentProfileController::editSection(QString key, QString label, QStringList classes,
                                                                       bool makeDefault) {
    co_return co_await saveSections(state().sections.withEdited(key, label, classes, makeDefault));
}

// Counts the listed sections, so entries that are not objects do not count towards the one that
// must remain. deleteSection() does not ask this itself; its caller has to.
std::optional<QString> AssessmentProfileController::deleteProblem() const {
    if (state().sections.list().size() < 2) {
        return u"At least one section must remain."_s;
    }
    return std::nullopt;
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::deleteSection(QString key) {
    co_return co_await saveSections(state().sections.withDeleted(key));
}

// --- profile and draft ---

QCoro::Task<> AssessmentProfileController::pickSection(QString key) {
    AssessmentProfileState next = state();
    // Selected before the load starts, so that a profile still on its way for the previous section
    // no longer matches and is not put into the draft.
    next.selected = key;
    next.actionError.clear();
    // loadProfile() clears the other two messages again but leaves this one, because a save
    // warning has to outlast a mere reload of the same section.
    next.saveWarning.clear();
    next.editorNotice.clear();
    publish(std::move(next));
    co_await loadProfile(key);
}

QCoro::Task<> AssessmentProfileController::loadProfile(QString key) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    AssessmentProfileState next = state();
    next.profileLoading = true;
    next.profileError.reset();
    next.actionError.clear();
    next.editorNotice.clear();
    publish(std::move(next));
    QCoro::Task<ApiResult<AssessmentProfile>> loading = readableResult(m_staff->loadSectionProfile(key));
    const ApiResult<AssessmentProfile> result = co_await loading;
    if (isDisposed()) {
        co_return;
    }
    next = state();
    next.profileLoading = false;
    if (const ApiError* error = result.errorIf()) {
        // The loaded profile, draft and snapshot stay as they were; the error alone takes the
        // editor away.
        next.profileError = error->message();
    } else if (!next.selected || *next.selected != key) {
        // Another section was picked meanwhile: its own load fills the draft.
        co_return;
    } else {
        next.loaded = result.data();
        next.draft = AssessmentDraft::fromProfile(*next.loaded);
        // Taken from the draft just built, not from the server's JSON, so anything the conversion
        // alters is not mistaken for an edit.
        next.snapshot = payloadText(next.draft);
        ++next.draftRun;
    }
    publish(std::move(next));
}

// Unlike loadProfile(), this leaves profileLoading and draftRun alone, so the editor stays in
// place with what was typed.
QCoro::Task<> AssessmentProfileController::rereadProfile(QString key) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    QCoro::Task<ApiResult<AssessmentProfile>> loading = readableResult(m_staff->loadSectionProfile(key));
    const ApiResult<AssessmentProfile> result = co_await loading;
    if (isDisposed() || state().selected != key) {
        co_return;
    }
    AssessmentProfileState next = state();
    if (const ApiError* error = result.errorIf()) {
        // Beside the save's warning, which stays.
        next.actionError = error->message();
    } else {
        next.loaded = result.data();
        // Only the baseline moves. If the uncertain save did go through, the server's profile
        // yields the same payload as the draft and isDirty() turns false; if not, the difference
        // remains as unsaved. A failed read keeps the old baseline.
        next.snapshot = payloadText(AssessmentDraft::fromProfile(*next.loaded));
    }
    publish(std::move(next));
}

// The change runs at once on a copy, and the page sees its result as a single new state. The
// reference it receives is valid only during the call.
void AssessmentProfileController::editDraft(const std::function<void(AssessmentDraft&)>& change) {
    AssessmentProfileState next = state();
    change(next.draft);
    publish(std::move(next));
}

void AssessmentProfileController::addBand() {
    editDraft([](AssessmentDraft& draft) { draft.bands.append(GradeBand{0, 0, {}, {}}); });
}

void AssessmentProfileController::addSkillGroup() {
    editDraft([](AssessmentDraft& draft) { draft.skillGroups.append(SkillGroup{u"New group"_s, {}}); });
}

bool AssessmentProfileController::removeBand(qsizetype index) {
    // With two bands, index 1 is accepted and one band remains; after that every index is refused.
    if (index < 0 || index >= state().draft.bands.size() || state().draft.bands.size() < 2) {
        return false;
    }
    editDraft([index](AssessmentDraft& draft) { draft.bands.removeAt(index); });
    return true;
}

bool AssessmentProfileController::removeSkillGroup(qsizetype index) {
    if (index < 0 || index >= state().draft.skillGroups.size() || state().draft.skillGroups.size() < 2) {
        return false;
    }
    editDraft([index](AssessmentDraft& draft) { draft.skillGroups.removeAt(index); });
    return true;
}

// When nothing is wrong the state is left untouched, including an earlier action error;
// saveProfile() clears that itself.
bool AssessmentProfileController::checkDraft() {
    const QStringList problems = state().draft.validate();
    if (problems.isEmpty()) {
        return true;
    }
    AssessmentProfileState next = state();
    next.actionError = problems.join(u'\n');
    publish(std::move(next));
    return false;
}

QCoro::Task<> AssessmentProfileController::saveProfile() {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    if (!state().selected || !checkDraft()) {
        co_return;
    }
    // Copied because another section may be picked during the save, and the reads that follow must
    // concern the one that was saved.
    const QString key = *state().selected;
    AssessmentProfileState next = state();
    next.saving = true;
    next.actionError.clear();
    next.saveWarning.clear();
    next.editorNotice.clear();
    // Passed as a copy, not moved, since the draft in it is still needed for the request below.
    publish(next);
    QCoro::Task<ApiResult<std::monostate>> saving = m_staff->saveSectionProfile(key, next.draft.payload());
    const ApiResult<std::monostate> result = co_await saving;
    if (isDisposed()) {
        co_return;
    }
    // Read again so that changes made during the wait are not overwritten by the state from before
    // it.
    next = state();
    next.saving = false;
    if (const ApiError* error = result.errorIf()) {
        if (!mayHaveBeenApplied(*error)) {
            next.actionError = error->message();
            publish(std::move(next));
            co_return;
        }
        // loadProfile() would discard the draft, so the unknown outcome goes through
        // rereadProfile(). That writes its own failure to actionError, and both messages can stand
        // side by side.
        next.saveWarning = error->message();
        publish(std::move(next));
        co_await rereadProfile(key);
        co_return;
    }
    publish(std::move(next));
    co_await loadProfile(key);
    if (isDisposed()) {
        co_return;
    }
    next = state();
    // Set after the load because loadProfile() clears this notice when it starts.
    next.editorNotice = u"Profile saved."_s;
    publish(std::move(next));
}

QCoro::Task<std::variant<AssessmentPreview, AssessmentNotice>> AssessmentProfileController::preview(QString studentId,
                                                                                                    QString term,
                                                                                                    QString session,
                                                                                                    RenderPdf render) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    bool isNumber = false;
    // An empty text, "12a" or a number too large for 64 bits clears isNumber. Accepted input is
    // sent in plain form: " 007 " becomes 7.
    const qint64 id = studentId.trimmed().toLongLong(&isNumber);
    term = term.trimmed();
    session = session.trimmed();
    if (!isNumber || term.isEmpty() || session.isEmpty()) {
        co_return AssessmentNotice{u"Fill in a student id, term and session."_s, true};
    }
    if (!state().selected) {
        co_return AssessmentNotice{u"Could not generate the preview."_s, true};
    }
    const QString section = *state().selected;
    AssessmentProfileState next = state();
    next.previewing = true;
    next.actionError.clear();
    publish(next);
    // All four values go into one arg() call, which fills the places in a single pass. Chained
    // calls would take the "%2" in an encoded value such as "a%2Fb" for the second place.
    const QString path =
        u"/results/admin/assessment/preview-report-card?section_key=%1&sample_student_id=%2&term=%3"
        "&session=%4"_s.arg(queryComponent(section), QString::number(id), queryComponent(term),
                            queryComponent(session));
    QCoro::Task<std::optional<QByteArray>> rendering = render(next.draft.payload(), path);
    const std::optional<QByteArray> bytes = co_await rendering;
    // Only the state update depends on the controller still being in use; the caller receives its
    // bytes or notice either way.
    if (!isDisposed()) {
        next = state();
        next.previewing = false;
        publish(std::move(next));
    }
    if (!bytes || bytes->isEmpty()) {
        co_return AssessmentNotice{u"Could not generate the preview."_s, true};
    }
    co_return AssessmentPreview{*bytes, u"profile_preview_%1_%2.pdf"_s.arg(section, QString::number(id))};
}

// --- freezes ---

QCoro::Task<std::optional<AssessmentNotice>> AssessmentProfileController::loadFreezes() {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    const quint64 run = ++m_freezesRun;
    AssessmentProfileState next = state();
    next.freezesLoading = true;
    publish(std::move(next));
    QCoro::Task<ApiResult<QList<AssessmentFreeze>>> loading = readableResult(m_staff->listAssessmentFreezes());
    const ApiResult<QList<AssessmentFreeze>> result = co_await loading;
    // An overtaken call answers with no notice, leaving the newer one to report and to end
    // freezesLoading.
    if (isDisposed() || run != m_freezesRun) {
        co_return std::nullopt;
    }
    next = state();
    next.freezesLoading = false;
    std::optional<AssessmentNotice> notice;
    if (const ApiError* error = result.errorIf()) {
        notice = AssessmentNotice{error->message(), true};
    } else {
        next.freezes = result.data();
    }
    publish(std::move(next));
    co_return notice;
}

QCoro::Task<std::optional<AssessmentNotice>> AssessmentProfileController::reload() {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    AssessmentProfileState next = state();
    // Without a loaded profile isDirty() is false, so loadSections() goes on to load the profile
    // and unsaved edits are given up.
    next.loaded.reset();
    publish(std::move(next));
    // QCoro tasks start when they are created, so both requests are under way before the first is
    // awaited.
    QCoro::Task<> sections = loadSections();
    QCoro::Task<std::optional<AssessmentNotice>> freezes = loadFreezes();
    co_await sections;
    co_return co_await freezes;
}

std::optional<QString> AssessmentProfileController::freezeProblem(const std::optional<TermSession>& current) {
    if (!current || current->session.isEmpty()) {
        return u"The current term and session are not set in School Settings."_s;
    }
    return std::nullopt;
}

// A removal is addressed by section, term and session together, so an entry lacking one of them
// cannot be named to the server.
bool AssessmentProfileController::canRemove(const AssessmentFreeze& freeze) {
    return !freeze.section.isEmpty() && !freeze.term.isEmpty() && !freeze.session.isEmpty();
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::freeze(QString section, QString term, QString session) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    QCoro::Task<AssessmentNotice> sending =
        send(m_staff->freezeAssessmentTerm(section, term, session), u"Term frozen."_s);
    co_return co_await sending;
}

QCoro::Task<AssessmentNotice> AssessmentProfileController::removeFreeze(AssessmentFreeze freeze) {
    const std::shared_ptr<AssessmentProfileController> self = shared_from_this();
    QCoro::Task<AssessmentNotice> sending =
        send(m_staff->removeAssessmentFreeze(freeze.section, freeze.term, freeze.session), u"Freeze removed."_s);
    co_return co_await sending;
}

// Must create the controller under a shared_ptr: its coroutines call shared_from_this(), which
// throws when there is no shared owner.
std::shared_ptr<AssessmentProfileController> makeAssessmentProfileController(Ref& ref) {
    return std::make_shared<AssessmentProfileController>(ref.watch(staffRepositoryProvider));
}

const ControllerProvider<AssessmentProfileController> assessmentProfileControllerProvider(
    &makeAssessmentProfileController, Lifetime::AutoDispose);

}  // namespace zorvi
