#pragma once
// A test that reads the texts of one language.

#include "res/StringTable.h"

// Speaks `language` while it lives, and the language before it afterwards.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(Language language) : previous_(CurrentLanguage()) { SetLanguage(language); }
    ~ScopedLanguage() { SetLanguage(previous_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    Language previous_;
};
