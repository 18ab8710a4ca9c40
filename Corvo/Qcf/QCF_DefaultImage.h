#pragma once
// Building the built-in set file and archive images from item values, and
// writing an image to a file.
#include "Cdt/CDT_SimpleIndexedFile.h"

#include <vector>

namespace CCF {
class ConfigBaseC;
}

namespace QCF::DEF {

// The set file's version record (0, 1) in `slot`.
CDT::SimpleIndexedFileC::RecordT versionRecord(unsigned short slot);
// The item's serialised form in `slot`; empty data when it cannot serialise.
CDT::SimpleIndexedFileC::RecordT itemRecord(CCF::ConfigBaseC& item, unsigned short slot);
// An archive file of one empty record, version 1, per (application, key).
struct ArchiveKeyT {
    unsigned long application;
    unsigned long key;
};
std::vector<unsigned char> archiveImage(const std::vector<ArchiveKeyT>& keys);
// The built-in system archive.
const std::vector<unsigned char>& systemArchiveImage();
// Opened with "wb+"; false when it cannot be written whole.
bool writeImage(const char* path, const std::vector<unsigned char>& image);

} // namespace QCF::DEF
