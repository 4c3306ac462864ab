// Why a photo cannot be used, as the command line and the series window both say it: the
// file's own trouble first, else one line for what its contents are, in the language of
// the interface.

#include "support/ScopedLanguage.h"

#include "label/PhotoLoadOutcome.h"

#include "metadata/PhotoMetadataReader.h"
#include "res/FileErrors.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(UnusablePhotoReason, namesTheFilesTroubleElseOneLineOfWhyItsContentsCannotBeUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.jpg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a photo");
    }
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));

    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        const ScopedLanguage speaking(language);
        SCOPED_TRACE(language == Language::kJapanese ? "ja" : "en");
        const auto firstLine = [](Ids id) {
            return LoadResString(id).replace(u'\r', u'\n').section(u'\n', 0, 0);
        };
        const struct
        {
            QString path;
            int loadResult;
            QString reason;
            int fileError;
        } cases[] = {
            // A file that cannot be opened is said so, whatever the load made of it.
            {missing, LoadResult::kPhotoTooWide, FileErrorText(ENOENT), ENOENT},
            {dir.path(), MetadataResult::kReadFailed, FileErrorText(EISDIR), EISDIR},
            {file, MetadataResult::kReadFailed, firstLine(Ids::kUnusableFile), 0},
            {file, LoadResult::kPhotoTooWide, firstLine(Ids::kPhotoTooWide), 0},
            {file, LoadResult::kPhotoTooLarge, LoadResString(Ids::kCliPhotoTooLarge).arg(256), 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason.toStdString());
            int fileError = -1;
            const QString reason = UnusablePhotoReason(c.path, &fileError, c.loadResult);
            EXPECT_EQ(reason, c.reason);
            EXPECT_FALSE(reason.contains(u'\n') || reason.contains(u'\r')) << "one line";
            EXPECT_EQ(fileError, c.fileError);
        }
    }
}

} // namespace
