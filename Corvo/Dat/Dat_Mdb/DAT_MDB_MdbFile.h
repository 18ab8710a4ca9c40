#pragma once
// One open raw-data (MDB) file of a logging run: finds or names the file on
// the logging medium, opens it for appending, moves on to the next file of a
// split series or the next slot of a ring buffer, and appends each record
// kind framed as a QX2 message, flushed at once. Every write and accessor
// takes the writer's lock, so each record is one indivisible append.
//
// Write operations answer RC_OK when the record reached the file (the
// process may die from then on without losing it), RC_NA when no file is
// open (the record is dropped, as while logging is paused) and RC_NOTOK
// when the record could not be framed or written. A file that is continued
// after the process died while writing is first cut after its last whole
// record, so that a torn record is never read as data; one left without a
// whole record (its writer died between making it and its first record) is
// not continued but opened as created, so that it gets its file header
// first like every file.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "SDI_NexoMdbInterface.h"

#include <cstdint>
#include <cstdio>

namespace CDT::FIL {
struct AntennaT;
}
namespace ODM {
class PositionC;
}
namespace SDI {
class GPSMeasDataImplC;
}

namespace DAT::MDB {

// File offset of a kind-131 record and the sequence number of its file.
struct MdbMarkT {
    uint32_t offset = 0;
    uint16_t sequence = 0;
};

class MdbFileC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char OPEN_FAILED = 0;
    static constexpr unsigned char OPEN_CONTINUED = 2;
    static constexpr unsigned char OPEN_CREATED = 8;
    static constexpr unsigned NAME_SIZE = 256;
    static constexpr unsigned EXTENSION_SIZE = 4;

    MdbFileC();
    ~MdbFileC() override;
    MdbFileC(const MdbFileC&) = delete;
    MdbFileC& operator=(const MdbFileC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Media other than 0, 1 and 3 fail at once.
    unsigned char openFirst(const char* name, BSS::HAL::MemDeviceType medium, bool generatedName);
    unsigned char openRingBuffer(const char* base, BSS::HAL::MemDeviceType medium, const unsigned char* fileCount,
                                 unsigned char* oldest, unsigned char* next);
    // The caller closes the current file first. RC_NOTOK when the new file
    // cannot be opened or the series has no further sequence code: then the
    // current file keeps its names and is opened again and continued, so
    // nothing is lost and every name stays a valid name (no file is open
    // when even the current one cannot be opened again).
    [[nodiscard]] long openNext(const char16_t* instrumentId, bool generatedName);
    // Removes the ring's oldest slot and its index and begins it again;
    // RC_NOTOK, with the current file continued as above, when there is
    // none or a removal or the opening fails.
    [[nodiscard]] long reuseOldestRingSlot();
    long close();
    bool isOpen();

    long makeGeneratedName(BSS::HAL::MemDeviceType medium, const SDI::GPSTimeC& splitTime,
                           const char16_t* instrumentId, bool splitOn, bool forceNew, char* name);
    [[nodiscard]] long findNewestFile(BSS::HAL::MemDeviceType medium, const SDI::GPSTimeC& maxAge, bool checkAge,
                                      char* name);

    long writeFileHeader();
    long writeSurveyInfo(const char* jobName, const char* description, const char* creator, const char* agency);
    long writeEquipment(BSS::HAL::MemDeviceType medium, const MdbEquipmentT& equipment);
    long writeDeviceStatus(const MdbDeviceStatusT& status);
    long writeAntenna(const CDT::FIL::AntennaT& antenna);
    long writeMovingAntennaHeight(const float& height, const bool& isSet);
    long writeApproxPosition(double x, double y, double z);
    long writeRefStation(const POS_REF_POINT& point, const POS_REF_PARAMETERS& parameters, unsigned char receiverType);
    long writeAmbInit(const POS_CTL_AMB_INIT_DATA& data);
    // Hands back in `point` where the record lies: its file offset, the
    // file's extension and its directory and base name.
    long writePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point, const MdbPointExtraT& extra,
                    const MdbEventTimeT& eventTime, unsigned char fileChange);
    [[nodiscard]] long writeExtSensorData(const MdbExtSensorDataT& data);
    [[nodiscard]] long writeEphemeris(const POS_SAT_EPHEMERIS& ephemeris);
    long writeEventDescriptions(unsigned char count, const MdbEventDescriptionT* entries);
    long writeObservation(const POS_OBSERVATION& epoch);
    long writeAlmanac(const POS_SAT_ALMANAC& almanac);
    long writeTimeZone(short timeShift, signed char leapSeconds);
    long writeCanceledPoint(unsigned char flag);
    long writeLoggingRates(unsigned long interval, unsigned long second);
    long writeTimeTag(unsigned char flag, const BSS::TIM::GpsC& time);
    long writeObsState(unsigned char flags, const SDI::GPSTimeC& time, const SDI::GPSTimeC& second);

    // Copies of the name buffers, taken under the lock.
    void getDirectory(char* out);
    void getBaseName(char* out);
    void getExtension(char* out);
    void getPreviousExtension(char* out);
    void getIndexExtension(char* out);
    // "i" and the sequence characters of `extension`.
    static void makeIndexExtension(const char* extension, char* out);
    MdbMarkT getCurrentMark();
    MdbMarkT getSavedMark();

private:
    class PayloadC;
    // The names of the current file, kept while a change to another is tried.
    struct NamesT;

    NamesT currentNames() const;
    // A file change that failed: back to the names `before` and on in that
    // file; RC_NOTOK.
    long goBack(const NamesT& before);

    // Directory of the file kind on the medium, ending with '/'; false for
    // an unusable medium.
    static bool directoryOf(BSS::HAL::MemDeviceType medium, unsigned char kind, char* directory);
    bool openPath(const char* path);
    void takePath(const char* path);
    long append(uint8_t id, PayloadC& payload);
    void markPosition();
    void stampNow(PayloadC& payload);

    char m_directory[NAME_SIZE] = {};
    char m_baseName[NAME_SIZE] = {};
    char m_extension[EXTENSION_SIZE] = {};
    char m_previousExtension[EXTENSION_SIZE] = {'m', '0', '0', 0};
    char m_indexExtension[EXTENSION_SIZE] = {};
    std::FILE* m_file = nullptr;
    MdbMarkT m_currentMark;
    MdbMarkT m_savedMark;
    BSS::TSK::MutexC m_lock;
    BSS::TIM::GpsC m_clock;
};

// Cuts a raw-data file after its last whole, correct frame; the length it
// kept, or -1 when the file cannot be read or cut.
[[nodiscard]] long repairMdbTail(const char* path);

} // namespace DAT::MDB
