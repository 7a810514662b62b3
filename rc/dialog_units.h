#pragma once

#include "rc/dialog_template.h"

namespace quillet {

// How many pixels four horizontal and eight vertical dialog units take, from
// the dialog's font.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// number * numerator / denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when the denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// Dialog templates take the average width of the 52 Latin letters, rounded
// as (width of "A..Za..z" / 26 + 1) / 2, and the font's height.
DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight);

// Converts each of x, y, width and height on its own, as a template's
// controls are created.
PixelRect DialogRectToPixels(const DialogRect& rect, DialogBaseUnits units);

}  // namespace quillet
