#pragma once
// One label as every front end builds it: the photo it was made from (the load's
// outcome), its title, photographer and lens, and which shooting items it shows, with
// the rules that take user text into it. The window holds one, a series many, and the
// command line builds one per photo; they only show and print what it says.

#include "image/PhotoThumbnail.h"
#include "label/LabelArithmetic.h"
#include "label/LabelTexts.h"
#include "label/PhotoLoadOutcome.h"
#include "settings/AppSettings.h"
#include "shootinginfo/InfoComposer.h"
#include "shootinginfo/ShootingInfo.h"

#include <QString>

// What a commit of user text did to the label.
enum class TextCommit {
    Unchanged, // the text is the label's already
    Refused,   // blank: the label keeps its text, which the field should show again
    Committed, // the label took the text, cleaned of control characters
};

// The rule of every commit of a title or a photographer's name into `labelText`: control
// characters are dropped, at most `maxLength` characters are kept, an empty result
// empties the text and a blank one is refused.
TextCommit CommitUserText(QString& labelText, const QString& typed, int maxLength);

// The name a print job of one label shows in the queue: the title when there is one,
// else the photo's file name, else the program's name.
QString PrintJobName(const QString& photoPath, const QString& title);

class Label
{
public:
    // No photo, no title, no photographer, the photo's own lens, nothing shown.
    Label() = default;
    // A label as a new window or a command-line job starts one: the photographer, the
    // chosen lens and the shown items of `settings`.
    static Label FromSettings(const AppSettings& settings);

    // --- The photo ------------------------------------------------------------------
    // Takes a finished load of `path` and says what became of it. A refused photo leaves
    // the label as it was; a load that read no shooting data keeps the fields it had.
    LoadVerdict TakePhoto(const QString& path, PhotoLoadOutcome outcome);
    const QString& PhotoPath() const { return photoPath_; }
    const ShootingInfo& Fields() const { return fields_; }
    const PhotoThumbnail& Thumbnail() const { return thumbnail_; }
    // The image did not fit in memory: the label goes without its photo.
    bool OutOfMemory() const { return outOfMemory_; }
    // The thumbnail's size and the photo's Exif orientation.
    PhotoShape Photo() const;

    // --- Texts ----------------------------------------------------------------------
    const QString& Title() const { return title_; }
    const QString& Photographer() const { return photographer_; }
    TextCommit CommitTitle(const QString& typed);
    TextCommit CommitPhotographer(const QString& typed);

    // --- Lens and shown items ------------------------------------------------------
    // The lens shown: kExifLens for the photo's own lens data.
    const QString& Lens() const { return lens_; }
    // As the lens box takes a name (ChosenLensName).
    void ChooseLens(const QString& name);
    const ShownFields& Shown() const { return shown_; }
    void SetShown(const ShownFields& shown) { shown_ = shown; }

    // --- What is drawn ---------------------------------------------------------------
    InfoLines ComposeInfoLines() const;
    // The lines, the title and the photographer, ready to be measured and drawn.
    LabelTexts Texts() const;
    // The name of a print job of this label alone.
    QString JobName() const { return PrintJobName(photoPath_, title_); }

private:
    QString photoPath_;
    ShootingInfo fields_;
    PhotoThumbnail thumbnail_;
    bool outOfMemory_ = false;
    QString title_;
    QString photographer_;
    QString lens_ = kExifLens;
    ShownFields shown_;
};
