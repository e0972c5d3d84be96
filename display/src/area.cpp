// Where the 16:10 render area lies on a screen.
#include "zelt/display.h"

ZELT_RenderRect ZELT_RenderArea(int32_t screenWidth, int32_t screenHeight, int32_t planar) {
    ZELT_RenderRect r{0, 0, 0, 0};
    if (screenWidth <= 0 || screenHeight <= 0) return r;
    // Widths stay whole multiples of what the frame's path handles: 32 pixels for the planar
    // converter, 16 for the chunky write. A planar area also starts on a 32-pixel boundary so
    // that the converter writes whole plane words.
    const int32_t step = planar ? 32 : 16;
    if (screenWidth * 10 / 16 <= screenHeight) {
        // As wide as the screen, 10/16 of that high, centred vertically.
        r.Width = screenWidth;
        r.Height = screenWidth * 10 / 16;
    } else {
        // Wider than 16:10: the largest 16:10 area of that width step the height holds, so
        // that the composition is never cut; the sides become black bars.
        r.Width = static_cast<int32_t>(int64_t{screenHeight} * 16 / 10) / step * step;
        r.Height = r.Width * 10 / 16;
        r.Left = (screenWidth - r.Width) / 2;
        if (planar) r.Left = r.Left / 32 * 32;
    }
    r.Top = (screenHeight - r.Height) / 2;
    return r;
}
