#include "Cdt/Cdt_Fil/CDT_FIL_ListFileManager.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cdt/Cdt_Fil/CDT_FIL_RecordCommonFileHeader.h"
#include "os/ReplaceFile.h"

#include <cstring>

namespace CDT::FIL {

ListFileManagerC::ListFileManagerC(unsigned short listKind, unsigned short minorVersion, unsigned short majorVersion)
    : m_listKind(listKind), m_minorVersion(minorVersion), m_majorVersion(majorVersion)
{
}

ListFileManagerC::~ListFileManagerC()
{
    closeFiles();
    if (m_tempPath[0] != '\0') {
        (void)BSS::HAL::PathMapC::removeFile(m_tempPath); // one left behind is emptied by the next editing
    }
}

void ListFileManagerC::closeFiles()
{
    if (m_list != nullptr) {
        std::fclose(m_list);
        m_list = nullptr;
    }
    if (m_temp != nullptr) {
        std::fclose(m_temp);
        m_temp = nullptr;
    }
}

bool ListFileManagerC::setup(const char* path)
{
    if (path == nullptr || std::strlen(path) >= PATH_CAPACITY - 5) {
        return false;
    }
    closeFiles();
    std::snprintf(m_listPath, sizeof m_listPath, "%s", path);
    // The extension becomes the list kind number; a name without one gets it.
    std::snprintf(m_tempPath, sizeof m_tempPath, "%s", path);
    char* dot = std::strrchr(m_tempPath, '.');
    const char* slash = std::strrchr(m_tempPath, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash)) {
        dot = m_tempPath + std::strlen(m_tempPath);
    }
    std::snprintf(dot, sizeof m_tempPath - static_cast<size_t>(dot - m_tempPath), ".%03u", m_listKind % 1000u);

    m_list = std::fopen(m_listPath, "rb");
    if (m_list == nullptr) {
        std::FILE* created = std::fopen(m_listPath, "wb");
        if (created == nullptr) {
            return false;
        }
        m_header = LOD::LGE::CommonPhyHdrT{};
        m_firstRecord = 0;
        const bool written = writeFileHeader(created);
        if (std::fclose(created) != 0 || !written) {
            return false;
        }
    } else {
        std::fclose(m_list);
        m_list = nullptr;
    }
    return reopenFiles();
}

bool ListFileManagerC::reopenFiles()
{
    closeFiles();
    m_list = std::fopen(m_listPath, "rb");
    if (m_list == nullptr || !readFileHeader(m_list)) {
        return false;
    }
    (void)BSS::HAL::PathMapC::removeFile(m_tempPath); // "wb" empties one that stays
    m_temp = std::fopen(m_tempPath, "wb");
    return m_temp != nullptr && writeFileHeader(m_temp);
}

bool ListFileManagerC::finishEditing()
{
    if (m_temp == nullptr) {
        return false;
    }
    if (m_list != nullptr) {
        std::fclose(m_list);
        m_list = nullptr;
    }
    bool ok = std::fseek(m_temp, 0, SEEK_SET) == 0 && writeFileHeader(m_temp);
    // On the disk before it takes the list's name: renamed while its bytes
    // were still only in the cache, a power cut could leave an empty list.
    ok = ok && OS::flushToDisk(m_temp) == 0;
    ok = std::fclose(m_temp) == 0 && ok;
    m_temp = nullptr;
    // rename replaces the list in one step: a failure at any point leaves
    // the old list whole.
    if (!ok || std::rename(m_tempPath, m_listPath) != 0) {
        (void)reopenFiles(); // the edit's failure is the answer; the reopening starts the temporary afresh
        return false;
    }
    // The new name reaches the disk with the directory. When that flush
    // fails the new list is in place but may not survive a power cut: the
    // edit is reported as failed all the same.
    const bool durable = OS::flushDirectoryOf(m_listPath) == 0;
    return reopenFiles() && durable;
}

bool ListFileManagerC::readFileHeader(std::FILE* file)
{
    if (file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    const short length = RecordReaderCommonFileHeaderC::read(file, m_header);
    if (length < 0) {
        return false;
    }
    m_firstRecord = static_cast<unsigned long>(length);
    return true;
}

bool ListFileManagerC::writeFileHeader(std::FILE* file)
{
    // The header as last read keeps describing the list file's records; the
    // stamped copy describes what is written.
    LOD::LGE::CommonPhyHdrT header = m_header;
    header.uiObjectType = m_listKind;
    header.uiMinorVersion = m_minorVersion;
    header.uiMajorVersion = m_majorVersion;
    header.ulBodyOffset = static_cast<uint32_t>(m_firstRecord);
    header.uiReserved = 0;
    const BSS::TIM::YmdhmsC today = BSS::TIM::YmdhmsC::getCurrentTime();
    header.ucDay = today.day;
    header.ucMonth = today.month;
    header.uiYear = today.year;
    return RecordWriterCommonFileHeaderC::write(file, header) > 0;
}

} // namespace CDT::FIL
