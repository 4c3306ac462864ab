#pragma once
// The frame every dialog of the program asks the window manager for.

#include <Qt>

// A title bar with the system menu and a close box, and nothing else: a dialog is
// answered or closed, never minimised or enlarged. CustomizeWindowHint makes the list
// exact, so the toolkit adds none of its default buttons to the hints the window manager
// reads.
inline constexpr Qt::WindowFlags kDialogFrameFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
