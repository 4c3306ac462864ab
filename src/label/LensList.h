#pragma once
// The registered lens names the label's lens is chosen from: "Exif" (the photo's own
// lens data) first, then at most 18 names the user typed, in the order they came.

#include "res/StringTable.h"
#include "settings/AppSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class LensList
{
public:
    static constexpr int kMaxRegistered = kLensSlotCount - 1;
    // Asked before a name is deleted, which cannot be undone.
    static constexpr Ids kDeleteQuestion = Ids::kDeleteLensQuestion;
    // Shown when a name is typed while the list is full.
    static constexpr Ids kFullMessage = Ids::kTooManyLenses;

    // "Exif" alone.
    LensList();
    // The non-empty saved in their order, as the settings keep them (slot 0 "Exif").
    explicit LensList(const std::array<QString, kLensSlotCount>& saved);

    // "Exif" first, then the registered names.
    const QStringList& Names() const { return names_; }
    int Count() const { return static_cast<int>(names_.size()); }
    // The first name equal to `name` without regard to letter case; -1 for none.
    int Find(const QString& name) const;

    // What a typed name comes to: the entry to choose, whether the name was added as the
    // last entry, and the message to show (the list was full: "Exif" is chosen instead).
    struct Choice
    {
        int index = 0;
        bool added = false;
        std::optional<Ids> message;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    // Control characters are dropped; a blank name chooses "Exif"; a name already in
    // the list (in any letter case) chooses that entry; any other is added, unless 18
    // names are registered already.
    Choice Commit(const QString& typed);

    // Whether the name shown may be offered for deletion: after dropping its control
    // characters it is neither blank nor "Exif".
    static bool MayDelete(const QString& shown);
    // Deletes a registered name; false for "Exif" (entry 0) or an index out of range.
    bool Remove(int index);

    // The list as the settings keep it: 19 saved, the empty ones last.
    std::array<QString, kLensSlotCount> Slots() const;

private:
    QStringList names_;
};

// A lens name as the lens box takes one, for a label made without the box: no control
// characters, at most 60 characters, "Exif" for a blank one.
QString ChosenLensName(const QString& name);
