#pragma once
// The controller's 320x240 screen in memory. Pixels are 0x00RRGGBB. The
// screens draw into it on the presentation task while the host shows it and
// takes screenshots on its UI thread, so every access is guarded.
#include <cstdint>
#include <mutex>
#include <vector>

namespace GUI {

class FrameBufferC {
public:
    static constexpr unsigned WIDTH = 320;
    static constexpr unsigned HEIGHT = 240;
    static constexpr uint32_t WHITE = 0xFFFFFF;

    FrameBufferC();

    void fill(uint32_t color);
    // Points outside the screen are ignored (getPixel answers 0).
    void setPixel(unsigned x, unsigned y, uint32_t color);
    uint32_t getPixel(unsigned x, unsigned y) const;
    // Replaces all pixels at once (row by row from the top); a vector of
    // another size is refused.
    [[nodiscard]] bool assign(const std::vector<uint32_t>& pixels);
    // A copy of all pixels, row by row from the top.
    std::vector<uint32_t> snapshot() const;
    // Writes the screen as an uncompressed 24-bit bitmap file; 0 or the
    // error number of the failed file operation.
    [[nodiscard]] int writeBitmap(const char* path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pixels;
};

} // namespace GUI
