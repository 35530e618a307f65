// Preloaded (LD_PRELOAD) into the host program by the host's tests, it starts the program as two hard cases would:
// - a system short of threads: with ZORVI_REFUSED_THREADS set to a count, or to "all", the first threads the
//   program starts are refused, with EAGAIN as the system refuses them;
// - a cold font cache: fontconfig's first initialisation on a thread other than the main one is held (as a cold
//   cache holds it) until the main thread joins that thread or initialises fontconfig itself. Two
//   initialisations under way at once are reported on standard error.

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool refuseNextThread() {
    static std::atomic<long> refusalsLeft = [] {
        const char* setting = std::getenv("ZORVI_REFUSED_THREADS");
        if (!setting) {
            return 0L;
        }
        return std::strcmp(setting, "all") == 0 ? LONG_MAX : std::atol(setting);
    }();
    return refusalsLeft.fetch_sub(1) > 0;
}

bool onMainThread() {
    return gettid() == getpid();
}

struct FontInitialisation {
    std::mutex mutex;
    std::condition_variable changed;
    int underWay = 0;
    bool mainStarted = false;
    bool joining = false;
    pthread_t joined{};
};

FontInitialisation fonts;

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = nextDefinition<Create>("pthread_create");
    if (refuseNextThread()) {
        std::fputs("start-up shim: thread refused\n", stderr);
        return EAGAIN;
    }
    return create(thread, attributes, start, argument);
}

int pthread_join(pthread_t thread, void** result) {
    using Join = int (*)(pthread_t, void**);
    static const auto join = nextDefinition<Join>("pthread_join");
    {
        std::lock_guard lock(fonts.mutex);
        fonts.joining = true;
        fonts.joined = thread;
    }
    fonts.changed.notify_all();
    return join(thread, result);
}

// fontconfig's FcBool FcInit(void).
int FcInit() {
    using Init = int (*)();
    static const auto initialise = nextDefinition<Init>("FcInit");
    {
        std::unique_lock lock(fonts.mutex);
        if (fonts.underWay > 0) {
            std::fputs("start-up shim: fontconfig initialised on two threads at once\n", stderr);
        }
        ++fonts.underWay;
        if (onMainThread()) {
            fonts.mainStarted = true;
            fonts.changed.notify_all();
        } else {
            // Bounded, so that a program that never joins still ends.
            fonts.changed.wait_for(lock, std::chrono::seconds(10), [] {
                return fonts.mainStarted || (fonts.joining && pthread_equal(fonts.joined, pthread_self()));
            });
        }
    }
    const int initialised = initialise();
    {
        std::lock_guard lock(fonts.mutex);
        --fonts.underWay;
    }
    return initialised;
}

}  // extern "C"
