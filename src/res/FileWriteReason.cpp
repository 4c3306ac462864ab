#include "res/FileWriteReason.h"

#include "res/FileErrors.h"
#include "res/StringTable.h"

#include <cerrno>
#include <cstring>

namespace {

// The step's text; a step of the contents' producer in its own (English) words.
QString StepText(const FileWriteResult& failure)
{
    const auto text = [](Ids id) { return LoadResString(id); };
    switch (failure.kind) {
    case FileWriteStep::Other: break;
    case FileWriteStep::Reach: return text(Ids::kWriteStepReach);
    case FileWriteStep::LinkChain: return text(Ids::kWriteStepLinkChain);
    case FileWriteStep::Folder: return text(Ids::kWriteStepFolder);
    case FileWriteStep::NotRegular: return text(Ids::kWriteStepNotRegular);
    case FileWriteStep::ReadOnly: return text(Ids::kWriteStepReadOnly);
    case FileWriteStep::ForeignLink: return text(Ids::kWriteStepForeignLink);
    case FileWriteStep::MakeFolder: return text(Ids::kWriteStepMakeFolder);
    case FileWriteStep::MakeTemporary: return text(Ids::kWriteStepMakeTemporary);
    case FileWriteStep::Owner: return text(Ids::kWriteStepOwner);
    case FileWriteStep::Permissions: return text(Ids::kWriteStepPermissions);
    case FileWriteStep::Write: return text(Ids::kWriteStepWrite);
    case FileWriteStep::PutInPlace: return text(Ids::kWriteStepPutInPlace);
    }
    return QString::fromStdString(failure.step);
}

// The system's errors that a write meets, in the table; any other in the system's words.
QString ErrorText(int error)
{
    switch (error) {
    case ENOSPC: return LoadResString(Ids::kSystemErrorNoSpace);
    case EDQUOT: return LoadResString(Ids::kSystemErrorQuota);
    case EACCES:
    case EPERM: return LoadResString(Ids::kSystemErrorAccess);
    case EROFS: return LoadResString(Ids::kSystemErrorReadOnlyDisk);
    case ENOENT: return LoadResString(Ids::kSystemErrorNoEntry);
    case ENOTDIR: return LoadResString(Ids::kSystemErrorNotFolder);
    case EISDIR: return LoadResString(Ids::kSystemErrorIsFolder);
    case ELOOP: return LoadResString(Ids::kSystemErrorLinkLoop);
    case EIO: return LoadResString(Ids::kSystemErrorIo);
    case EFBIG: return LoadResString(Ids::kSystemErrorTooLarge);
    case ENAMETOOLONG: return LoadResString(Ids::kSystemErrorNameTooLong);
    default: return FileErrorText(error); // not the C library's words, which follow its own locale
    }
}

} // namespace

QString FileWriteReasonText(const FileWriteResult& failure)
{
    return LoadResString(Ids::kWriteFailureReason).arg(StepText(failure), ErrorText(failure.error));
}
