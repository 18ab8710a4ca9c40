/*
 * Moves single records between an indexed set file and the items, using a stack buffer for each
 * transfer. Most failures of the file or of an item are folded into RC_NOTOK or false, so callers
 * need not know the file's own codes.
 */
#include "Ccf/CCF_ConfigSetFile.h"

#include "Ccf/CCF_ConfigSetVersion.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

long openOrCreateSetFile(CDT::SimpleIndexedFileC& file)
{
    const long rc = file.open();
    // Only RC_NA leads to creation; after another failure the file is not created anew.
    if (rc == CPI::RC_NA) {
        return file.create(SET_FILE_SLOTS) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    return rc == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

long readSetVersion(CDT::SimpleIndexedFileC& file, unsigned short slot)
{
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    ConfigSetVersionC version;
    if (file.read(slot, length, buffer) != CPI::RC_OK || version.deserializeFromBuffer(length, buffer) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The match must be exact: a record 0, 2 gives RC_IVVERSION just as 1, 0 does.
    return version == ConfigSetVersionC(0, 1) ? CPI::RC_OK : CPI::RC_IVVERSION;
}

long writeSetVersion(CDT::SimpleIndexedFileC& file, unsigned short slot)
{
    unsigned char buffer[ConfigSetVersionC::SERIAL_SIZE];
    unsigned short length = sizeof buffer;
    if (ConfigSetVersionC(0, 1).serialize2Buffer(length, buffer) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return file.add(slot, length, buffer) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

bool readSetItem(CDT::SimpleIndexedFileC& file, unsigned short slot, ConfigBaseC& item)
{
    // Zeroed because the item is offered the whole buffer below: bytes behind a short record then
    // read as zero, not as stack leftovers.
    unsigned char buffer[CONFIG_BUFFER_SIZE] = {};
    unsigned short length = sizeof buffer;
    if (file.read(slot, length, buffer) != CPI::RC_OK) {
        return false;
    }
    // Items are always offered the whole buffer, whatever the record's length.
    return item.deserializeFromBuffer(CONFIG_BUFFER_SIZE, buffer) == CPI::RC_OK;
}

long writeSetItem(CDT::SimpleIndexedFileC& file, unsigned short slot, ConfigBaseC& item)
{
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    if (item.serialize2Buffer(length, buffer) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return file.add(slot, length, buffer) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace CCF
