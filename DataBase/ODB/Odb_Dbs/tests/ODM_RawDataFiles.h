#pragma once
// The raw-data files that points' GNSS data is saved to, held as a table of
// records in memory: while a RawDataFilesC lives, the record layer's
// raw-data callbacks save, read and update records of the table (files of
// extension "M01", by record number); a record not in the table is not
// there to read, and with `readsFail` every read fails (as on an I/O
// error). A record keeps the coordinate record number it was saved or
// updated for and gives it back on a read, as the raw-data files keep it
// in the record. The callbacks before it come back when it ends.
#include "SDI_GPSMeasData.h"
#include "SDI_NexoMdbInterface.h"

#include <cstdint>
#include <map>

namespace OdmTest {

struct RawDataFilesT {
    std::map<std::uint32_t, SDI::GPSMeasDataImplC> records;
    std::map<std::uint32_t, std::uint32_t> owners; // record -> the coordinate record it names
    int reads = 0;
    bool readsFail = false;
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA lastBlock{};
};

// The table the callbacks work on.
RawDataFilesT& rawDataFiles();

class RawDataFilesC {
public:
    // Installs the callbacks over an empty table.
    RawDataFilesC();
    ~RawDataFilesC();
    RawDataFilesC(const RawDataFilesC&) = delete;
    RawDataFilesC& operator=(const RawDataFilesC&) = delete;

private:
    SDI::NexoMdbInterface::ReadFn m_previousRead;
    SDI::NexoMdbInterface::SaveFn m_previousSave;
    SDI::NexoMdbInterface::UpdateFn m_previousUpdate;
};

}  // namespace OdmTest
