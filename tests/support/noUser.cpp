// A test program has nobody in front of it: an alert that no test answers gets no answer and a
// file dialog is cancelled at once, instead of the kit's own box or chooser waiting for a click
// that never comes. Tests that show the real ones call them themselves, and tAlertRecorder and
// tChooser stand in for the user where a test answers.
#include "platform/os/osAlert.h"
#include "platform/os/osFileDialog.h"

namespace {

[[maybe_unused]] const bool nobodyAnswers = [] {
    osSetAlertHandler([](const OsAlertRequest&) { return kOsAlertNoAnswer; });
    osSetFileDialog([](const OsFileDialogRequest&, std::vector<std::string>*) { return false; });
    return true;
}();

} // namespace
