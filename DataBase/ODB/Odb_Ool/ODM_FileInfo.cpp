/*
 * Both changes go through setFile, so group and name are replaced together.
 */
#include "ODB/Odb_Ool/ODM_FileInfo.h"

#include "os/FixedText.h"

namespace ODM {

void FileInfoC::setFile(std::uint8_t group, const char* name)
{
    m_fileGroup = group;
    OS::copyText(m_fileName, name);
}

void FileInfoC::clear()
{
    setFile(0, nullptr);
}

}  // namespace ODM
