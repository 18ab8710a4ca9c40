/*
 * Holds the screen's pixels behind one mutex and writes them out as a bitmap file. The vector
 * keeps WIDTH * HEIGHT entries from construction on, because fill rebuilds it at that size and
 * assign refuses another one; the index y * WIDTH + x relies on this. writeBitmap works on a
 * snapshot, builds the whole file in memory and only then opens the path.
 */
#include "uikit/GUI_FrameBuffer.h"

#include <cerrno>
#include <cstdio>

namespace GUI {

namespace {

constexpr uint32_t FILE_HEADER_SIZE = 14;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t ROW_BYTES = FrameBufferC::WIDTH * 3; // a multiple of 4: no row padding
static_assert(ROW_BYTES % 4 == 0);

// Low byte first, the order bitmap files use: 24 is stored as 24, 0.
void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

} // namespace

FrameBufferC::FrameBufferC() : m_pixels(WIDTH * HEIGHT, WHITE) {}

void FrameBufferC::fill(uint32_t color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pixels.assign(WIDTH * HEIGHT, color);
}

void FrameBufferC::setPixel(unsigned x, unsigned y, uint32_t color)
{
    // The bounds are constants, so they can be tested before the lock is taken.
    if (x >= WIDTH || y >= HEIGHT) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pixels[y * WIDTH + x] = color;
}

uint32_t FrameBufferC::getPixel(unsigned x, unsigned y) const
{
    if (x >= WIDTH || y >= HEIGHT) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pixels[y * WIDTH + x];
}

bool FrameBufferC::assign(const std::vector<uint32_t>& pixels)
{
    if (pixels.size() != std::size_t{WIDTH} * HEIGHT) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pixels = pixels;
    return true;
}

std::vector<uint32_t> FrameBufferC::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pixels;
}

int FrameBufferC::writeBitmap(const char* path) const
{
    // Taking a copy releases the lock before the slow file work, so drawing is not held up
    // meanwhile.
    const std::vector<uint32_t> pixels = snapshot();
    const uint32_t imageSize = ROW_BYTES * HEIGHT;
    std::vector<uint8_t> out;
    out.reserve(FILE_HEADER_SIZE + INFO_HEADER_SIZE + imageSize);
    out.push_back('B');
    out.push_back('M');
    // Size of the whole file: 14 + 40 + 320 * 240 * 3 = 230454 bytes.
    put32(out, FILE_HEADER_SIZE + INFO_HEADER_SIZE + imageSize);
    put32(out, 0);                                  // reserved
    put32(out, FILE_HEADER_SIZE + INFO_HEADER_SIZE); // offset of the pixels
    put32(out, INFO_HEADER_SIZE);
    put32(out, WIDTH);
    put32(out, HEIGHT); // positive: rows stored bottom-up
    put16(out, 1);      // planes
    put16(out, 24);     // bits per pixel
    put32(out, 0);      // no compression
    put32(out, imageSize);
    put32(out, 2835); // 72 dpi, horizontally
    put32(out, 2835); // and vertically
    put32(out, 0);    // colours used
    put32(out, 0);    // important colours
    // The test sees the counter before the decrement, so the body runs for rows 239 down to 0. A
    // condition of row >= 0 would hold for ever with an unsigned counter.
    for (unsigned row = HEIGHT; row-- > 0;) {
        for (unsigned x = 0; x < WIDTH; ++x) {
            const uint32_t pixel = pixels[row * WIDTH + x];
            out.push_back(static_cast<uint8_t>(pixel));       // blue
            out.push_back(static_cast<uint8_t>(pixel >> 8));  // green
            out.push_back(static_cast<uint8_t>(pixel >> 16)); // red
        }
    }

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Saved at once, as fclose and remove may change errno.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A file that was not completely written is not left behind.
        std::remove(path);
        return writeError != 0 ? writeError : EIO;
    }
    return 0;
}

} // namespace GUI
