#!/usr/bin/env python3
"""Writes the reply readers' seed corpus (fuzz_corpus/<reader>/demo-N.json) from the demo backend's replies.

    bench/api_client/make_fuzz_corpus.py BUILD/tools/demo_server/zorvi_demo_server

Starts the demo backend on a free port with a throw-away data folder, signs in as the demo staff member, the
teacher, a student and the parent, sends the requests the app sends, and keeps each reply whole for the operation that
reads it and the objects inside it for the records' readers. Files named otherwise (regression cases, seeds for
replies the demo does not serve) are left alone."""

import json
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

CORPUS = pathlib.Path(__file__).resolve().parent / "fuzz_corpus"
PER_READER = 3
TERM, SESSION = "First Term", "2025/2026"

written = {}


def save(reader, value):
    if value is None:
        return
    items = value if isinstance(value, list) else [value]
    folder = CORPUS / reader
    for item in items:
        if isinstance(item, dict) and item.get("message") == "Not found":
            continue  # a path the demo does not serve
        if isinstance(item, dict) and "token" in item:
            item = dict(item, token="demo-session-token")  # the shape matters, not the demo's session
        kept = written.setdefault(reader, [])
        text = json.dumps(item, ensure_ascii=False, separators=(",", ":"))
        if len(kept) >= PER_READER or text in kept:
            continue
        kept.append(text)
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"demo-{len(kept)}.json").write_text(text + "\n", encoding="utf-8")


def at(value, *keys):
    for key in keys:
        if isinstance(value, dict) and key in value:
            value = value[key]
        elif isinstance(value, list) and isinstance(key, int) and key < len(value):
            value = value[key]
        else:
            return None
    return value


class Demo:
    def __init__(self, program):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.data = tempfile.mkdtemp()
        self.process = subprocess.Popen([program, "--port", str(self.port), "--data", self.data],
                                        stdout=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.1)
        self.token = None

    def close(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.data, ignore_errors=True)

    def send(self, method, path, body=None, query=None):
        url = f"http://127.0.0.1:{self.port}{path}"
        if query:
            url += ("&" if "?" in url else "?") + urllib.parse.urlencode(query)
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        if self.token:
            request.add_header("Authorization", f"Bearer {self.token}")
        try:
            with urllib.request.urlopen(request) as reply:
                text = reply.read()
        except urllib.error.HTTPError as error:
            text = error.read()
        try:
            return json.loads(text)
        except ValueError:
            return None

    def get(self, path, **query):
        return self.send("GET", path, query=query)

    def post(self, path, body=None):
        return self.send("POST", path, body if body is not None else {})

    def sign_in(self, phone, password):
        reply = self.post("/app-login", {"phone": phone, "password": password})
        self.token = at(reply, "token") or at(reply, "access_token")
        return reply


def staff(demo):
    save("StaffRepository.fetchSettings", r := demo.get("/results/admin/settings/all"))
    save("TermSession", at(r, "settings"))
    save("StaffRepository.listClasses", demo.get("/attendance/classes"))
    save("StaffRepository.listSubjects", r := demo.get("/results/admin/subjects"))
    save("Subject", at(r, "subjects"))
    save("StaffRepository.listClassStudents", r := demo.get("/attendance/students", class_name="JS1"))
    save("ClassStudent", at(r, "students"))
    save("StaffRepository.listAttendance", r := demo.get("/attendance/all", class_name="JS1"))
    save("AttendanceRecord", at(r, "records"))
    for record in (at(r, "records") or [])[:1]:
        save("StaffRepository.updateAttendance",
             demo.send("PUT", f"/attendance/update/{record.get('id')}", {"status": "present"}))
    save("StaffRepository.listStudentCommunications", r := demo.get("/admin/communication/14"))
    save("CommunicationEntry", at(r, "communications"))
    for shelf in ("parent-students", "staff"):
        save("StaffRepository.listDocuments", demo.get(f"/admin/settings/documents/{shelf}"))
    save("StaffRepository.qrStatus", r := demo.get("/admin/qr/status"))
    save("QrStatusResponse", r)
    save("QrStatistics", at(r, "statistics"))
    save("QrClassCoverage", at(r, "class_breakdown") or at(r, "statistics", "class_breakdown"))
    save("StaffRepository.qrStatusForStudent", r := demo.get("/admin/qr/status", student_id=14))
    save("QrStudentStatus", at(r, "data"))
    save("StaffRepository.qrFailedDeliveries", r := demo.get("/admin/qr/failed"))
    save("QrFailedDelivery", at(r, "data"))
    save("StaffRepository.qrResend", r := demo.post("/admin/qr/resend", {"student_ids": [14]}))
    save("QrResendResult", r)
    save("StaffRepository.qrRetryFailed", r := demo.post("/admin/qr/retry-failed"))
    save("QrRetryResult", r)
    save("StaffRepository.qrClearFailed", r := demo.post("/admin/qr/clear-failed"))
    save("QrClearResult", r)

    save("StaffRepository.fetchClassScores",
         r := demo.get("/results/class/JS1/scores", subject="Mathematics", term=TERM, session=SESSION))
    save("ResultRow", at(r, "scores"))
    save("StaffRepository.listStudentResultRows", r := demo.get("/results/student/14", term=TERM, session=SESSION))
    save("StudentResults", r)
    save("ClassPerformance", r := demo.get("/results/class/JS1/performance", term=TERM, session=SESSION))
    save("ClassRankingCsv", r)
    save("StaffRepository.fetchAssessmentProfile", r := demo.get("/results/admin/profile/by-class/JS1"))
    profile = at(r, "profile")
    save("AssessmentProfile", profile)
    save("AssessmentComponent", at(profile, "components"))
    save("GradeBand", at(profile, "grading_bands"))
    save("SkillGroup", at(profile, "skills", "groups"))
    save("SkillScale", at(profile, "skills", "scale") or at(profile, "skill_scale"))
    save("AssessmentLayout", at(profile, "layout") or at(profile, "report_card_layout"))
    save("fetchReportCardContext", r := demo.get("/results/report-card/context/14", term=TERM, session=SESSION))
    save("ReportCardContext", r)
    save("StaffRepository.getReportCardDraft", r := demo.get("/results/report-card/draft/1"))
    save("ReportCardDraft", at(r, "data"))
    save("StaffRepository.loadAssessmentSections", r := demo.get("/results/admin/assessment/sections"))
    save("AssessmentSections", at(r, "data"))
    if at(r, "data"):
        save("StaffRepository.saveAssessmentSections", demo.post("/results/admin/assessment/sections", at(r, "data")))
    for key in (at(r, "data", "sections") or {}):
        save("StaffRepository.loadSectionProfile", demo.get(f"/results/admin/assessment/profile/{key}"))
    save("StaffRepository.listAssessmentFreezes", r := demo.get("/results/admin/assessment/freezes"))
    save("AssessmentFreeze", at(r, "data"))

    save("StaffRepository.listCbtExams", r := demo.get("/admin/cbt/exams"))
    exams = at(r, "data") or []
    save("CbtExam", exams)
    for exam in exams[:3]:
        eid = exam.get("id")
        save("StaffRepository.listCbtQuestions", q := demo.get(f"/admin/cbt/exams/{eid}/questions"))
        save("CbtQuestion", at(q, "data"))
        save("StaffRepository.listCbtAttempts", a := demo.get(f"/admin/cbt/exams/{eid}/attempts", mode="exam"))
        save("CbtAttempt", at(a, "data"))
        for attempt in (at(a, "data") or [])[:2]:
            aid = attempt.get("attempt_id") or attempt.get("id")
            save("StaffRepository.fetchCbtAttemptAnalysis", x := demo.get(f"/admin/cbt/attempts/{aid}/analysis"))
            save("CbtAnalysis", at(x, "analysis"))
            save("CbtMissedQuestion", at(x, "analysis", "missed"))
            save("StaffRepository.gradeCbtAttempt",
                 g := demo.post(f"/admin/cbt/attempts/{aid}/grade", {"essay_score_input": "10"}))
            save("CbtGradeResult", at(g, "computation"))
    if exams:
        save("StaffRepository.setCbtEssayVisibility",
             demo.post(f"/admin/cbt/exams/{exams[0].get('id')}/essay-visibility", {"enabled": True}))
    save("StaffRepository.createCbtExam", demo.post("/admin/cbt/exams/create", {
        "title": "Fuzz seed", "subject": "Mathematics", "class_name": "JS1", "term": TERM, "session": SESSION,
        "duration_minutes": 30, "start_time": "2026-03-01T09:00:00", "end_time": "2026-03-01T10:00:00"}))

    save("StaffRepository.listMyLessonPlans", r := demo.get("/admin/lesson-plans/teacher/2"))
    save("LessonPlanSummary", at(r, "plans"))
    save("StaffRepository.listPendingLessonPlans", r2 := demo.get("/admin/lesson-plans/pending"))
    save("LessonPlanSummary", at(r2, "plans"))
    save("StaffRepository.listLessonPlanLibrary", demo.get("/admin/lesson-plans/approved"))
    for plan in (at(r, "plans") or [])[:3]:
        save("StaffRepository.getLessonPlan", d := demo.get(f"/admin/lesson-plans/{plan.get('id')}"))
        detail = at(d, "data")
        save("LessonPlanDetail", detail)
        save("LessonStep", at(detail, "lesson_steps"))
        save("LessonPlanAttachment", at(detail, "attachments"))
    save("StaffRepository.bulkDownloadStatus", r := demo.get("/admin/lesson-plans/bulk-download/status"))
    save("BulkDownloadStatus", r)
    save("StaffRepository.bulkDownloadHistory", r := demo.get("/admin/lesson-plans/bulk-download/history"))
    save("BulkDownloadEntry", at(r, "logs"))
    save("StaffRepository.motivationalSlots", r := demo.get("/admin/motivational/"))
    save("MotivationalSettings", r)
    save("MotivationalSlot", at(r, "data"))

    save("StaffRepository.listFees", r := demo.get("/admin/fee/"))
    save("FeeRecord", at(r, "data"))
    for fee in (at(r, "data") or [])[-1:]:
        save("StaffRepository.deleteFee", demo.send("DELETE", f"/admin/fee/{fee.get('id')}"))
    save("StaffRepository.listStudentFees", demo.get("/admin/fee/student/14", term=TERM, session=SESSION,
                                                     current_term_only="true"))
    save("StaffRepository.getFeeBalance", r := demo.get("/admin/fee/balance/14", term=TERM, session=SESSION))
    save("FeeBalance", r)
    save("StaffRepository.listFeePaymentMethods", demo.get("/admin/fee/payment-methods"))
    save("StaffRepository.listIncomes", r := demo.get("/admin/account/income/all", limit=50, offset=0))
    save("IncomeRecord", at(r, "data"))
    save("ListReplyElements", r)
    save("StaffRepository.listExpenses", r := demo.get("/admin/account/expense/all", limit=50, offset=0))
    save("ExpenseRecord", at(r, "data"))
    save("ListReplyElements", r)
    save("StaffRepository.listIncomeCategories", demo.get("/admin/account/categories/income"))
    save("StaffRepository.generateTermReport", r := demo.post("/admin/account/report/term",
                                                               {"term": TERM, "session": SESSION}))
    save("ReportGenerationResult", r)
    save("StaffRepository.generateMonthlyReport", r := demo.post("/admin/account/report/monthly",
                                                                  {"year": 2026, "month": 1}))
    save("ReportGenerationResult", r)

    save("StaffRepository.addAppraisalFactor",
         demo.post("/admin/staff/appraisal/factors", {"category": "General Appraisal", "factor": "Fuzz seed"}))
    save("StaffRepository.listActiveStaffForPermissions", r := demo.get("/admin/staff/permission/active-staff"))
    save("ActiveStaff", at(r, "data"))
    save("PermissionRepository.fetchCatalogue", r := demo.get("/admin/permissions/catalogue"))
    save("PermissionCatalogue", r)
    for member in (2, 4, 7):
        save("PermissionRepository.fetchStaffPermissions", r := demo.get(f"/admin/permissions/staff/{member}"))
        save("StaffPermissionsSnapshot", r)
    save("PermissionRepository.grant", demo.post("/admin/permissions/grant",
                                                 {"staff_id": 8, "permissions": ["fee.edit", "push.send"]}))
    save("PermissionRepository.revoke", demo.post("/admin/permissions/revoke",
                                                  {"staff_id": 8, "permissions": ["fee.edit", "push.send"]}))
    save("PermissionRepository.setScope", r := demo.post("/admin/permissions/scope",
                                                         {"staff_id": 7, "grantable_scope": ["fee.manage", "fee.edit"]}))
    save("PermissionScopeResult", r)
    save("StaffRepository.listInventoryItems", r := demo.get("/admin/inventory/all"))
    items = at(r, "data") or []
    save("InventoryItem", items)
    for item in items[:2]:
        save("StaffRepository.getInventoryItem", demo.get(f"/admin/inventory/{item.get('id')}"))
        save("StaffRepository.listInventoryHistory", h := demo.get(f"/admin/inventory/history/{item.get('id')}"))
        save("InventoryMovement", at(h, "data"))

    save("SubjectRepository.create", demo.post("/results/admin/subjects", {"subject_name": "Fuzz Studies"}))
    save("SubjectRepository.create", demo.post("/results/admin/subjects", {"subject_name": "Fuzz Studies"}))
    save("AnnouncementRepository.listAll", r := demo.get("/admin/communication/announcement/all"))
    save("StaffAnnouncement", at(r, "data"))
    save("AcademicApi.listClassTeachers", demo.get("/admin/class-teachers/"))
    save("AcademicApi.listActiveStaff", r := demo.get("/admin/staff/assignment/active-staff"))
    save("StaffOptions", at(r, "data"))
    save("AcademicApi.listSubjectTeachers", demo.get("/results/admin/subject-teachers"))
    save("AcademicApi.listSupervisorAssignments", demo.get("/admin/lesson-plans/assignments"))
    save("AcademicApi.assignClassTeacher", demo.post("/admin/class-teachers/", {"class_name": "SS1", "staff_id": 2}))
    save("SchoolRecordsApi.students", r := demo.get("/admin/students/"))
    save("SchoolRecordsApi.staff", demo.get("/admin/staff/"))
    save("SchoolRecordsApi.parents", demo.get("/admin/parents/"))
    save("SchoolRecordsApi.links", demo.get("/admin/parents/links"))
    first = at(r, "students", 0, "id")
    if first is not None:
        save("SchoolRecordsApi.student", demo.get(f"/admin/students/{first}"))
    save("SchoolRecordsApi.createStaff",
         demo.post("/admin/staff/create", {"full_name": "Fuzz Seed", "phone_number": "08039990001"}))

    save("NotificationRepository.fetchNotifications", r := demo.get("/admin/push/notifications", limit=100))
    save("NotificationList", r)
    notes = at(r, "data") or []
    save("AppNotification", notes)
    save("NotificationRepository.fetchUnreadCount", r := demo.get("/admin/push/notifications/unread-count"))
    save("NotificationCount", r)
    for note in notes:
        broadcast = at(note, "broadcast_id") or at(note, "data", "broadcast_id")
        if broadcast:
            save("NotificationRepository.fetchBroadcastMedia", m := demo.get(f"/admin/broadcast/{broadcast}/media"))
            save("NotificationMedia", m)
            save("BroadcastAttachment", at(m, "data"))
    if notes:
        save("NotificationRepository.markRead", demo.post(f"/admin/push/notifications/{notes[0].get('id')}/read"))
    save("AuthRepository.fetchMyPermissions", demo.get("/me/permissions"))


def sessions(demo):
    for phone, password in (("08030000001", "admin123"), ("08030000002", "teacher123"),
                            ("08030000003", "parent123"), ("08030000005", "change123")):
        reply = demo.sign_in(phone, password)
        save("AuthRepository.login", reply)
        save("SessionBody", reply)
        save("SessionChild", at(reply, "children"))
    demo.sign_in("08030000005", "change123")
    save("AuthRepository.changePassword",
         demo.post("/app/change-password", {"current_password": "change123", "new_password": "changed123"}))
    demo.sign_in("08030000002", "teacher123")
    save("StaffRepository.listMyClassTeachers", r := demo.get("/attendance/my-classes"))
    save("MyClassTeacher", at(r, "class_teachers"))
    reply = demo.post("/switch-shell", {"target_shell": "parent"})
    save("AuthRepository.switchShell", reply)
    save("SessionBody", reply)


def student(demo):
    demo.token = None
    save("StudentRepository.login", r := demo.post("/admin/cbt/student/login",
                                                    {"admission_number": "ZA/2024/14", "date_of_birth": "2013-05-14"}))
    save("Student", at(r, "student") or at(r, "data") or r)
    sid = at(r, "student", "id") or at(r, "data", "id") or 14
    save("StudentRepository.listExams", r := demo.get("/admin/cbt/student/exams", student_id=sid))
    exams = at(r, "data") or at(r, "exams") or []
    save("StudentExam", exams)
    save("StudentRepository.fetchPracticeOptions", r := demo.get("/admin/cbt/student/practice-options",
                                                                  student_id=sid))
    save("PracticeOptions", r)
    save("ExamPracticeOption", at(r, "exam_practice") or at(r, "exams"))
    save("StandalonePracticeOption", at(r, "standalone_practice") or at(r, "standalone"))
    save("StudentRepository.fetchEssayPaper", r := demo.get("/admin/cbt/exams/901/essay/view"))
    save("EssayPaper", r)
    for exam in exams[:2]:
        eid = exam.get("id") or exam.get("exam_id")
        start = demo.post("/admin/cbt/attempts/start", {"client_request_id": f"seed-{eid}", "exam_id": eid,
                                                        "student_id": sid, "mode": "exam"})
        save("StudentRepository.startAttempt", start)
        save("AttemptStart", start)
        aid = at(start, "attempt_id") or at(start, "data", "attempt_id") or at(start, "id")
        if not aid:
            continue
        save("StudentRepository.fetchAttemptQuestions", q := demo.get(f"/admin/cbt/attempts/{aid}/questions"))
        save("StudentCbtQuestion", at(q, "questions") or at(q, "data"))
        save("StudentRepository.syncAnswers",
             demo.post(f"/admin/cbt/attempts/{aid}/sync", {"answers": [{"question_id": 1, "chosen_option": "A"}]}))
        save("StudentRepository.submitAttempt", demo.post(f"/admin/cbt/attempts/{aid}/submit"))
        save("StudentRepository.fetchAnalysis", x := demo.get(f"/admin/cbt/attempts/{aid}/analysis"))
        save("AttemptAnalysis", at(x, "analysis") or x)
        save("MissedQuestion", at(x, "analysis", "missed") or at(x, "missed"))


def parent(demo):
    reply = demo.sign_in("08030000003", "parent123")
    save("Child", at(reply, "children"))
    term, session = "Second Term", "2025/2026"
    save("ParentRepository.schoolSettings", demo.get("/results/admin/settings/all"))
    for child in (12, 15):
        save("ParentRepository.childFeeBalance", r := demo.get(f"/admin/fee/balance/{child}"))
        save("ParentFeeBalance", r)
        save("ParentRepository.childFeeHistory", r := demo.get(f"/admin/fee/student/{child}", current_term_only="true"))
        save("FeePayment", at(r, "data"))
        save("ParentRepository.initiatePayment", r := demo.post("/admin/fee/paystack/init", {
            "student_id": child, "amount": 1500.0, "payment_purpose": "School Fees", "term": term, "session": session}))
        save("PaystackInitResult", r)
        if reference := at(r, "reference"):
            save("ParentRepository.paymentStatus", r := demo.get(f"/admin/fee/paystack/status/{reference}"))
            save("PaystackStatus", at(r, "data"))
        save("ParentRepository.childResults", r := demo.get(f"/results/student/{child}", term=term, session=session))
        save("ChildSubjectResult", at(r, "results"))
        save("ParentRepository.childResultPdfs", r := demo.get(f"/results/student/{child}/pdfs"))
        save("ResultPdf", at(r, "data"))
        save("ParentRepository.childAttendance", r := demo.get(f"/attendance/student/{child}", term=term,
                                                              session=session))
        save("ChildAttendanceRecord", at(r, "records"))
        save("ParentRepository.childAttendanceAnalytics", r := demo.get(f"/attendance/analytics/{child}"))
        save("ChildAttendanceAnalytics", at(r, "analytics"))
        save("ParentRepository.childCommunications", r := demo.get(f"/admin/communication/{child}"))
        save("ChildCommunicationEntry", at(r, "communications"))
        save("ParentRepository.childQrCode", r := demo.get(f"/attendance/qr/my/{child}"))
        save("ChildQrCode", r)
    save("ParentRepository.allAnnouncements", r := demo.get("/admin/communication/announcement/all"))
    save("Announcement", at(r, "data"))
    save("ParentRepository.latestAnnouncements", demo.get("/admin/communication/announcement/latest", limit="5"))
    save("ParentRepository.allClassTeachers", r := demo.get("/admin/class-teachers/"))
    save("ClassTeacher", at(r, "class_teachers"))
    save("ParentRepository.publicDocuments", demo.get("/admin/settings/documents/parent-students"))


def proprietor(demo):
    demo.sign_in("08030000004", "owner123")
    for path, reader in (("dashboard", "ProprietorDashboard"), ("attendance-summary", "ProprietorAttendanceSummary"),
                         ("results-summary", "ProprietorResultsSummary"), ("enrolment", "ProprietorEnrolmentData"),
                         ("fees-summary", "ProprietorFeesSummary"), ("statements/list", "ProprietorStatementItems"),
                         ("documents/list", "ProprietorDocuments")):
        reply = demo.get(f"/admin/proprietor/{path}")
        save(reader, reply)
        operation = {"attendance-summary": "attendanceSummary", "results-summary": "resultsSummary",
                     "fees-summary": "feesSummary", "statements/list": "statementsList",
                     "documents/list": "documentsList"}.get(path, path)
        save(f"ProprietorRepository.{operation}", reply)
    save("ProprietorRepository.classPerformance",
         r := demo.get("/results/class/JS1/performance", term=TERM, session=SESSION))
    save("ProprietorClassPerformance", r)
    proprietor_inventory(demo)


def proprietor_inventory(demo):
    """The proprietor's inventory tab, signed in as the proprietor."""
    save("ProprietorInventoryRow", at(demo.get("/admin/inventory/all"), "data"))
    save("ProprietorInventoryMove", at(demo.get("/admin/inventory/history/1"), "data"))
    save("ProprietorInventoryFilters", demo.get("/admin/inventory/filters"))
    for kind, period in (("activity", "all"), ("top_used", "last_30_days"), ("low", "all")):
        r = demo.get("/admin/inventory/report", kind=kind, period=period)
        save("ProprietorInventoryReport", r)
        save("ProprietorInventory.report", r)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for folder in CORPUS.glob("*"):
        for old in folder.glob("demo-*.json"):
            old.unlink()
    demo = Demo(sys.argv[1])
    try:
        sessions(demo)
        demo.sign_in("08030000001", "admin123")
        staff(demo)
        student(demo)
        parent(demo)
        proprietor(demo)
    finally:
        demo.close()
    print(f"{sum(len(v) for v in written.values())} replies for {len(written)} readers in {CORPUS}")


if __name__ == "__main__":
    main()
