#include "Ccf/Ccf_Itf/CCF_ITF_PhoneData.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <initializer_list>

namespace CCF::ITF {

namespace {

constexpr unsigned char PHONE_VERSION = 5;
// Version 4 had no GPRS: no flag bit 5 and no APN or internet commands.
constexpr unsigned char PHONE_VERSION_NO_GPRS = 4;
constexpr unsigned short INTERNET_TEXTS = 4;
constexpr unsigned short PHONE_BLOCK_V5 = 2 + 1 + 4 + 2 + 2 + 2 * PhoneDataC::SIM_CODE_SIZE +
                                          10 * PhoneDataC::TEXT_SIZE + 2 * PhoneDataC::STATION_NAME_LENGTH +
                                          PhoneDataC::TEXT_SIZE;
constexpr unsigned short PHONE_BLOCK_V4 = PHONE_BLOCK_V5 - INTERNET_TEXTS * PhoneDataC::TEXT_SIZE;
static_assert(PHONE_BLOCK_V5 == 1197);
constexpr unsigned short PHONE_US_BLOCK = 2 + 3;

} // namespace

PhoneDataC::PhoneDataC()
{
    setBaudRate(9600);
    setOptLocal(false);
    setAutoConnect(false);
    setCommandInit1("AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M");
    setCommandInit2("AT+CBST=^S,0,^C^M");
    setCommandDial("ATD^#^M");
    setCommandHangup("ATH^M");
    setCommandEscape("~~~~+++");
    setCommandOnline("ATO^M");
}

void PhoneDataC::setStationName(const char16_t* name)
{
    unsigned short i = 0;
    for (; i < STATION_NAME_LENGTH - 1 && name[i] != u'\0'; ++i) {
        m_stationName[i] = name[i];
    }
    for (; i < STATION_NAME_LENGTH; ++i) {
        m_stationName[i] = u'\0';
    }
}

unsigned short PhoneDataC::recordSize() const { return CnnctDevDataC::recordSize() + PHONE_BLOCK_V5; }

void PhoneDataC::writeRecord(unsigned char*& cursor) const
{
    CnnctDevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, PHONE_VERSION);
    const unsigned char flags = (m_expectPrefix ? 0x01 : 0) | (m_cmdWithQMark ? 0x02 : 0) |
                                (m_expectStrictPrefix ? 0x04 : 0) | (m_checkDCD ? 0x08 : 0) |
                                (m_missingSimPinOk ? 0x10 : 0) | (m_gprsCmdValidity ? 0x20 : 0);
    BSS::BIO::outUint8_t(cursor, flags);
    BSS::BIO::outUint32_t(cursor, static_cast<uint32_t>(m_speedValue));
    BSS::BIO::outUint16_t(cursor, m_phoneType);
    BSS::BIO::outUint16_t(cursor, m_connectionElement);
    writeTextBlock(cursor, m_pin, SIM_CODE_SIZE);
    writeTextBlock(cursor, m_puk, SIM_CODE_SIZE);
    for (const char* text : {m_apn, m_init1I, m_init2I, m_dialI, m_init1, m_init2, m_dial, m_hangup, m_online,
                             m_userCommand}) {
        writeTextBlock(cursor, text, TEXT_SIZE);
    }
    for (char16_t c : m_stationName) {
        BSS::BIO::outUint16_t(cursor, c);
    }
    writeTextBlock(cursor, m_escape, TEXT_SIZE);
}

long PhoneDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = CnnctDevDataC::readRecord(reader);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    unsigned char version = 0;
    rc = reader.beginBlock(version);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    if (version != PHONE_VERSION && version != PHONE_VERSION_NO_GPRS) {
        return CPI::RC_NOTOK;
    }
    const bool withGprs = version == PHONE_VERSION;
    rc = reader.take((withGprs ? PHONE_BLOCK_V5 : PHONE_BLOCK_V4) - 2);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    const unsigned char*& cursor = reader.cursor();
    const unsigned char flags = *cursor++;
    m_expectPrefix = (flags & 0x01) != 0;
    m_cmdWithQMark = (flags & 0x02) != 0;
    m_expectStrictPrefix = (flags & 0x04) != 0;
    m_checkDCD = (flags & 0x08) != 0;
    m_missingSimPinOk = (flags & 0x10) != 0;
    if (withGprs) {
        m_gprsCmdValidity = (flags & 0x20) != 0;
    }
    m_speedValue = BSS::BIO::inUint32_t(cursor);
    m_phoneType = BSS::BIO::inUint16_t(cursor);
    m_connectionElement = BSS::BIO::inUint16_t(cursor);
    readTextBlock(cursor, m_pin, SIM_CODE_SIZE);
    readTextBlock(cursor, m_puk, SIM_CODE_SIZE);
    if (withGprs) {
        for (char* text : {m_apn, m_init1I, m_init2I, m_dialI}) {
            readTextBlock(cursor, text, TEXT_SIZE);
        }
    }
    for (char* text : {m_init1, m_init2, m_dial, m_hangup, m_online, m_userCommand}) {
        readTextBlock(cursor, text, TEXT_SIZE);
    }
    for (char16_t& c : m_stationName) {
        c = BSS::BIO::inUint16_t(cursor);
    }
    m_stationName[STATION_NAME_LENGTH - 1] = u'\0';
    readTextBlock(cursor, m_escape, TEXT_SIZE);
    return CPI::RC_OK;
}

PhoneUSDataC::PhoneUSDataC()
{
    setCommandInit1("AT&FE0Q0V1X4S0=0^MAT*ECTS=^B,^A,^T,4^MAT+FLO=2^M");
    setCommandInit2("AT+COS=4,1,2,0^MAT+CTA=1,1,2,0^M");
    setCommandInit1I("");
    setCommandInit2I("");
    setCommandDialI("");
}

unsigned short PhoneUSDataC::recordSize() const { return PhoneDataC::recordSize() + PHONE_US_BLOCK; }

void PhoneUSDataC::writeRecord(unsigned char*& cursor) const
{
    PhoneDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 2);
    BSS::BIO::outUint8_t(cursor, m_burstClass);
    BSS::BIO::outUint8_t(cursor, m_ampsClass);
    BSS::BIO::outUint8_t(cursor, m_tdma800Class);
}

long PhoneUSDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = PhoneDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(2, PHONE_US_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        const unsigned char*& cursor = reader.cursor();
        m_burstClass = *cursor++;
        m_ampsClass = *cursor++;
        m_tdma800Class = *cursor++;
    }
    return rc;
}

} // namespace CCF::ITF
