// A test program has nobody in front of it: an alert that no test answers gets no answer at once,
// instead of the kit's own box waiting for a click that never comes. Tests that show the real box
// call it themselves, and tAlertRecorder stands in for the user where a test answers.
#include "platform/os/osAlert.h"

namespace {

[[maybe_unused]] const bool nobodyAnswers = [] {
    osSetAlertHandler([](const OsAlertRequest&) { return kOsAlertNoAnswer; });
    return true;
}();

} // namespace
