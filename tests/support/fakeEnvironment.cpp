/*
 * Installs itself as the platform layer's environment on construction and puts the previous one
 * back on destruction; lookups see only what the test set.
 */
#include "tests/support/fakeEnvironment.h"

tFakeEnvironment::tFakeEnvironment() : previous(osSetEnvironment(this)) {}

tFakeEnvironment::~tFakeEnvironment() {
    osSetEnvironment(previous);
}

bool tFakeEnvironment::variable(const char* name, std::string* value) const {
    const auto found = variables.find(name ? name : "");
    if (found == variables.end()) return false;
    // A null value pointer turns either lookup into an existence check.
    if (value) *value = found->second;
    return true;
}

bool tFakeEnvironment::accountHome(std::string* value) const {
    if (!account) return false;
    if (value) *value = *account;
    return true;
}
