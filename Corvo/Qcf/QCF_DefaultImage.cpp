/*
 * Builds images of the built-in files in memory and writes them out. A set file record pairs a
 * slot with serialised bytes, and an archive image is a plain concatenation of archive records.
 */
#include "Qcf/QCF_DefaultImage.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/CCF_ConfigSetVersion.h"
#include "Cpi/CPI_Archive.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace QCF::DEF {

namespace {
constexpr unsigned long ARCHIVE_VERSION = 1;
}

CDT::SimpleIndexedFileC::RecordT versionRecord(unsigned short slot)
{
    unsigned char bytes[CCF::ConfigSetVersionC::SERIAL_SIZE];
    unsigned short length = sizeof bytes;
    (void)CCF::ConfigSetVersionC(0, 1).serialize2Buffer(length, bytes); // a buffer of its size always takes it
    return {slot, std::vector<unsigned char>(bytes, bytes + length)};
}

CDT::SimpleIndexedFileC::RecordT itemRecord(CCF::ConfigBaseC& item, unsigned short slot)
{
    std::vector<unsigned char> buffer(CCF::CONFIG_BUFFER_SIZE);
    unsigned short length = CCF::CONFIG_BUFFER_SIZE;
    // The length goes in as the buffer's capacity and comes back as the bytes used. After a
    // failure the record still exists for its slot, only without data.
    if (item.serialize2Buffer(length, buffer.data()) != CPI::RC_OK) {
        length = 0;
    }
    buffer.resize(length);
    return {slot, std::move(buffer)};
}

std::vector<unsigned char> archiveImage(const std::vector<ArchiveKeyT>& keys)
{
    std::vector<unsigned char> image;
    for (const ArchiveKeyT& key : keys) {
        CPI::ArchiveC(key.application, key.key, ARCHIVE_VERSION).appendRecordTo(image);
    }
    return image;
}

const std::vector<unsigned char>& systemArchiveImage()
{
    // The survey application base's system settings start from its own defaults.
    static const std::vector<unsigned char> image = [] {
        // Built on the first call and shared by later ones: one record for application 0, key 0,
        // holding a single zero byte.
        CPI::ArchiveC archive(0, 0, ARCHIVE_VERSION);
        archive << static_cast<unsigned char>(0);
        std::vector<unsigned char> bytes;
        archive.appendRecordTo(bytes);
        return bytes;
    }();
    return image;
}

bool writeImage(const char* path, const std::vector<unsigned char>& image)
{
    std::FILE* file = std::fopen(path, "wb+");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // an error while flushing also counts as failure. By then the previous contents are gone,
    // because opening truncates the file.
    return std::fclose(file) == 0 && written;
}

} // namespace QCF::DEF
