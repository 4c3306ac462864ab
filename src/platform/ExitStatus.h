#pragma once
// The process's exit statuses, shared by the window and the command-line modes.

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnusable = 1;
inline constexpr int kExitUsage = 2;
