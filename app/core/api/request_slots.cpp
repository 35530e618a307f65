/*
 * Hands a limited number of slots to coroutines and queues the rest. A free slot is counted in
 * await_ready; otherwise the awaiter queues itself until release or close sets its outcome and
 * posts its resume. await_resume turns a grant into a Lease, whose end gives the slot back.
 */
#include "core/api/request_slots.h"

#include <QTimer>

namespace zorvi {

RequestSlots::Lease& RequestSlots::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        // The slot held so far goes back first, or its count would never drop.
        if (m_slots) {
            m_slots->release();
        }
        m_slots = std::move(other.m_slots);
    }
    return *this;
}

RequestSlots::Lease::~Lease() {
    if (m_slots) {
        m_slots->release();
    }
}

RequestSlots::Awaiter RequestSlots::acquire() {
    return Awaiter(shared_from_this());
}

void RequestSlots::close() {
    m_closed = true;
    std::deque<Awaiter*> waiting;
    waiting.swap(m_waiting);
    for (Awaiter* awaiter : waiting) {
        resumeLater(awaiter, false);
    }
}

void RequestSlots::release() {
    if (!m_waiting.empty() && !m_closed) {
        // The slot passes straight to the longest waiter.
        Awaiter* next = m_waiting.front();
        m_waiting.pop_front();
        resumeLater(next, true);
        return;
    }
    // The count drops just when no one takes over: with a limit of 6, a slot passed on above
    // leaves it at 6.
    --m_inUse;
}

void RequestSlots::resumeLater(Awaiter* awaiter, bool granted) {
    awaiter->m_granted = granted;
    // On a later turn: the releasing coroutine is still running, and must not be re-entered.
    QTimer::singleShot(0, [handle = awaiter->m_handle] { handle.resume(); });
}

bool RequestSlots::Awaiter::await_ready() {
    if (m_slots->m_closed) {
        // Ready without a grant, so await_resume returns nothing.
        return true;
    }
    if (m_slots->m_inUse < m_slots->m_limit) {
        ++m_slots->m_inUse;
        m_granted = true;
        return true;
    }
    return false;
}

void RequestSlots::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    m_handle = handle;
    m_slots->m_waiting.push_back(this);
}

std::optional<RequestSlots::Lease> RequestSlots::Awaiter::await_resume() {
    if (!m_granted) {
        return std::nullopt;
    }
    return Lease(m_slots);
}

}  // namespace zorvi
