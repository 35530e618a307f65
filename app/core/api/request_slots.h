#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace zorvi {

// Admits at most `limit` requests at a time; the others wait their turn in order of arrival. Qt opens
// at most six connections to one host and queues the rest itself, with their time-outs already running;
// waiting here instead means a request's connect phase starts only when a connection is free for it.
//
// Held by shared_ptr: a waiting coroutine keeps the slots alive after their client is gone.
class RequestSlots : public std::enable_shared_from_this<RequestSlots> {
public:
    class Awaiter;

    // Returns a held slot to the slots when it goes.
    class Lease {
    public:
        Lease() = default;
        explicit Lease(std::shared_ptr<RequestSlots> slots) : m_slots(std::move(slots)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();

    private:
        std::shared_ptr<RequestSlots> m_slots;
    };

    explicit RequestSlots(int limit) : m_limit(limit) {}

    // `co_await slots->acquire()` completes with a held slot, or with none once the slots were closed.
    Awaiter acquire();
    // Every waiter resumes without a slot; later acquires get none.
    void close();

    int inUse() const { return m_inUse; }
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    void release();
    void resumeLater(Awaiter* awaiter, bool granted);

    int m_limit;
    int m_inUse = 0;
    bool m_closed = false;
    std::deque<Awaiter*> m_waiting;
};

class RequestSlots::Awaiter {
public:
    explicit Awaiter(std::shared_ptr<RequestSlots> slots) : m_slots(std::move(slots)) {}

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    // The held slot, or nothing when the slots were closed.
    std::optional<Lease> await_resume();

private:
    friend class RequestSlots;

    std::shared_ptr<RequestSlots> m_slots;
    std::coroutine_handle<> m_handle;
    bool m_granted = false;
};

}  // namespace zorvi
