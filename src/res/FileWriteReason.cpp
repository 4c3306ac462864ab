/*
 * Turns the result of a failed file write into one sentence in the current language, made of the
 * step that failed and the system's reason for it.
 */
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
    // Each kind with a text returns from inside the switch. Other leaves it and falls through to
    // the step's own words, as would a kind that has no case here.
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

} // namespace

QString FileWriteReasonText(const FileWriteResult& failure)
{
    // With the step Write and the error ENOSPC the English text is "the write failed (no space is
    // left on the disk)".
    return LoadResString(Ids::kWriteFailureReason).arg(StepText(failure), FileErrorText(failure.error));
}
