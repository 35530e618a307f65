#pragma once

// What the screen benchmarks share: the offscreen application, a staff session over the fake backend, the median
// of a run's rounds and a window brought up to date.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "core/ui/theme.h"
#include "tests/support/fake_backend.h"

namespace zorvi::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until done() holds or a minute has passed; whether it holds.
template <typename Done>
bool waitUntil(Done done) {
    QElapsedTimer deadline;
    deadline.start();
    while (!done() && deadline.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// Lays out and paints what the window shows.
inline void settle(QWidget& window) {
    QCoreApplication::processEvents();
    static_cast<void>(window.grab());
}

// The benchmark's application: offscreen, in the program's theme.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : m_app(argc, argv) { Theme::apply(m_app); }

private:
    struct Offscreen {
        Offscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    };
    Offscreen m_offscreen;  // before the application, which reads it
    QApplication m_app;
};

// A staff member signed in over the fake backend: the container's client talks to it.
struct BenchStaffSession {
    test::FakeBackend backend;
    std::unique_ptr<ProviderContainer> container;

    // Starts the backend and signs in with these permissions (extra: further overrides); false, said on stderr,
    // when the backend does not start.
    bool start(QStringList permissions, std::optional<qint64> identityId = std::nullopt,
               std::vector<Override> extra = {}) {
        if (!backend.start()) {
            std::fprintf(stderr, "the fake backend did not start\n");
            return false;
        }
        AuthSession session;
        session.token = QStringLiteral("bench");
        session.shell = QStringLiteral("staff");
        session.permissions = std::move(permissions);
        session.identityId = identityId;
        extra.push_back(apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
            backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{})));
        extra.push_back(authSessionProvider.overrideWith([session](Ref&) { return readyTask(session); }));
        container = std::make_unique<ProviderContainer>(std::move(extra));
        return true;
    }
};

// Answers the n-th GET of path with replies[n], and every later one with the last; the count of GETs answered.
inline std::shared_ptr<std::atomic<int>> serveInTurn(test::FakeBackend& backend, const QString& path,
                                                     std::vector<QByteArray> replies) {
    auto served = std::make_shared<std::atomic<int>>(0);
    auto shared = std::make_shared<const std::vector<QByteArray>>(std::move(replies));
    backend.on("GET", path, [shared, served](const test::RecordedRequest&) {
        const size_t n = size_t(served->fetch_add(1));
        return test::FakeReply::json((*shared)[std::min(n, shared->size() - 1)]);
    });
    return served;
}

// Restarts clock whenever the provider's value arrives loaded. Listened before the screen's own listener, it marks
// the moment the parsed reply reaches the provider.
template <typename P>
Subscription restartOnArrival(ProviderContainer& container, const P& provider, QElapsedTimer& clock) {
    return container.listen(provider, [&clock](const auto& next) {
        if (next.hasValue() && !next.isLoading()) {
            clock.restart();
        }
    });
}

// The rows a list page showed after its last reload, and each reload's time.
template <typename Rows>
struct ReloadTimes {
    std::vector<double> times;
    Rows shown;
};

// Times rounds of a list page's reloads. Round 0 is the page's own first load (it may be answered before this
// starts); each later round calls reload(). A round ends once the backend has served again and current() holds the
// expected number of rows, other than the last round's; its time runs from the clock's last restart to the window
// laid out and painted. The times of the later rounds (the first also builds the page), or none when the rows did
// not arrive.
template <typename Reload, typename Current>
auto timeReloads(QWidget& window, int rounds, qsizetype rows, const std::atomic<int>& served,
                 const QElapsedTimer& clock, Reload reload, Current current)
    -> std::optional<ReloadTimes<decltype(current())>> {
    ReloadTimes<decltype(current())> result;
    for (int round = 0; round < rounds; ++round) {
        const int before = round == 0 ? 0 : served.load();
        if (round > 0) {
            reload();
        }
        waitUntil([&] { return served.load() != before && current().size() == rows && current() != result.shown; });
        if (current().size() != rows) {
            return std::nullopt;
        }
        settle(window);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        result.shown = current();
        if (round > 0) {
            result.times.push_back(ms);
        }
    }
    return result;
}

// Puts page alone in window, at size, and shows it; the window owns the page.
inline void showAlone(QWidget& window, QWidget* page, QSize size = QSize(1000, 720)) {
    window.resize(size);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
}

}  // namespace zorvi::bench
