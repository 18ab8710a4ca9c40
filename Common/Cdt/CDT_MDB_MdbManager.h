#pragma once
// Reads a logged point's record (QX2 message 113) from its raw-data file
// into a measurement annotation, and writes changes of the point id, value,
// state and antenna height back into it, for the job database.
//
// Record body (little-endian): GPS week, ms of week, occupation ms, block
// mask, then the blocks of the mask in order: 0 state and quality (12 bytes),
// 1 point id and value (38), 2 antenna height (5), 3 reference entries
// (1 + 6 n), 4 confidence (28), 5 quality (29: content byte, mean error and
// three pairs, zero where the content byte has no bit), 6 side offsets (5),
// 7 DOPs (7), 8 satellite counts (2), 9 velocity (13).
#include "SDI_NexoMdbInterface.h"

#include <cstdio>
#include <memory>

namespace BSS::TSK {
class MutexC;
}

namespace CDT::MDB {

class MdbManagerC {
public:
    static constexpr unsigned short MAX_LENGTH_WORD = 498;
    static constexpr unsigned char POINT_RECORD_ID = 113;

    MdbManagerC();
    // Copies share the mutex.
    MdbManagerC(const MdbManagerC&) = default;
    MdbManagerC& operator=(const MdbManagerC&) = default;
    ~MdbManagerC();

    // RC_NA when the record is not there (its file gone, nothing or no
    // point record at its place, or the record cut short by the file's
    // end); RC_NOTOK when it could not be read (no annotation, a locator
    // off the drives, an I/O error, a damaged record).
    [[nodiscard]] long readPointRecFromMDB(SDI::GPSMeasDataImplC* annotation, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    [[nodiscard]] long updatePointRecFromMDB(const SDI::GPSMeasDataImplC* annotation,
                               SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    BSS::TSK::MutexC* getMutexMdbData() { return m_mutex.get(); }

private:
    // Opens the record's file in `mode` ("rb" to read, "rb+" to update it
    // in place: a read-only raw-data file still reads) and reads the frame at
    // its offset; the caller's codes for a file that is not there and for no
    // frame at the offset, RC_NOTOK for every other failure.
    [[nodiscard]] long readRecord(SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point, const char* mode,
                                  unsigned char* frame, unsigned short& total, long noFile, long noHeader);

    std::FILE* m_file = nullptr;
    std::shared_ptr<BSS::TSK::MutexC> m_mutex;
};

} // namespace CDT::MDB
