#include "tools/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace {
struct Registry {
    std::mutex lock;
    std::set<std::string> names;
    bool interrupted = false;
};

// Never destroyed: the waiting thread may use it while the process exits.
Registry& TheRegistry()
{
    static Registry* const registry = new Registry;
    return *registry;
}

sigset_t InterruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void WaitAndClean(sigset_t signals, std::promise<void> started)
{
    started.set_value();
    int signal = SIGTERM;
    while (sigwait(&signals, &signal) != 0) { }
    Registry& registry = TheRegistry();
    registry.lock.lock();  // held to the end: no new temporary after this
    registry.interrupted = true;
    for (const std::string& name : registry.names)
        ::unlink(name.c_str());
    ::_exit(128 + signal);
}
}  // namespace

void RemoveTemporariesOnInterrupt()
{
    const sigset_t signals = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Waits until the thread runs: a program that ends at once (a usage error) must not end
    // while the thread is still being set up, which leaves its set-up memory behind.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    std::thread(WaitAndClean, signals, std::move(started)).detach();
    running.wait();
}

int CreateRegisteredFile(const std::string& name, int flags, mode_t mode)
{
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    if (registry.interrupted) {
        errno = EINTR;
        return -1;
    }
    const int descriptor = ::open(name.c_str(), flags, mode);
    if (descriptor >= 0)
        registry.names.insert(name);
    return descriptor;
}

void ForgetRegisteredFile(const std::string& name)
{
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    registry.names.erase(name);
}
