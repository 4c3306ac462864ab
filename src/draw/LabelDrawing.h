#pragma once
// What is drawn of one label, the same on every device (the window's preview, the PNG
// export, a PDF page, a printer's page): its texts, its photo and how the photo is
// turned. Built from the label; drawing needs nothing else of it.

#include "image/PhotoThumbnail.h"
#include "label/LabelArithmetic.h"
#include "label/LabelTexts.h"

class Label;

struct LabelDrawing
{
    LabelTexts texts;
    // The photo's thumbnail, shared with whoever holds it (the label), which must outlive
    // the drawing; none when null.
    const PhotoThumbnail* thumbnail = nullptr;
    PhotoShape photo;

    // The label's texts as it composes them, its thumbnail and its photo's shape.
    static LabelDrawing Of(const Label& label);

    bool HasPhoto() const { return thumbnail != nullptr && !thumbnail->IsEmpty(); }
};
