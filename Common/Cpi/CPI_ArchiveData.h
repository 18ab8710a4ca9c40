#pragma once
// What an archive holds: its state, numbers, the value buffer with its
// read/write position, the configuration-set name, the bound set proxy and
// how the last load ended.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_Archive.h"

#include <cstdint>

namespace CPI {

class ArchiveDataC {
public:
    enum StateT : int32_t { STATE_EMPTY = 0, STATE_LOADED = 1, STATE_WRITTEN = 2 };
    static constexpr unsigned NAME_LENGTH = 256;

    int32_t m_state = STATE_EMPTY;
    int32_t m_versionPresent = 0;
    uint32_t m_version = 0;
    uint32_t m_application = 0;
    uint32_t m_key = 0;
    uint32_t m_freeBytes = ArchiveC::BUFFER_SIZE;
    uint32_t m_position = 0;
    unsigned char m_buffer[ArchiveC::BUFFER_SIZE] = {};
    char16_t m_wszConfigSetName[NAME_LENGTH] = {};
    uint16_t m_reserved = 0;
    BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC> m_proxy;
    // Why the last load failed, and in words (a static text).
    ArchiveC::LoadResultT m_loadResult = ArchiveC::LOAD_OK;
    const char* m_loadFailure = "";
};

} // namespace CPI
