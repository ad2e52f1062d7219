/*
 * Each class changes one piece of process state in its constructor and, in its destructor, puts
 * back what the constructor found or cancels what it started.
 */
#include "tests/common/scoped_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name,
                                                     const std::optional<std::string>& value)
    : name_(std::move(name))
{
    // An unset variable leaves saved_ empty, so the destructor unsets it again instead of setting
    // it to an empty text.
    if (const char* old = std::getenv(name_.c_str()))
        saved_ = old;
    SetVariable(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { SetVariable(name_, saved_); }

ScopedAlarm::ScopedAlarm(unsigned seconds) { ::alarm(seconds); }

// alarm(0) cancels any alarm still pending.
ScopedAlarm::~ScopedAlarm() { ::alarm(0); }

ScopedResourceLimit::ScopedResourceLimit(int resource, rlim_t softLimit) : resource_(resource)
{
    if (::getrlimit(resource_, &saved_) != 0)
        throw std::system_error(errno, std::generic_category(), "getrlimit");
    // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the
    // soft limit back to its saved value.
    rlimit lowered = saved_;
    lowered.rlim_cur = softLimit;
    if (::setrlimit(resource_, &lowered) != 0)
        throw std::system_error(errno, std::generic_category(), "setrlimit");
}

ScopedResourceLimit::~ScopedResourceLimit() { ::setrlimit(resource_, &saved_); }

MessageRecorder::MessageRecorder() : previous_(Messages())
{
    // The handlers capture this; the destructor restores the saved handlers, so no handler is left
    // pointing at a recorder that is gone.
    Messages().showMessage = [this](const std::string& text) { messages.push_back(text); };
    Messages().showError = [this](const std::string& text) { errors.push_back(text); };
    Messages().showDetailedMessage = [this](const std::string& text, const std::string& detail) {
        messages.push_back(text);
        details.push_back(detail);
    };
}

MessageRecorder::~MessageRecorder() { Messages() = previous_; }
