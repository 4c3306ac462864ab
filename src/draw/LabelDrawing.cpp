#include "draw/LabelDrawing.h"

#include "label/Label.h"

LabelDrawing LabelDrawing::Of(const Label& label)
{
    return {label.Texts(), &label.Thumbnail(), label.Photo()};
}
