#include "shells/staff/data/staff_loaders.h"

#include <stdexcept>

#include "shells/staff/data/staff_providers.h"

namespace zorvi {

namespace {

// Released when no screen watches them.
constexpr Lifetime kReleased = Lifetime::AutoDispose;

// The profile the server gave, or the default when the server answered that it has none. A load that failed
// (no connection, a time-out, a server error) is an error: the screens then use the default and say so, and
// since the failure is not kept once they stop watching, the next screen that needs the profile asks again.
// The repository is kept alive until the call is over.
QCoro::Task<AssessmentProfile> profileOrDefault(Ref ref,
                                                [[maybe_unused]] std::shared_ptr<const StaffRepository> repository,
                                                QCoro::Task<ApiResult<AssessmentProfile>> call) {
    ApiResult<AssessmentProfile> result = co_await call;
    if (const ApiError* error = result.errorIf()) {
        const bool failed = !error->isServerRejection() || error->statusCode().value_or(0) >= 500;
        if (failed) {
            throw std::runtime_error(error->message().toStdString());
        }
        co_return defaultAssessmentProfile();
    }
    // A profile the server gave (or told it has none) is kept for the session.
    if (ref.mounted()) {
        ref.keepAlive();
    }
    co_return std::move(result).data();
}

using SignatureCheck = QCoro::Task<ApiResult<SignatureStatus>> (StaffRepository::*)(QString) const;

QCoro::Task<bool> signatureOnFile(QCoro::Task<SignatureStatus> status) {
    co_return (co_await status).hasSignature;
}

QCoro::Task<bool> loadSignature(Ref& ref, SignatureCheck check) {
    const std::optional<qint64> staffId = ref.watch(authSessionProvider, &staffIdOf);
    if (!staffId) {
        return readyTask(false);
    }
    return signatureOnFile(loadFromStaffRepository(
        ref, [check, key = QString::number(*staffId)](const StaffRepository& r) { return (r.*check)(key); }));
}

}  // namespace

size_t qHash(const AttendanceRecordsKey& key, size_t seed) {
    return qHashMulti(seed, key.className.has_value(), key.className.value_or(QString()), key.session, key.term);
}

size_t qHash(const ClassScoresKey& key, size_t seed) {
    return qHashMulti(seed, key.className, key.session, key.subject, key.term);
}

// The table of loaders: provider, lifetime and key, and the one repository operation it reads.

const FutureProviderFamily<QList<AttendanceRecord>, AttendanceRecordsKey> attendanceRecordsProvider(
    [](Ref& ref, AttendanceRecordsKey key) {
        return loadFromStaffRepository(ref, [&key](const StaffRepository& r) {
            return r.listAttendance(key.className, {.term = key.term, .session = key.session});
        });
    });

const FutureProviderFamily<QList<CommunicationEntry>, qint64> studentCommunicationsProvider([](Ref& ref,
                                                                                               qint64 studentId) {
    return loadFromStaffRepository(
        ref, [studentId](const StaffRepository& r) { return r.listStudentCommunications(studentId); });
});

const FutureProvider<QList<LibraryDocument>> documentLibraryProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listDocuments(); });
});

const FutureProvider<QrStatusResponse> qrStatusProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.qrStatus(); });
});

const FutureProvider<QList<QrFailedDelivery>> qrFailedDeliveriesProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.qrFailedDeliveries(); });
});

const FutureProviderFamily<QrStudentStatus, qint64> qrStudentStatusProvider(
    [](Ref& ref, qint64 studentId) {
        return loadFromStaffRepository(
            ref, [studentId](const StaffRepository& r) { return r.qrStatusForStudent(studentId); });
    },
    kReleased);

const FutureProviderFamily<AssessmentProfile, QString> assessmentProfileProvider(
    [](Ref& ref, QString className) {
        // The current term and session if known; watched, so the profile is asked again once they arrive.
        const std::optional<TermSession> current = ref.watch(
            currentTermSessionProvider, [](const AsyncValue<TermSession>& value) -> std::optional<TermSession> {
                return value.hasValue() && !value.hasError() ? std::optional(value.value()) : std::nullopt;
            });
        const TermSession known = current.value_or(TermSession{});
        std::shared_ptr<const StaffRepository> repository = ref.watch(staffRepositoryProvider);
        auto call = repository->fetchAssessmentProfile(className, known.term, known.session);
        return profileOrDefault(ref, std::move(repository), std::move(call));
    },
    kReleased);

const FutureProviderFamily<QList<ResultRow>, ClassScoresKey> classScoresProvider([](Ref& ref, ClassScoresKey key) {
    return loadFromStaffRepository(ref, [&key](const StaffRepository& r) {
        return r.fetchClassScores(key.className, key.subject, key.term, key.session);
    });
});

const FutureProvider<QList<PendingReportCard>> pendingReportCardsProvider(
    [](Ref& ref) {
        return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listPendingReportCards(); });
    },
    kReleased);

const FutureProviderFamily<ReportCardDraft, qint64> reportCardDraftProvider(
    [](Ref& ref, qint64 draftId) {
        return loadFromStaffRepository(ref,
                                       [draftId](const StaffRepository& r) { return r.getReportCardDraft(draftId); });
    },
    kReleased);

const FutureProvider<bool> teacherSignatureProvider(
    [](Ref& ref) { return loadSignature(ref, &StaffRepository::teacherSignatureExists); }, kReleased);

const FutureProvider<bool> principalSignatureProvider(
    [](Ref& ref) { return loadSignature(ref, &StaffRepository::principalSignatureExists); }, kReleased);

}  // namespace zorvi
