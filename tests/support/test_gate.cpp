#include "tests/support/test_gate.h"

#include <qcorosignal.h>

namespace zorvi::test {

TestGate::~TestGate() {
    open();
}

void TestGate::open() {
    Q_EMIT opened();
}

QCoro::Task<> waitForGate(TestGate* gate) {
    co_await qCoro(gate, &TestGate::opened);
}

}  // namespace zorvi::test
