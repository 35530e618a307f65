/*
 * Builds one ready-to-use world per PlanRig for tests of the lesson-plan form. The constructor
 * first makes a session whose providers are overridden with fixed values, then gives the window
 * its snack bar and the fake backend its replies to the plan and attachment uploads. A test calls
 * show() or filledForm() to put a page in the window, acts on it, and reads what was sent through
 * uploadFields(). The dialog and clock are shared with the session's providers, so a test can
 * change them while the page is alive, and a dialog answer has to be set before the page asks for
 * files.
 */
#pragma once

// The lesson-plan pages' world: a staff session (staff 12) over the fake backend, the school's classes,
// subjects and term served, files picked through the test's dialog, and a window with its snack bar.

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/drop_down.h"
#include "core/ui/snack_bar_host.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/teaching/lesson_plan_form_screen.h"
#include "shells/staff/widgets/picker_slot.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"
#include "tests/support/widget_helpers.h"

namespace zorvi::test {

inline const QString kFormUpload = u"/admin/lesson-plans/upload"_qs;
inline const QString kFormAttachments = u"/admin/lesson-plans/7/attachments"_qs;

inline QList<Subject> formSubjects() {
    return {Subject{1, u"Mathematics"_qs, {}}, Subject{2, u"English"_qs, {}}};
}

// A staff member's world for the lesson-plan pages: classes, subjects and the school's term are served, files
// are picked through the test's dialog and the window has its snack bar.
struct PlanRig {
    // The dialog and clock are declared before the session because withServices() reads both while
    // the session is being initialised. Moving them below it would hand unconstructed pointers to
    // the providers.
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    SessionRig session;
    QTemporaryDir dir;
    // Declared after the session, so it is destroyed first, taking its pages with it while the
    // container they were built on still exists.
    QWidget window;
    SnackBarHost* snacks = nullptr;

    explicit PlanRig(std::optional<qint64> staffId = 12, std::vector<Override> extra = {})
        : session(makeSession(u"staff"_qs, {}, false, staffId), withServices(std::move(extra))) {
        applyThemeOnce();
        window.resize(900, 1400);
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        snacks = SnackBarHost::install(&window, *clock);
        // The plan_id 7 answered here is the 7 in kFormAttachments. Change one without the other
        // and the extras would be posted to a path with no reply set.
        backend().on("POST", kFormUpload, FakeReply::json(R"({"success": true, "plan_id": 7})"));
        backend().on("POST", kFormAttachments, FakeReply::ok());
    }

    std::vector<Override> withServices(std::vector<Override> extra) {
        extra.push_back(fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)));
        extra.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
        extra.push_back(staffClassesProvider.overrideWithValue(QStringList{u"JS 1"_qs, u"JS 2"_qs}));
        extra.push_back(staffSubjectsProvider.overrideWithValue(formSubjects()));
        extra.push_back(currentTermSessionProvider.overrideWithValue(TermSession{u"2025/2026"_qs, u"Second Term"_qs}));
        return extra;
    }

    FakeBackend& backend() { return session.backend; }
    ProviderContainer& container() { return *session.container; }

    // Adding the page to the layout makes the window its parent, so the window deletes it. Events
    // are processed once only; anything loaded later has to be waited for by the test.
    template <typename Page>
    Page* show(Page* page) {
        window.layout()->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
        return page;
    }

    PickedFile file(const QString& name, int bytes = 3) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return PickedFile{f.fileName(), name, bytes};
    }

    // A new plan's form filled in completely, with the document and the named extras chosen.
    LessonPlanFormScreen* filledForm(const QStringList& extras = {}) {
        auto* form = show(new LessonPlanFormScreen(container(), std::nullopt));
        pick(form->classSlot()->dropDown(), u"JS 2"_qs);
        pick(form->subjectSlot()->dropDown(), u"Mathematics"_qs);
        pick(form->weekBox(), u"Week 3"_qs);
        pick(form->periodBox(), u"Period 2"_qs);
        form->pickStart(QDate(2025, 1, 13));
        form->pickEnd(QDate(2025, 1, 17));
        dialog->answerWith({file(u"plan.docx"_qs)});
        QCoro::waitFor(form->chooseDocument());
        if (!extras.isEmpty()) {
            QList<PickedFile> files;
            for (const QString& name : extras) {
                files.append(file(name));
            }
            dialog->answerWith(files);
            QCoro::waitFor(form->addFiles());
        }
        return form;
    }

    // Returns the parts in the order sent, a file by its name instead of its bytes. The request id
    // is left out so that tests can compare the whole list with fixed values. The upload at index
    // must already have been made.
    QList<std::pair<QByteArray, QByteArray>> uploadFields(int index = 0) {
        QList<std::pair<QByteArray, QByteArray>> fields;
        const QList<RecordedRequest> uploads = backend().requests("POST", kFormUpload);
        for (const RecordedPart& part : uploads.at(index).parts) {
            if (part.name != "client_request_id") {
                fields.append({part.name, part.name == "file" ? part.filename : part.content});
            }
        }
        return fields;
    }
};

}  // namespace zorvi::test
