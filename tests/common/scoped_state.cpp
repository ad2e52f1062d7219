#include "tests/common/scoped_state.h"

#include <cstdlib>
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
    if (const char* old = std::getenv(name_.c_str()))
        saved_ = old;
    SetVariable(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { SetVariable(name_, saved_); }

MessageRecorder::MessageRecorder() : previous_(Messages())
{
    Messages().showMessage = [this](const std::string& text) { messages.push_back(text); };
    Messages().showError = [this](const std::string& text) { errors.push_back(text); };
}

MessageRecorder::~MessageRecorder() { Messages() = previous_; }
