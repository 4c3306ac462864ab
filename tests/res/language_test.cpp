#include "res/FileErrors.h"
#include "res/FileWriteReason.h"
#include "res/StringTable.h"
#include "support/ScopedLanguage.h"

#include <cerrno>
#include <cstring>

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

// A file's error has one text whether the file was read or written: a write's reason says
// the words a read says, and the errors a write meets have words, not a bare number.
TEST(FileErrorTexts, oneTextPerErrorForReadingAndWriting)
{
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        const ScopedLanguage speaking(language);
        for (const int error : {ENOENT, ENOTDIR, EACCES, EISDIR, ELOOP, ENAMETOOLONG, ENOSPC, EDQUOT, EROFS, EIO, EFBIG}) {
            SCOPED_TRACE(::strerrorname_np(error));
            const QString text = FileErrorText(error);
            EXPECT_FALSE(text.contains(QString::fromLatin1(::strerrorname_np(error)))) << text.toStdString();
            EXPECT_EQ(FileWriteReasonText({error, "the write failed", FileWriteStep::Write}),
                      LoadResString(Ids::kWriteFailureReason).arg(LoadResString(Ids::kWriteStepWrite), text));
        }
    }
}

} // namespace
