#pragma once
// Process-wide state a test changes for a while: each class sets it when made and puts
// back what was there when it goes, so that a check failing part-way leaves nothing
// behind for the tests after it.
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/messages.h"

// An environment variable set to value, or unset for nullopt.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// An alarm that ends the test program after seconds, so that a call that blocks by
// mistake fails the run instead of hanging it; cancelled when the object goes.
class ScopedAlarm {
public:
    explicit ScopedAlarm(unsigned seconds);
    ~ScopedAlarm();
    ScopedAlarm(const ScopedAlarm&) = delete;
    ScopedAlarm& operator=(const ScopedAlarm&) = delete;
};

// The soft limit of a resource (RLIMIT_NOFILE, say) lowered to softLimit; throws
// std::system_error when the limit cannot be set.
class ScopedResourceLimit {
public:
    ScopedResourceLimit(int resource, rlim_t softLimit);
    ~ScopedResourceLimit();
    ScopedResourceLimit(const ScopedResourceLimit&) = delete;
    ScopedResourceLimit& operator=(const ScopedResourceLimit&) = delete;

private:
    int resource_;
    rlimit saved_ {};
};

// Records the texts of the message boxes and error boxes instead of showing them.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> messages;  // fixed messages, with or without details
    std::vector<std::string> details;   // the secondary texts of detailed messages
    std::vector<std::string> errors;

private:
    MessageBoxes previous_;
};
