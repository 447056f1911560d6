#pragma once

// The scripted menu presenter of the kit's tests is the chooser (chooser.h), which answers file
// dialogs as well.

#include "tests/support/chooser.h"

using tMenuPresenter = tChooser;
