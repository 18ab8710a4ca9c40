#pragma once
// The reference-station filter the RTCM 2, RTCM 3 and CMR message decoders
// share: every station, the first station heard, or one given station.
#include <atomic>
#include <cstdint>

namespace CIO {

struct RefStnAcceptanceT {
    int32_t eMode;           // ACCEPT_ALL, ACCEPT_FIRST or ACCEPT_ONE
    uint16_t unStationId;
};

constexpr int32_t ACCEPT_ALL = 0;
constexpr int32_t ACCEPT_FIRST = 1;
constexpr int32_t ACCEPT_ONE = 2;

// The decoder's own copy of the filter. Mode and station id live in one
// atomic word, so the port thread never sees a half-written change from the
// configuring thread. Starts accepting every station.
class RefStnFilterC {
public:
    void set(const RefStnAcceptanceT& acceptance);
    RefStnAcceptanceT get() const;
    // The filter test for a message of `stationId`; in ACCEPT_FIRST mode the
    // first id heard is learned and the mode becomes ACCEPT_ONE.
    bool accept(uint16_t stationId);
    bool acceptsAll() const { return get().eMode == ACCEPT_ALL; }

private:
    std::atomic<uint64_t> m_word{0};
};

} // namespace CIO
