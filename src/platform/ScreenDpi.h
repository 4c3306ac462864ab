#pragma once
// The logical resolution taken where there is no screen to ask (the command line, the
// tests) or the screen reports none: the usual desktop's 96 dots per inch.

inline constexpr int kFallbackDpi = 96;
