/*
 * Reads, checks and writes the physical header that stands before a file's body, on streams lent
 * by the caller or opened here from a path. The header is kept in two forms, the raw bytes and the
 * decoded fields, and decodeHeader() and encodeHeader() convert between them. readHeader() and
 * takePhyHeader() fill both, which the CRC checks rely on. For writing, the raw bytes must exist
 * first, because writeHeader() only renews their CRC and sends them.
 */
#include "Lod/LOD_BaseFile.h"

#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <fstream>
#include <new>

namespace LOD {

using CPI::RC_NA;
using CPI::RC_NOMEMORY;
using CPI::RC_NOTOK;
using CPI::RC_OK;

BaseFileC::BaseFileC() = default;

BaseFileC::~BaseFileC()
{
    closeInternalStreams();
}

void BaseFileC::closeInternalStreams()
{
    if (!m_ownStreamsOpen) {
        return;
    }
    if (m_ownIn) {
        // The pointer is cleared only if it refers to the stream about to be deleted; a stream of
        // the caller stays set.
        if (m_source == m_ownIn.get()) {
            m_source = nullptr;
        }
        m_ownIn.reset();
    }
    if (m_ownOut) {
        if (m_dest == m_ownOut.get()) {
            m_dest = nullptr;
        }
        m_ownOut.reset();
    }
    m_ownStreamsOpen = false;
}

bool BaseFileC::allocateRaw(unsigned long length)
{
    // The old header is dropped first, so after a failed allocation there is no buffer and the
    // length is 0. The new bytes start as zeros.
    m_raw.reset();
    m_rawLength = 0;
    m_raw.reset(new (std::nothrow) unsigned char[length]());
    if (!m_raw) {
        return false;
    }
    m_rawLength = length;
    return true;
}

long BaseFileC::setSource(std::istream& in)
{
    closeInternalStreams();
    m_source = &in;
    return RC_OK;
}

long BaseFileC::setSource(const char* path)
{
    // Refused before anything is closed, so a missing path leaves the current streams as they
    // were.
    if (path == nullptr || path[0] == '\0') {
        return RC_NA;
    }
    closeInternalStreams();
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!in->is_open()) {
        return RC_NA;
    }
    m_ownIn = std::move(in);
    m_ownStreamsOpen = true;
    m_source = m_ownIn.get();
    return RC_OK;
}

long BaseFileC::setDest(std::ostream& out)
{
    closeInternalStreams();
    m_dest = &out;
    return RC_OK;
}

long BaseFileC::setDest(const char* path)
{
    if (path == nullptr) {
        return RC_NA;
    }
    closeInternalStreams();
    // An existing file loses its content as soon as it is opened here, before anything is written.
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!out->is_open()) {
        return RC_NA;
    }
    m_ownOut = std::move(out);
    m_ownStreamsOpen = true;
    m_dest = m_ownOut.get();
    return RC_OK;
}

long BaseFileC::readHeader()
{
    if (m_source == nullptr) {
        return RC_NOTOK;
    }
    unsigned char lengthBytes[2];
    if (!m_source->read(reinterpret_cast<char*>(lengthBytes), 2)) {
        return RC_NOTOK;
    }
    // The low byte comes first: 0x2C 0x01 gives 44 + 256 = 300.
    const unsigned long length = lengthBytes[0] | lengthBytes[1] << 8;
    // A length too short for the fields is refused before it sizes anything.
    if (length < LGE::MIN_HEADER_LENGTH) {
        return RC_NOTOK;
    }
    if (!allocateRaw(length)) {
        return RC_NOMEMORY;
    }
    // The two length bytes are already taken from the stream, so they are put back in front; the
    // raw buffer then holds the header from its first byte, as the decoder and the CRC need it.
    std::memcpy(m_raw.get(), lengthBytes, 2);
    if (!m_source->read(reinterpret_cast<char*>(m_raw.get() + 2), static_cast<std::streamsize>(length - 2))) {
        return RC_NOTOK;
    }
    return decodeHeader();
}

// The release date is set only after the fields were decoded and accepted, so a refused header
// leaves the old date.
long BaseFileC::decodeHeader()
{
    if (!LGE::decodeCommonPhyHdr(m_raw.get(), m_rawLength, m_header)) {
        return RC_NOTOK;
    }
    if (checkHeader() != RC_OK) {
        return RC_NOTOK;
    }
    BSS::TIM::YmdhmsC date;
    date.year = m_header.uiYear;
    date.month = m_header.ucMonth;
    date.day = m_header.ucDay;
    m_releaseDate = BSS::TIM::ModJulC(date);
    return RC_OK;
}

long BaseFileC::encodeHeader()
{
    // The header length field sizes the buffer and must be set beforehand. The date fields are
    // always overwritten from the release date.
    if (!allocateRaw(m_header.uiHeaderLength)) {
        return RC_NOMEMORY;
    }
    const BSS::TIM::YmdhmsC date(m_releaseDate);
    m_header.ucDay = date.day;
    m_header.ucMonth = date.month;
    m_header.uiYear = date.year;
    m_header.ulReserved2 = 0;
    m_header.ulReserved3 = 0;
    return LGE::encodeCommonPhyHdr(m_header, m_raw.get(), m_rawLength) ? RC_OK : RC_NOTOK;
}

long BaseFileC::checkHeader() const
{
    return m_header.uiReserved == 0 ? RC_OK : RC_NOTOK;
}

long BaseFileC::checkHeaderCRC() const
{
    if (!m_raw) {
        return RC_NOTOK;
    }
    // The CRC has no fixed place: its offset follows from the length of the name.
    const unsigned long at = LGE::headerCRCOffset(m_header.uiNameLength);
    const uint16_t stored = static_cast<uint16_t>(m_raw[at] | m_raw[at + 1] << 8);
    return LGE::calcHeaderCRC(m_raw.get(), m_rawLength, m_header.uiNameLength) == stored ? RC_OK : RC_NOTOK;
}

long BaseFileC::checkBodyCRC()
{
    if (m_source == nullptr) {
        return RC_NOTOK;
    }
    const std::streampos start = m_source->tellg();
    if (!m_source->seekg(static_cast<std::streamoff>(m_header.ulBodyOffset))) {
        // A failed stream refuses to move, so its error state is cleared before it goes back to
        // where the caller had it.
        m_source->clear();
        m_source->seekg(start);
        return RC_NOTOK;
    }
    unsigned short crc = 0;
    const long computed = BSS::UTI::CRC16C::calc(*m_source, m_header.ulBodyLength, crc);
    // Taken before clear() wipes it, so that a body that ends too early still counts as an error.
    const bool failed = m_source->fail();
    m_source->clear();
    m_source->seekg(start);
    return computed != RC_OK || failed || crc != m_header.uiBodyCRC ? RC_NOTOK : RC_OK;
}

long BaseFileC::takePhyHeader(const unsigned char* header)
{
    if (header == nullptr) {
        return RC_NOTOK;
    }
    // The caller's buffer must hold as many bytes as its first two state, since that many are
    // copied.
    const unsigned long length = header[0] | header[1] << 8;
    if (length < LGE::MIN_HEADER_LENGTH) {
        return RC_NOTOK;
    }
    if (!allocateRaw(length)) {
        return RC_NOMEMORY;
    }
    std::memcpy(m_raw.get(), header, length);
    if (decodeHeader() != RC_OK) {
        return RC_NOTOK;
    }
    // The body offset in the raw bytes becomes the header length, low byte first, so the body
    // follows the header directly: 300 is stored as 2C 01 00 00. writeHeader() then renews the CRC
    // for the changed bytes.
    unsigned char* cursor = m_raw.get() + LGE::bodyOffsetOffset(m_header.uiNameLength);
    for (int i = 0; i < 4; ++i) {
        *cursor++ = static_cast<unsigned char>(length >> (8 * i));
    }
    return RC_OK;
}

long BaseFileC::writeHeader()
{
    if (m_dest == nullptr || !m_raw) {
        return RC_NOTOK;
    }
    // The CRC is calculated at the last moment, so changes made to the raw bytes until now are
    // covered. It goes into both forms of the header to keep them equal.
    const unsigned long at = LGE::headerCRCOffset(m_header.uiNameLength);
    const uint16_t crc = LGE::calcHeaderCRC(m_raw.get(), m_rawLength, m_header.uiNameLength);
    m_raw[at] = static_cast<unsigned char>(crc);
    m_raw[at + 1] = static_cast<unsigned char>(crc >> 8);
    m_header.uiHeaderCRC = crc;
    if (!m_dest->write(reinterpret_cast<const char*>(m_raw.get()), static_cast<std::streamsize>(m_rawLength))) {
        return RC_NOTOK;
    }
    return RC_OK;
}

} // namespace LOD
