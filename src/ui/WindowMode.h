#pragma once
// The window mode: the program's run in its window, from the toolkit's start to the
// process's exit status.

#include "ui/QuilletApp.h"

// Starts the toolkit on a display with the arguments qtArgc and qtArgv (the program's
// name alone: our own options are read before), runs the window until it closes and
// returns the exit status. Without a display that the toolkit can reach, says so on
// standard error and returns kExitNoDisplay.
int RunWindow(int& qtArgc, char** qtArgv, const CQuilletApp::StartOptions& start);
