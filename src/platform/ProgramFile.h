#pragma once
// The program's own file, as the system names it for the running process: where its
// modules and a portable profile are looked for beside it. Never from the command line, a
// search path or the environment, so that no other file can pass for it.

#include <filesystem>

// Empty when the system does not say (no /proc).
std::filesystem::path ProgramFile();
