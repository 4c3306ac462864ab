#include "label/LensList.h"

#include "text/TextRules.h"

LensList::LensList() : names_{kExifLens} {}

LensList::LensList(const std::array<QString, kLensSlotCount>& saved)
{
    for (const QString& name : saved)
        if (!name.isEmpty())
            names_.append(name);
    if (names_.isEmpty() || names_.front() != kExifLens)
        names_.prepend(kExifLens);
}

int LensList::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

LensList::Choice LensList::Commit(const QString& typed)
{
    const QString cleaned = StripControlChars(typed).left(kMaxLensNameLength);
    if (IsBlankText(cleaned))
        return {Find(kExifLens), false, std::nullopt};
    if (const int found = Find(cleaned); found >= 0)
        return {found, false, std::nullopt};
    if (Count() > kMaxRegistered)
        return {Find(kExifLens), false, kFullMessage};
    names_.append(cleaned);
    return {Count() - 1, true, std::nullopt};
}

bool LensList::MayDelete(const QString& shown)
{
    const QString cleaned = StripControlChars(shown);
    return !IsBlankText(cleaned) && cleaned != kExifLens;
}

bool LensList::Remove(int index)
{
    if (index <= 0 || index >= Count())
        return false;
    names_.removeAt(index);
    return true;
}

std::array<QString, kLensSlotCount> LensList::Slots() const
{
    std::array<QString, kLensSlotCount> saved;
    for (int k = 0; k < kLensSlotCount && k < Count(); ++k)
        saved[static_cast<std::size_t>(k)] = names_[k];
    return saved;
}

QString ChosenLensName(const QString& name)
{
    const QString lens = StripControlChars(name).left(kMaxLensNameLength);
    return IsBlankText(lens) ? kExifLens : lens;
}
