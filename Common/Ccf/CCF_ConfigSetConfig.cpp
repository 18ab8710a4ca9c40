/*
 * Keeps the name in a fixed array whose unused tail is zero, and moves it to and from a 36-byte
 * record through the shared record helpers.
 */
#include "Ccf/CCF_ConfigSetConfig.h"

#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

static_assert(ConfigSetConfigC::SERIAL_SIZE == 36, "name record of 36 bytes");

template class CommonConfigC<SYS::CommonSystemConfigSetC, ConfigSetConfigC>;

ConfigSetConfigC::ConfigSetConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oConfigSetConfig) {}

void ConfigSetConfigC::setDefault()
{
    std::fill(std::begin(m_wszName), std::end(m_wszName), u'\0');
}

void ConfigSetConfigC::setName(const char16_t* name)
{
    unsigned i = 0;
    // Stops after 16 characters so that the last place stays free for the terminator: a name of 20
    // characters keeps its first 16.
    for (; i + 1 < NAME_LENGTH && name[i] != u'\0'; ++i) {
        m_wszName[i] = name[i];
    }
    // Clearing the whole tail also wipes what is left of a longer former name, which would
    // otherwise be stored with the record.
    std::fill(m_wszName + i, std::end(m_wszName), u'\0');
}

void ConfigSetConfigC::fields(RecordArchiveC& archive)
{
    archive.text(m_wszName);
}

long ConfigSetConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 0, 1, MIN_ROOM, length, buffer);
}

// A record of another format leaves the name.
long ConfigSetConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // The length is tested before the format, so a short record of another format is refused as
    // well.
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    return buffer[0] == 0 && buffer[1] == 1 ? readFields(*this, length, buffer) : CPI::RC_OK;
}

long ConfigSetConfigC::activateInSystem(SYS::CommonSystemConfigSetC*)
{
    return CPI::RC_OK;
}

} // namespace CCF
