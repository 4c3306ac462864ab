/*
 * Keeps the state of one label and turns it into texts for drawing. Settings, finished photo loads
 * and typed text write the members, and the text functions compose from those members on each
 * call, so a change needs no refresh step here. Title and photographer share one commit rule and
 * differ only in target and length limit.
 */
#include "label/Label.h"

#include "label/LensList.h"
#include "text/TextRules.h"

#include <utility>

TextCommit CommitUserText(QString& labelText, const QString& typed, int maxLength)
{
    if (typed == labelText)
        return TextCommit::Unchanged;
    // Cleaning comes before the cut, so dropped control characters do not use up maxLength.
    const QString cleaned = StripControlChars(typed).left(maxLength);
    // Only a blank text with something in it, such as spaces, is refused; an empty one goes on and
    // clears the label's text.
    if (!cleaned.isEmpty() && IsBlankText(cleaned))
        return TextCommit::Refused;
    labelText = cleaned;
    return TextCommit::Committed;
}

QString PrintJobName(const QString& photoPath, const QString& title)
{
    if (!IsBlankText(title))
        return title;
    const QString fileName = FileNameOf(photoPath);
    // Without a photo either, the job goes by the program's name.
    return fileName.isEmpty() ? LoadResString(Ids::kAppTitle) : fileName;
}

Label Label::FromSettings(const AppSettings& settings)
{
    Label label;
    label.photographer_ = settings.photographerName;
    label.lens_ = settings.currentLensName;
    label.shown_ = ShownFieldsOf(settings);
    return label;
}

LoadVerdict Label::TakePhoto(const QString& path, PhotoLoadOutcome outcome)
{
    const LoadVerdict verdict = JudgeLoadResult(outcome.loadResult);
    // Leaves before any member is written, so an unusable load cannot mix with the photo already
    // held.
    if (verdict == LoadVerdict::Unusable)
        return verdict;
    if (outcome.shootingInfoFilled)
        fields_ = std::move(outcome.shootingInfo);
    thumbnail_ = std::move(outcome.thumbnail);
    // Set on each accepted load, so a later photo that fits clears the flag.
    outOfMemory_ = verdict == LoadVerdict::OutOfMemoryThenRefresh;
    photoPath_ = path;
    return verdict;
}

PhotoShape Label::Photo() const
{
    return {thumbnail_.thumbnailWidth, thumbnail_.thumbnailHeight, fields_.orientationKnown, fields_.orientation};
}

TextCommit Label::CommitTitle(const QString& typed)
{
    return CommitUserText(title_, typed, kMaxTitleLength);
}

TextCommit Label::CommitPhotographer(const QString& typed)
{
    return CommitUserText(photographer_, typed, kMaxPhotographerLength);
}

void Label::ChooseLens(const QString& name)
{
    lens_ = ChosenLensName(name);
}

InfoLines Label::ComposeInfoLines() const
{
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments.
    return ::ComposeInfoLines(fields_, shown_, lens_, photoPath_);
}

LabelTexts Label::Texts() const
{
    return {ComposeInfoLines(), title_, photographer_};
}
