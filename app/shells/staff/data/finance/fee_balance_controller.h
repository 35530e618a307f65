#pragma once

#include <QCoroTask>
#include <QObject>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

// The balance of the student a fee form has chosen, for one term and session. A reply is applied only while
// it answers the latest read: one for a student no longer chosen (or a read started again) is dropped. A failed
// read keeps its message until the read is run again, so a form never takes a failure for "nothing owed".
class FeeBalanceController : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<ClassStudent> student{};
        bool loading = false;
        std::optional<FeeBalance> balance{};  // the chosen student's reply, once applied
        std::optional<QString> error{};       // the failed read's message

        // The chosen student's reply is in and is a balance (with or without a record).
        bool settled() const { return student && !loading && balance; }
        bool operator==(const State&) const = default;
    };

    explicit FeeBalanceController(ProviderContainer& container, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Chooses the student (none clears the choice) and reads that student's balance of the period.
    void choose(std::optional<ClassStudent> student, TermSession period);
    // Reads the chosen student's balance again: the retry of a failed read, the reload after a payment.
    void reload();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(quint64 read, qint64 studentId, TermSession period);
    void setState(State state);

    ProviderContainer& m_container;
    State m_state;
    TermSession m_period;
    quint64 m_read = 0;  // the latest read; older replies are dropped
};

}  // namespace zorvi
