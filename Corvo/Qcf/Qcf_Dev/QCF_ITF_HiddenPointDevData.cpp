#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointDevData.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cpi/CPI_ResultCodes.h"

namespace QCF::ITF {

namespace {

constexpr unsigned char HIDDEN_POINT_VERSION = 1;
constexpr unsigned short HIDDEN_POINT_BLOCK = 2 + 2;

} // namespace

unsigned short HiddenPointDevDataC::recordSize() const
{
    return static_cast<unsigned short>(RS232DevDataC::recordSize() + HIDDEN_POINT_BLOCK);
}

void HiddenPointDevDataC::writeRecord(unsigned char*& cursor) const
{
    RS232DevDataC::writeRecord(cursor);
    BSS::BIO::outUint8_t(cursor, 0);
    BSS::BIO::outUint8_t(cursor, HIDDEN_POINT_VERSION);
    BSS::BIO::outUint16_t(cursor, m_kind);
}

long HiddenPointDevDataC::readRecord(CCF::ITF::DeviceDataReaderC& reader)
{
    long rc = RS232DevDataC::readRecord(reader);
    if (rc == CPI::RC_OK) {
        rc = reader.beginBlock(HIDDEN_POINT_VERSION, HIDDEN_POINT_BLOCK);
    }
    if (rc == CPI::RC_OK) {
        m_kind = BSS::BIO::inUint16_t(reader.cursor());
    }
    return rc;
}

} // namespace QCF::ITF
