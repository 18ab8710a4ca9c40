/*
 * Converts device settings to and from the bytes of the device list. One fields method per class
 * serves both directions: the archive passed in either writes the members or reads into them, so
 * the order of calls is the record format. Derived classes run their base's fields first, and the
 * first bad block stops the rest.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/CCF_RecordArchive.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <cstring>

namespace CCF::ITF {

void RS232PortSettingsT::fields(RecordArchiveC& archive)
{
    archive.flagBits({&local, &parityEnabled, &parityOdd, &twoStopBits});
    archive.field(dataBits);
    // The width of unsigned long depends on the platform; the record holds 32 bits.
    archive.fieldAs<uint32_t>(baudRate);
}

long blockHeader(RecordArchiveC& archive, unsigned char& version)
{
    uint8_t lead = 0;
    archive.field(lead);
    archive.field(version);
    // Tested before lead, which starts as 0 and could pass for a valid byte after a failed read.
    if (!archive.isOk()) {
        return CPI::RC_IVPARAM;
    }
    return lead == 0 ? CPI::RC_OK : CPI::RC_NOTOK;
}

long block(RecordArchiveC& archive, unsigned char version)
{
    // Preset so that a writer stores this version and the comparison below holds; a reader
    // overwrites it.
    unsigned char stored = version;
    const long rc = blockHeader(archive, stored);
    return rc == CPI::RC_OK && stored != version ? CPI::RC_NOTOK : rc;
}

// The size comes from a trial write, so a buffer that is too small is refused untouched and length
// keeps its value.
long RS232DevDataC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    const unsigned short size = getRecordSize();
    if (length < size) {
        return CPI::RC_IVPARAM;
    }
    RecordWriterC writer(buffer, length);
    const long rc = fields(writer);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    length = writer.used();
    return CPI::RC_OK;
}

long RS232DevDataC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer, unsigned short* used)
{
    RecordReaderC reader(buffer, length);
    const long rc = fields(reader);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    // Headers check the archive only up to themselves, so a record cut short within its last block
    // shows up here.
    if (!reader.isOk()) {
        return CPI::RC_IVPARAM;
    }
    if (used != nullptr) {
        *used = reader.used();
    }
    return CPI::RC_OK;
}

unsigned short RS232DevDataC::getRecordSize()
{
    // Written into room for any record a device list holds.
    unsigned char scratch[CONFIG_BUFFER_SIZE];
    RecordWriterC writer(scratch, sizeof scratch);
    return fields(writer) == CPI::RC_OK && writer.isOk() ? writer.used() : 0;
}

void RS232DevDataC::setRemoteBridgeAddr(const char* address)
{
    OS::copyText(m_remoteBridgeAddr, address);
}

// This block takes 56 bytes: 2 of header, 1 of options, 1 of data bits, 4 of baud rate, 1 of
// bridge and 47 of address.
long RS232DevDataC::fields(RecordArchiveC& archive)
{
    const long rc = block(archive, 2);
    if (rc == CPI::RC_OK) {
        m_settings.fields(archive);
        archive.field(m_deviceBridge);
        // The address block is one byte short of the field: its terminator
        // is implied.
        archive.bytes(m_remoteBridgeAddr, REMOTE_ADDR_SIZE - 1);
    }
    return rc;
}

long RadioDevDataC::fields(RecordArchiveC& archive)
{
    // The base's fields run while the arguments are evaluated, so their bytes come first. The call
    // is qualified because a virtual one would come back here.
    return block(archive, RS232DevDataC::fields(archive), 1, [&] { archive.field(m_channel); });
}

long ExportJobDevDataC::fields(RecordArchiveC& archive)
{
    return block(archive, RS232DevDataC::fields(archive), 1, [&] { archive.field(m_exportType); });
}

void CDDevDataC::setAddress(const char* address) { OS::copyText(m_address, address); }

long CDDevDataC::fields(RecordArchiveC& archive)
{
    return block(archive, RS232DevDataC::fields(archive), 2, [&] { archive.text(m_address); });
}

long CnnctDevDataC::fields(RecordArchiveC& archive)
{
    return block(archive, CDDevDataC::fields(archive), 2, [&] { archive.field(m_autoConnect); });
}

} // namespace CCF::ITF
