// The programs behind the platform layer's file dialog, alerts and launcher on Linux, which has
// none of its own: a dialog or an alert is shown by `zenity`, or by `kdialog` where zenity is
// missing, so that users of those desktops get their own dialogs; where neither is installed the
// kit draws its own (kitMessageBox.h, kitFileChooser.h). A file or web address is opened with `xdg-open`. The
// first X11 frame registers them (each only where nothing is registered yet); neither program is needed to
// build or test.
//
// A program is looked up on PATH as the platform's environment gives it (osEnvironment.h) and
// started with posix_spawn from an argument vector, never through a shell; outside text (titles,
// names, paths) is glued to its option ("--filename=...") or, where it stands alone, made to start
// with "./" when it would begin with "-", so that no text can read as an option. A dialog or an
// alert waits for the program while the open editor windows stay drawn (and take no input); the
// launcher does not wait, and the programs it started are reaped at a later idle of an X11 frame.
//
// Nothing is shown inside a host's audio call (vstInAudioCall) or without a display (DISPLAY unset
// or empty): the dialog is cancelled, the alert unanswered, the launch refused. Without xdg-open
// the launch is refused, with the request's noProgram set for the caller's warning line; the
// runner itself logs nothing. A launch that finds no xdg-open, or whose xdg-open ends with a
// failure (no viewer for the file), is told in an alert that gives the full path and copies it to
// the clipboard on request: a user without a viewer can still paste the path into one.
#pragma once

#include "platform/os/osAlert.h"
#include "platform/os/osFileDialog.h"
#include "platform/os/osLauncher.h"

#include <string>
#include <vector>

namespace VSTGUI {

// What shows a dialog or an alert now: nothing inside a host's audio call or without a display;
// zenity, else kdialog, where PATH holds one (*program: its path); else the kit's own.
enum class DialogRunner { none, zenity, kdialog, kit };
DialogRunner dialogRunner(std::string* program = nullptr);

// The argument vectors, the program's name first. Save dialogs ask before overwriting (zenity
// with its option, kdialog by itself); an open dialog starts in the folder, a save dialog at the
// proposed name there; each type is one filter, then all files when asked for.
std::vector<std::string> zenityFileDialogArgs(const OsFileDialogRequest& request);
std::vector<std::string> kdialogFileDialogArgs(const OsFileDialogRequest& request);
// The alert's style and its buttons in order (at most three; empty when there are more).
std::vector<std::string> zenityAlertArgs(const OsAlertRequest& request);
std::vector<std::string> kdialogAlertArgs(const OsAlertRequest& request);
std::vector<std::string> launcherArgs(const OsLaunchRequest& request);

// The alert's answer from the program's exit status (-1: it did not end normally) and what it
// printed: kOsAlertFirstButton + the button's index, or kOsAlertNoAnswer.
int zenityAlertAnswer(const OsAlertRequest& request, int status, const std::string& output);
int kdialogAlertAnswer(const OsAlertRequest& request, int status);

// The seams' handlers.
bool runFileDialogProgram(const OsFileDialogRequest& request, std::vector<std::string>* chosen);
int runAlertProgram(const OsAlertRequest& request);
bool runLauncherProgram(const OsLaunchRequest& request);

// Reaps the programs the launcher started that have ended; never waits. A program that failed
// has its target told as when no program was found.
void reapLaunchedPrograms();

// Registers the three handlers, each where none is registered.
void installChildRunner();

// The executable file `name` in the first absolute folder of PATH that holds one.
bool findProgram(const std::string& name, std::string* path);

} // namespace VSTGUI
