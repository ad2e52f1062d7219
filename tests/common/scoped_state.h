#pragma once
// Process-wide state a test changes for a while: each class sets it when made and puts
// back what was there when it goes, so that a check failing part-way leaves nothing
// behind for the tests after it.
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

// Records the texts of the message boxes and error boxes instead of showing them.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> messages;
    std::vector<std::string> errors;

private:
    MessageBoxes previous_;
};
