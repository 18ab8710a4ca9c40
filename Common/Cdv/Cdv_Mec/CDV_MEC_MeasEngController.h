#pragma once
// The measurement-engine controller as the data layer sees it: the one
// instance, and the engine's almanac with its 35 validity flags going out
// of and into the engine. The controller itself belongs to device control,
// which derives from this class.
#include <cstddef>
#include <cstdint>

namespace CDV::MEC {

// The engine's almanac: 32 satellite entries of 24 bytes, then 72 bytes of
// global parameters; kept and stored byte for byte in this order.
struct MeAlmanacT {
    static constexpr unsigned SATELLITES = 32;
    static constexpr unsigned ENTRY_SIZE = 24;
    static constexpr unsigned PARAMETER_SIZE = 72;

    uint8_t satellites[SATELLITES][ENTRY_SIZE] = {};
    uint8_t parameters[PARAMETER_SIZE] = {};
};
static_assert(sizeof(MeAlmanacT) == 840);
static_assert(offsetof(MeAlmanacT, parameters) == 768);

class MeasEngControllerC {
public:
    static constexpr unsigned ALMANAC_FLAGS = 35;

    MeasEngControllerC(const MeasEngControllerC&) = delete;
    MeasEngControllerC& operator=(const MeasEngControllerC&) = delete;
    virtual ~MeasEngControllerC();

    // The one controller, null when none exists.
    static MeasEngControllerC* getInstance();

    // The engine's current almanac and its validity flags.
    virtual long getAlmanacData(MeAlmanacT& almanac, bool (&flags)[ALMANAC_FLAGS]) const = 0;
    // Sends the entries whose flag is set to the engine.
    virtual long sendAlmanacData(const MeAlmanacT& almanac, const bool (&flags)[ALMANAC_FLAGS]) = 0;

protected:
    MeasEngControllerC();
};

} // namespace CDV::MEC
