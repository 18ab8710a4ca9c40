#pragma once
// The controller's bitmaps by index. This toolkit has no bitmap images: it
// knows each bitmap's size, and the screens lay out by it.
//
// Decision of this toolkit: every bitmap is 16x16 pixels.
namespace RSC {

class BitmapManagerC {
public:
    using BitmapIndex = unsigned short;
    static constexpr int SIZE = 16;

    static int GetWidth(BitmapIndex) { return SIZE; }
    static int GetHeight(BitmapIndex) { return SIZE; }
};

} // namespace RSC
