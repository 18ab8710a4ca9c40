#pragma once
// The one process-wide table of raw-data point record callbacks. The
// firmware's raw-data logging registers them; the job database calls them to
// save, read and update a point's raw-data record without linking against
// the firmware. An unregistered callback counts as a failed operation.

#include <cstdint>

namespace ODM {
class PositionC;
}

namespace SDI {

class GPSMeasDataImplC;

class NexoMdbInterface {
public:
    // Locator and identity of one point record; callers clear it before use.
    struct SDI_ADDITIONAL_POINTDATA {
        uint32_t pointValue;
        char pointId[49];      // zero-terminated UTF-8, up to 16 characters
        char fileExtension[7]; // of the raw-data file holding the record
        uint32_t recordOffset;
        char filePath[240];    // directory and base name, without dot and extension
        uint8_t state;         // bit 0: record state byte is 0; bit 1: it is not 0
        uint8_t subClassMarker; // 5: a coordinate of sub-class 6 saved when it was added
    };

    static_assert(sizeof(SDI_ADDITIONAL_POINTDATA) == 308);

    // What a read callback answers when the record it is asked for is not
    // there (its file gone, no point record at its place), as against 0 for
    // a record read and any other answer for a read that failed.
    static constexpr int READ_NOT_THERE = 1;

    using SaveFn = int (*)(const ODM::PositionC*, const GPSMeasDataImplC*, SDI_ADDITIONAL_POINTDATA&);
    using ReadFn = int (*)(GPSMeasDataImplC*, SDI_ADDITIONAL_POINTDATA&);
    using UpdateFn = int (*)(const GPSMeasDataImplC*, SDI_ADDITIONAL_POINTDATA&);

    static NexoMdbInterface* getNexoMdbInterface();

    void set_pfSaveMdbPointRecord(SaveFn f) { m_save = f; }
    void set_pfReadMdbPointRecord(ReadFn f) { m_read = f; }
    void set_pfUpdateMdbPointRecord(UpdateFn f) { m_update = f; }
    SaveFn get_pfSaveMdbPointRecord() const { return m_save; }
    ReadFn get_pfReadMdbPointRecord() const { return m_read; }
    UpdateFn get_pfUpdateMdbPointRecord() const { return m_update; }

    NexoMdbInterface& operator=(const NexoMdbInterface&) = default;
    ~NexoMdbInterface() = default;

protected:
    NexoMdbInterface() = default;
    NexoMdbInterface(const NexoMdbInterface&) = default;

private:
    static NexoMdbInterface m_NexoMdbInterface;

    SaveFn m_save = nullptr;
    ReadFn m_read = nullptr;
    UpdateFn m_update = nullptr;
};

} // namespace SDI
