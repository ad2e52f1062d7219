/*
 * One Plan, guarded by planMutex, is shared by the wrappers and the arming calls. BeforeOpen and
 * BeforeReadFrom fill it, each wrapped call checks it and may take its action, and Disarm resets
 * it. Actions are taken under the lock but run after releasing it, so an action that itself opens
 * or reads the file passes back through the wrappers without deadlocking.
 */
#include "tests/robustness/file_race_hook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <mutex>
#include <set>
#include <utility>

extern "C" {
// The linker's --wrap option resolves these __real_ names to the unwrapped library functions.
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
ssize_t __real_pread(int fd, void* buffer, size_t count, off_t offset);
ssize_t __real_pread64(int fd, void* buffer, size_t count, off_t offset);
}

namespace file_race {
namespace {

struct Plan {
    std::string path;
    int opensLeft = 0;  // the open that runs openAction is the one that brings this to 0
    std::function<void()> openAction;
    off_t readOffset = 0;
    std::function<void()> readAction;
    std::set<int> descriptors;  // opened by path since arming
    // Counted by Take, so ActionsRun reports actions taken even if one is still running.
    int actionsRun = 0;
};

std::mutex planMutex;
// The single plan for the whole process; every access holds planMutex.
Plan plan;

// Takes the action out of the plan so that it runs once, and outside the lock.
std::function<void()> Take(std::function<void()>& action)
{
    ++plan.actionsRun;
    // Leaving null behind makes the arming conditions fail from now on, so each armed action runs
    // at most once.
    return std::exchange(action, nullptr);
}

void RunBeforeOpen(const char* path)
{
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(planMutex);
        // Paths compare as exact strings. The count drops only on matching opens while an open
        // action is armed: with nth 2, the first match leaves 1 and the second reaches 0 and takes
        // the action.
        if (plan.openAction && plan.path == path && --plan.opensLeft == 0)
            action = Take(plan.openAction);
    }
    if (action)
        action();
}

void RememberDescriptor(const char* path, int fd)
{
    const std::lock_guard<std::mutex> lock(planMutex);
    // Failed opens (negative fd) are not recorded; descriptors are noted only while a read action
    // waits for that path.
    if (fd >= 0 && plan.readAction && plan.path == path)
        plan.descriptors.insert(fd);
}

void RunBeforeRead(int fd, off_t offset)
{
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(planMutex);
        // The first pread on a recorded descriptor at readOffset or beyond takes the action;
        // earlier offsets pass through untouched.
        if (plan.readAction && offset >= plan.readOffset && plan.descriptors.count(fd) != 0)
            action = Take(plan.readAction);
    }
    if (action)
        action();
}

// One open through the plan: the action armed for it first, the descriptor noted after.
int OpenThroughPlan(int (*realOpen)(const char*, int, ...), const char* path, int flags, va_list arguments)
{
    // open carries a mode argument only with O_CREAT or O_TMPFILE, and mode_t travels promoted to
    // int through the variadic list, so it is read as int only then.
    const mode_t mode
            = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    // Running before the real open lets that open see the file as the action left it.
    RunBeforeOpen(path);
    const int fd = realOpen(path, flags, mode);
    RememberDescriptor(path, fd);
    return fd;
}

}  // namespace

// path is shared by both kinds of action, so arming here for another path also redirects an armed
// read action.
void BeforeOpen(const std::string& path, int nth, std::function<void()> action)
{
    const std::lock_guard<std::mutex> lock(planMutex);
    plan.path = path;
    plan.opensLeft = nth;
    plan.openAction = std::move(action);
}

void BeforeReadFrom(const std::string& path, off_t offset, std::function<void()> action)
{
    const std::lock_guard<std::mutex> lock(planMutex);
    plan.path = path;
    plan.readOffset = offset;
    plan.readAction = std::move(action);
    // Cleared so only descriptors opened after this arming can trigger the read action.
    plan.descriptors.clear();
}

int ActionsRun()
{
    const std::lock_guard<std::mutex> lock(planMutex);
    return plan.actionsRun;
}

void Disarm()
{
    const std::lock_guard<std::mutex> lock(planMutex);
    // Resetting to a fresh Plan also sets actionsRun back to 0.
    plan = Plan {};
}

}  // namespace file_race

extern "C" {

int __wrap_open(const char* path, int flags, ...)
{
    va_list arguments;
    // The variadic arguments are collected here so the optional mode can be forwarded to the real
    // open.
    va_start(arguments, flags);
    const int fd = file_race::OpenThroughPlan(__real_open, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int __wrap_open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = file_race::OpenThroughPlan(__real_open64, path, flags, arguments);
    va_end(arguments);
    return fd;
}

ssize_t __wrap_pread(int fd, void* buffer, size_t count, off_t offset)
{
    // The action runs before the real pread, which then reads whatever the action left in the
    // file.
    file_race::RunBeforeRead(fd, offset);
    return __real_pread(fd, buffer, count, offset);
}

ssize_t __wrap_pread64(int fd, void* buffer, size_t count, off_t offset)
{
    file_race::RunBeforeRead(fd, offset);
    return __real_pread64(fd, buffer, count, offset);
}

}  // extern "C"
