#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Uti/BSS_UTI_Text.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CCF::ITF {

namespace {

constexpr unsigned short RS232_BLOCK = 2 + 1 + 1 + 4 + 1 + 47;
constexpr unsigned short RADIO_BLOCK = 2 + 2;
constexpr unsigned short EXPORT_JOB_BLOCK = 2 + 2;
constexpr unsigned short CD_DEVICE_BLOCK = 2 + CDDevDataC::ADDRESS_SIZE;
constexpr unsigned short CONNECT_BLOCK = 2 + 1;

} // namespace

long DeviceDataReaderC::beginBlock(unsigned char& version)
{
    if (m_left < 2) {
        return CPI::RC_IVPARAM;
    }
    if (m_cursor[0] != 0) {
        return CPI::RC_NOTOK;
    }
    version = m_cursor[1];
    m_cursor += 2;
    m_left = static_cast<unsigned short>(m_left - 2);
    return CPI::RC_OK;
}

long DeviceDataReaderC::beginBlock(unsigned char expected, unsigned short blockSize)
{
    unsigned char version = 0;
    long rc = beginBlock(version);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    if (version != expected) {
        return CPI::RC_NOTOK;
    }
    return take(static_cast<unsigned short>(blockSize - 2));
}

long DeviceDataReaderC::take(unsigned short size)
{
    if (m_left < size) {
        return CPI::RC_IVPARAM;
    }
    m_left = static_cast<unsigned short>(m_left - size);
    return CPI::RC_OK;
}

void writeBlockHeader(unsigned char*& cursor, unsigned char version)
{
    BSS::BIO::outUint8_t(cursor, 0);
    BSS::BIO::outUint8_t(cursor, version);
}

void writeTextBlock(unsigned char*& cursor, const char* text, unsigned short size)
{
    const size_t length = strnlen(text, size);
    std::memcpy(cursor, text, length);
    std::memset(cursor + length, 0, size - length);
    cursor += size;
}

void readTextBlock(const unsigned char*& cursor, char* text, unsigned short size)
{
    std::memcpy(text, cursor, size);
    text[size - 1] = '\0';
    cursor += size;
}

long RS232DevDataC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    const unsigned short size = recordSize();
    if (length < size) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    writeRecord(cursor);
    length = size;
    return CPI::RC_OK;
}

long RS232DevDataC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer, unsigned short* used)
{
    DeviceDataReaderC reader(buffer, length);
    long rc = readRecord(reader);
    if (rc == CPI::RC_OK && used != nullptr) {
        *used = static_cast<unsigned short>(length - reader.left());
    }
    return rc;
}

void RS232DevDataC::setRemoteBridgeAddr(const char* address)
{
    BSS::UTI::copyText(m_remoteBridgeAddr, address);
}

unsigned short RS232DevDataC::recordSize() const { return RS232_BLOCK; }

void RS232DevDataC::writeRecord(unsigned char*& cursor) const
{
    writeBlockHeader(cursor, 2);
    const unsigned char flags = (m_settings.local ? 0x01 : 0) | (m_settings.parityEnabled ? 0x02 : 0) |
                                (m_settings.parityOdd ? 0x04 : 0) | (m_settings.twoStopBits ? 0x08 : 0);
    BSS::BIO::outUint8_t(cursor, flags);
    BSS::BIO::outUint8_t(cursor, m_settings.dataBits);
    BSS::BIO::outUint32_t(cursor, static_cast<uint32_t>(m_settings.baudRate));
    BSS::BIO::outUint8_t(cursor, m_deviceBridge);
    // The address block is one byte short of the field: its terminator is
    // implied.
    writeTextBlock(cursor, m_remoteBridgeAddr, REMOTE_ADDR_SIZE - 1);
}

long RS232DevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = reader.beginBlock(2, RS232_BLOCK);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    const unsigned char*& cursor = reader.cursor();
    const unsigned char flags = *cursor++;
    m_settings.local = (flags & 0x01) != 0;
    m_settings.parityEnabled = (flags & 0x02) != 0;
    m_settings.parityOdd = (flags & 0x04) != 0;
    m_settings.twoStopBits = (flags & 0x08) != 0;
    m_settings.dataBits = *cursor++;
    m_settings.baudRate = BSS::BIO::inUint32_t(cursor);
    m_deviceBridge = *cursor++;
    std::memcpy(m_remoteBridgeAddr, cursor, REMOTE_ADDR_SIZE - 1);
    m_remoteBridgeAddr[REMOTE_ADDR_SIZE - 1] = '\0';
    cursor += REMOTE_ADDR_SIZE - 1;
    return CPI::RC_OK;
}

unsigned short RadioDevDataC::recordSize() const { return RS232DevDataC::recordSize() + RADIO_BLOCK; }

void RadioDevDataC::writeRecord(unsigned char*& cursor) const
{
    RS232DevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 1);
    BSS::BIO::outInt16_t(cursor, m_channel);
}

long RadioDevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = RS232DevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(1, RADIO_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        m_channel = BSS::BIO::inInt16_t(reader.cursor());
    }
    return rc;
}

unsigned short ExportJobDevDataC::recordSize() const { return RS232DevDataC::recordSize() + EXPORT_JOB_BLOCK; }

void ExportJobDevDataC::writeRecord(unsigned char*& cursor) const
{
    RS232DevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 1);
    BSS::BIO::outUint16_t(cursor, m_exportType);
}

long ExportJobDevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = RS232DevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(1, EXPORT_JOB_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        m_exportType = BSS::BIO::inUint16_t(reader.cursor());
    }
    return rc;
}

void CDDevDataC::setAddress(const char* address) { BSS::UTI::copyText(m_address, address); }

unsigned short CDDevDataC::recordSize() const { return RS232DevDataC::recordSize() + CD_DEVICE_BLOCK; }

void CDDevDataC::writeRecord(unsigned char*& cursor) const
{
    RS232DevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 2);
    writeTextBlock(cursor, m_address, ADDRESS_SIZE);
}

long CDDevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = RS232DevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(2, CD_DEVICE_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        readTextBlock(reader.cursor(), m_address, ADDRESS_SIZE);
    }
    return rc;
}

unsigned short CnnctDevDataC::recordSize() const { return CDDevDataC::recordSize() + CONNECT_BLOCK; }

void CnnctDevDataC::writeRecord(unsigned char*& cursor) const
{
    CDDevDataC::writeRecord(cursor);
    writeBlockHeader(cursor, 2);
    BSS::BIO::outUint8_t(cursor, m_autoConnect ? 1 : 0);
}

long CnnctDevDataC::readRecord(DeviceDataReaderC& reader)
{
    long rc = CDDevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(2, CONNECT_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        m_autoConnect = *reader.cursor()++ != 0;
    }
    return rc;
}

} // namespace CCF::ITF
