#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateDevData.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_Text.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CCF::ITF {

namespace {

constexpr unsigned short RELAYGATE_BLOCK =
    2 + 1 + 8 + 2 + 1 + RelaygateDevDataC::PHONE_NUMBER_SIZE + RelaygateDevDataC::SERVER_ADDRESS_SIZE;

} // namespace

RelaygateDevDataC::eRelaygateSelection RelaygateDevDataC::getSelection() const
{
    return m_selection > SELECTION_STATION_NUMBER ? SELECTION_NONE : static_cast<eRelaygateSelection>(m_selection);
}

void RelaygateDevDataC::setPhoneNumber(const char* number)
{
    if (strnlen(number, PHONE_NUMBER_SIZE) >= PHONE_NUMBER_SIZE) {
        SYS_PANIC("strlen(pszPhoneNumber) < CDV::COM::RelaygateControllerC::CDV_COM_RGW_TEXTPARAM_LEN", 0, 0);
    }
    BSS::UTI::copyText(m_phoneNumber, number);
}

void RelaygateDevDataC::setServerAdress(const char* address)
{
    if (strnlen(address, SERVER_ADDRESS_SIZE) >= SERVER_ADDRESS_SIZE) {
        SYS_PANIC("strlen(pszServerAdress) < CDV::COM::RelaygateControllerC::CDV_COM_RGW_SERVERADDR_LEN", 0, 0);
    }
    BSS::UTI::copyText(m_serverAddress, address);
}

unsigned short RelaygateDevDataC::recordSize() const { return RS232DevDataC::recordSize() + RELAYGATE_BLOCK; }

void RelaygateDevDataC::writeRecord(unsigned char*& cursor) const
{
    RS232DevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 1);
    BSS::BIO::outUint8_t(cursor, m_selection);
    BSS::BIO::outDouble(cursor, m_frequency);
    BSS::BIO::outUint16_t(cursor, m_stationNumber);
    BSS::BIO::outUint8_t(cursor, m_profile);
    writeTextBlock(cursor, m_phoneNumber, PHONE_NUMBER_SIZE);
    writeTextBlock(cursor, m_serverAddress, SERVER_ADDRESS_SIZE);
}

long RelaygateDevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = RS232DevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(1, RELAYGATE_BLOCK);
    }
    if (rc != CPI::RC_OK) {
        return rc;
    }
    const unsigned char*& cursor = reader.cursor();
    m_selection = *cursor++;
    m_frequency = BSS::BIO::inDouble(cursor);
    m_stationNumber = BSS::BIO::inUint16_t(cursor);
    m_profile = *cursor++;
    readTextBlock(cursor, m_phoneNumber, PHONE_NUMBER_SIZE);
    readTextBlock(cursor, m_serverAddress, SERVER_ADDRESS_SIZE);
    return CPI::RC_OK;
}

} // namespace CCF::ITF
