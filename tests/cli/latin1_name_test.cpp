// A photo whose file name is not UTF-8 (written under Latin-1), named on the command line:
// the program opens it by the very bytes it was given and writes an export under such a
// name too; the JSON shows the name decoded, with U+FFFD for the byte that is not UTF-8.

#include "support/ScratchFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = QUILLET_PROGRAM;
const std::string kSamplePhoto = QUILLET_BINARY_DIR "/sample/sample.jpg";

struct Latin1Name : ::testing::Test
{
    ScratchFolder scratch{"quillet_latin1"};
    const fs::path folder = scratch.Path();
    fs::path photo;

    Latin1Name()
    {
        photo = folder / "caf\xE9.jpg";
        fs::copy_file(kSamplePhoto, photo);
    }

    // The program's exit status; its standard output in `out`.
    int Run(std::vector<std::string> arguments, std::string& out) const
    {
        arguments.push_back("--settings");
        arguments.push_back((folder / "no-such-profile.ini").string());
        const fs::path outPath = folder / "stdout.txt";
        const int status = RunProgramAsProcess(kProgram, arguments, [&] {
            const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDOUT_FILENO);
        });
        out = FileContents(outPath);
        fs::remove(outPath);
        return status;
    }
};

TEST_F(Latin1Name, infoOpensThePhotoByItsBytes)
{
    std::string out;
    ASSERT_EQ(Run({"--info", photo.string()}, out), 0) << out;
    EXPECT_NE(out.find("\"metadataResult\": 1"), std::string::npos) << out;
    EXPECT_NE(out.find("caf\xEF\xBF\xBD.jpg"), std::string::npos) << "shown with U+FFFD: " << out;
    // The exact bytes beside it, for a script that opens the file again; '/' left as it is.
    const std::string bytes = "\"pathBytes\": \"" + folder.string() + "/caf%E9.jpg\"";
    EXPECT_NE(out.find(bytes), std::string::npos) << bytes << " in " << out;
}

TEST_F(Latin1Name, aNameThatIsUtf8HasNoBytesBesideIt)
{
    const fs::path named = folder / "caf\xC3\xA9.jpg";
    fs::copy_file(kSamplePhoto, named);
    std::string out;
    ASSERT_EQ(Run({"--info", named.string()}, out), 0) << out;
    EXPECT_NE(out.find("caf\xC3\xA9.jpg"), std::string::npos) << out;
    EXPECT_EQ(out.find("pathBytes"), std::string::npos) << out;
}

TEST_F(Latin1Name, exportWritesUnderANameOfTheSameKind)
{
    std::string out;
    const fs::path output = folder / "\xE9tiquette.png";
    ASSERT_EQ(Run({"--export", output.string(), photo.string()}, out), 0) << out;
    EXPECT_EQ(FileContents(output).substr(1, 3), "PNG");
}

} // namespace
