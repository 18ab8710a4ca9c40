#pragma once
// The port configuration store: the output requests of every port kept in
// the record file "owi.ffg" (504 slots, 63 per port index), so that the
// outputs come back after a restart. A record's index within its port is the
// message table slot the request occupies: 0..40 output requests, 42..61
// NMEA requests.
//
// Every operation takes the store's lock and opens, uses and closes the
// file. Records are read one port at a time through a single read cursor
// (handle 0).
//
// One store object may serve a file at a time: a second object on a file
// already served is refused (every operation answers RC_NOTOK), so that
// two cursors never walk, and two writers never change, the same file.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Owi/OWI_Types.h"

#include <string>

namespace OWI {

class ConfigC : public BSS::TSK::MutexC {
public:
    static constexpr unsigned short SLOTS_PER_PORT = 63;
    static constexpr unsigned short SLOT_COUNT = SLOTS_PER_PORT * PORT_COUNT;
    static constexpr unsigned char LAST_OUTPUT_RECORD = 40;
    static constexpr unsigned char FIRST_NMEA_RECORD = 42;
    static constexpr unsigned char LAST_NMEA_RECORD = 61;
    static constexpr const char* FILE_NAME = "owi.ffg";
    // Sizes of the serialised records.
    static constexpr unsigned short MAX_OUTPUT_RECORD = 688;
    static constexpr unsigned short NMEA_RECORD = 11;

    // The live store: "owi.ffg" in the RAM disk's system directory.
    ConfigC();
    // A store on the given file.
    explicit ConfigC(const std::string& path);
    ~ConfigC() override;
    ConfigC(const ConfigC&) = delete;
    ConfigC& operator=(const ConfigC&) = delete;

    // False when another store serves the file already.
    bool isServing() const { return m_serving; }
    const std::string& getPath() const { return m_path; }

    long writeRecord(unsigned char port, unsigned char index, unsigned short length, const unsigned char* data);
    [[nodiscard]] long deleteRecord(unsigned char port, unsigned char index);
    [[nodiscard]] long storeOutputRecord(unsigned char port, unsigned char index, const MsgRequestT& request);
    [[nodiscard]] long storeNmeaRecord(unsigned char port, unsigned char index, const NmeaRequestT& request);

    [[nodiscard]] long beginRead(unsigned char port, unsigned char& handle);
    long readNextOutputRecord(unsigned char handle, MsgRequestT& request);
    long readNextNmeaRecord(unsigned char handle, NmeaRequestT& request);
    long readFirstOutputRecord(unsigned char port, unsigned char& handle, MsgRequestT& request);
    long readFirstNmeaRecord(unsigned char port, unsigned char& handle, NmeaRequestT& request);
    [[nodiscard]] long endRead(unsigned char handle);

    // Record images. serialise* answer the record length, 0 when the
    // request cannot be written (a parameter of unknown type); decode*
    // answer RC_OK or RC_NOTOK for a record that is not one of the kind.
    static unsigned short serialiseOutput(const MsgRequestT& request, unsigned char (&buffer)[MAX_OUTPUT_RECORD]);
    [[nodiscard]] static long decodeOutput(const unsigned char* record, unsigned short length, MsgRequestT& request);
    static unsigned short serialiseNmea(const NmeaRequestT& request, unsigned char (&buffer)[NMEA_RECORD]);
    [[nodiscard]] static long decodeNmea(const unsigned char* record, unsigned short length, NmeaRequestT& request);

private:
    static constexpr unsigned char NO_READ = 255;
    template <class RecordT>
    [[nodiscard]] long readNext(unsigned char handle, RecordT& record,
                  long (*decode)(const unsigned char*, unsigned short, RecordT&));
    template <class RecordT>
    [[nodiscard]] long readFirst(unsigned char port, unsigned char& handle, RecordT& record,
                   long (*decode)(const unsigned char*, unsigned short, RecordT&));

    std::string m_path;
    bool m_serving = false;
    unsigned char m_readPort = NO_READ;
    unsigned short m_readPosition = 0;
    unsigned char m_readHandle = NO_READ;
};

} // namespace OWI

// Exercises a store of its own (a scratch file beside "owi.ffg", removed
// afterwards): stores an output and an NMEA record and reads them back.
// RC_OK when both read back as stored.
extern "C" long testOwiConfig();
