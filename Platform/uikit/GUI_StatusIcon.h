#pragma once
// The pictures of the desktop's status icons, drawn from their 16-bit state
// words. The pictures are small bitmaps of this toolkit, put together per
// word:
//   icon 0 (position type): a ring; the low four bits choose what it holds
//       (0 empty, 1 a dot, 2 a bar, 3 a cross, 4 filled);
//   icon 1 (satellites): a satellite with the count of the low seven bits
//       (99 at most), underlined when bit 0x80 is set, a corner dot for bit
//       0x100;
//   icon 2 (L1/L2): "1" with the count of bits 0-3 when bit 0x100 is set,
//       "2" with the count of bits 4-7 when bit 0x200 is set;
//   icon 3 (real-time link): by the link kind of bits 8-10 (0 none: a dash;
//       1/2 rover: an arrow down, solid or hollow; 3/4 reference: an arrow
//       up, solid or hollow) with the device picture of bits 0-3 (1-5), a
//       bar for bit 0x10 (bridge), a corner dot for bit 0x800 (online) and
//       one step mark per step of bits 12-14 (0-4);
//   icon 4: a tripod (low bits 1, static) or an arrow (2, moving), a dot
//       in the corner for bit 0x1000 (raw data logged);
//   icon 8 (batteries): two batteries filled by the fifths of bits 0-3 and
//       4-7; bit 0x100: the second only; bit 0x200: both; otherwise the
//       first only.
// A word of 0 draws nothing; other icons draw nothing.
#include "uikit/GUI_Canvas.h"

#include <cstdint>

namespace GUI {

class StatusIconC {
public:
    static constexpr int WIDTH = 14;
    static constexpr int HEIGHT = 12;

    // Draws the picture with its top left corner at (x, y) in `color` over
    // the background as it is.
    static void Paint(CanvasC& canvas, int x, int y, unsigned short icon, unsigned short word, uint32_t color);
};

} // namespace GUI
