/*
 * Turns the version into two bytes, major first, and back. One field list serves both directions,
 * so the order cannot differ between them.
 */
#include "Ccf/CCF_ConfigSetVersion.h"

#include "Ccf/CCF_RecordArchive.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

void ConfigSetVersionC::fields(RecordArchiveC& archive)
{
    archive.field(m_ucMajor);
    archive.field(m_ucMinor);
}

long ConfigSetVersionC::serialize2Buffer(unsigned short& length, unsigned char* buffer) const
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    RecordWriterC writer(buffer, length);
    // fields is not const, since reading fills the members through it, so this const method writes
    // from a copy.
    ConfigSetVersionC(*this).fields(writer);
    length = writer.used();
    return CPI::RC_OK;
}

long ConfigSetVersionC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    RecordReaderC reader(buffer, length);
    fields(reader);
    return CPI::RC_OK;
}

} // namespace CCF
