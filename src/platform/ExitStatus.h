#pragma once
// The process's exit statuses, shared by the window and the command-line modes.

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnusable = 1;
inline constexpr int kExitUsage = 2;
// The window cannot start: there is no display to show it on. A status of its own, so a
// script can tell it from a wrong invocation.
inline constexpr int kExitNoDisplay = 3;
