#pragma once
// A test that reads the texts of one language.

#include "res/StringTable.h"

#include <gtest/gtest.h>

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

// For a whole test program: its texts in one language, whatever the locale the tests run
// under. A test of the other language's texts chooses it itself (ScopedLanguage).
class LanguageEnvironment : public ::testing::Environment
{
public:
    explicit LanguageEnvironment(Language language) : language_(language) {}
    void SetUp() override { SetLanguage(language_); }

private:
    Language language_;
};
