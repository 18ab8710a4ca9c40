#pragma once
// An NV-RAM image held in memory and kept in a host file.
#include <memory>

namespace BSS::HAL {

class Win32NvRamC {
public:
    static constexpr unsigned FILE_NAME_SIZE = 264;

    virtual ~Win32NvRamC();
    // Writes the image file's full name into `buf` and returns it.
    virtual char* getFileName(char* buf) = 0;

protected:
    // Allocates the image and loads the file; a missing or short file is
    // created anew with zeros.
    void init(unsigned long size);
    // Writes the image file and frees the image.
    void cleanup();
    // Writes the whole image to its file; false when it cannot be written
    // (reported as a panic unless the file has no directory).
    [[nodiscard]] bool writeImage();

    unsigned char* image() const { return m_image.get(); }
    unsigned long imageSize() const { return m_ulAllocatedMemsize; }

private:
    std::unique_ptr<unsigned char[]> m_image;
    unsigned long m_ulAllocatedMemsize = 0;
};

} // namespace BSS::HAL
