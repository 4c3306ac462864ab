#pragma once
// The label's own texts: the shooting-information lines, the title and the
// photographer's name, as the preview keeps them.

#include "shootinginfo/InfoComposer.h"

#include <QString>

#include <array>

struct LabelTexts
{
    InfoLines infoLines;
    QString labelTitle;
    QString labelAuthor;
};
