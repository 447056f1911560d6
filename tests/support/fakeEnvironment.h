#pragma once

// An environment that the platform layer reads instead of the process's own, for as long as the
// object lives: only the variables a test sets exist, and the user database knows a home only
// when the test gives one. Nothing touches the real environment, which other threads may read.
// One object at a time.

#include "platform/os/osEnvironment.h"

#include <map>
#include <optional>
#include <string>

class tFakeEnvironment final : public OsEnvironment {
public:
    tFakeEnvironment();
    ~tFakeEnvironment() override;
    tFakeEnvironment(const tFakeEnvironment&) = delete;
    tFakeEnvironment& operator=(const tFakeEnvironment&) = delete;

    void set(const std::string& name, const std::string& value) { variables[name] = value; }
    void setAccountHome(std::optional<std::string> home) { account = std::move(home); }

    bool variable(const char* name, std::string* value) const override;
    bool accountHome(std::string* value) const override;

private:
    std::map<std::string, std::string> variables;
    std::optional<std::string> account;
    const OsEnvironment* previous;
};
