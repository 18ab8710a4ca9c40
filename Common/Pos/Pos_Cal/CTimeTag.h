#pragma once
// Position requests for arbitrary instants: up to ten pending requests,
// answered by interpolating between the previous and the current epoch's
// solutions once the epoch after them has been computed, or expired.
#include <cstdint>

class CCalPositionTools;
struct CompInfoRecT;

constexpr int16_t TAG_TABLE_FULL = 2912;
constexpr int16_t TAG_NOTHING_YET = 2913;
constexpr int16_t TAG_EXPIRED = 2914;

struct TimeTagEntryT {
    double dTime; // -1.0 free
    uint16_t usId;
    uint8_t cStation; // 255 none
};

class CTimeTag {
public:
    static constexpr int ENTRIES = 10;

    virtual ~CTimeTag() = default;
    virtual CCalPositionTools* GetOwner() { return nullptr; }

    void reset();
    [[nodiscard]] int16_t addRequest(uint8_t station, uint16_t id, double time);
    int16_t expire(double time, double limit, uint16_t* id);
    // From the solutions of the computation information store of the same
    // tools object.
    int16_t interpolate(uint8_t station, int32_t frame, uint16_t* id, CompInfoRecT* position,
                        CompInfoRecT* velocity);

private:
    TimeTagEntryT m_entries[ENTRIES] = {};
};
