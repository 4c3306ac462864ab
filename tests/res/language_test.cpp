#include "res/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, followsTheFirstOfTheUsersLanguagesThatTheProgramSpeaks)
{
    const struct
    {
        QStringList uiLanguages;
        Language expected;
    } cases[] = {
        {{QStringLiteral("ja-JP"), QStringLiteral("ja-Jpan-JP"), QStringLiteral("ja")}, Language::kJapanese},
        {{QStringLiteral("ja_JP.UTF-8")}, Language::kJapanese},
        {{QStringLiteral("en-US"), QStringLiteral("en")}, Language::kEnglish},
        {{QStringLiteral("de-DE"), QStringLiteral("de")}, Language::kEnglish},
        // A LANGUAGE list: German first, Japanese before English.
        {{QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("en")}, Language::kJapanese},
        {{QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("ja")}, Language::kEnglish},
        {{QStringLiteral("C")}, Language::kEnglish},
        {{}, Language::kEnglish},
        // "jav" is Javanese, not Japanese.
        {{QStringLiteral("jav-ID")}, Language::kEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uiLanguages.join(u':').toStdString());
        EXPECT_EQ(LanguageForLocales(c.uiLanguages), c.expected);
    }
}

TEST(Language, aChoiceNamesItsLanguageWhateverTheLocale)
{
    EXPECT_EQ(LanguageForChoice(QStringLiteral("ja")), Language::kJapanese);
    EXPECT_EQ(LanguageForChoice(QStringLiteral(" EN ")), Language::kEnglish);
    // The tests run under C.UTF-8, which the program speaks in English.
    EXPECT_EQ(LanguageForChoice(QString()), Language::kEnglish);
    EXPECT_EQ(LanguageForChoice(QStringLiteral("de")), Language::kEnglish);
}

TEST(StringTable, givesEachNumberTheTextOfTheLanguageAskedFor)
{
    EXPECT_EQ(LoadResString(Ids::kFormPrint, Language::kJapanese), QString::fromUtf16(u"印刷"));
    EXPECT_EQ(LoadResString(Ids::kFormPrint, Language::kEnglish), QStringLiteral("Print"));
    // The program's name and the label's own captions are the same in both.
    for (const Ids id : {Ids::kAppTitle, Ids::kCaptionTitle, Ids::kCaptionAuthor})
        EXPECT_EQ(LoadResString(id, Language::kJapanese), LoadResString(id, Language::kEnglish));
    // Two messages that once shared a number keep their own texts.
    EXPECT_NE(LoadResString(Ids::kHelpMissing, Language::kEnglish),
              LoadResString(Ids::kProfileNotSaved, Language::kEnglish));
    EXPECT_TRUE(LoadResString(static_cast<Ids>(18), Language::kEnglish).isEmpty());

    SetLanguage(Language::kJapanese);
    EXPECT_EQ(LoadResString(Ids::kMenuFile), QString::fromUtf16(u"ファイル(&F)"));
    SetLanguage(Language::kEnglish);
    EXPECT_EQ(LoadResString(Ids::kMenuFile), QStringLiteral("&File"));
}

} // namespace
