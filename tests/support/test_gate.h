#pragma once

#include <QCoroTask>
#include <QObject>

namespace zorvi::test {

// A signal the test fires by hand, so that a coroutine can wait for "the server answered" or "the session
// was restored". Opening it releases every waiter at once; a gate destroyed unopened opens first.
class TestGate : public QObject {
    Q_OBJECT
public:
    ~TestGate() override;
    void open();

Q_SIGNALS:
    void opened();
};

// Completes once the gate opens.
QCoro::Task<> waitForGate(TestGate* gate);

}  // namespace zorvi::test
