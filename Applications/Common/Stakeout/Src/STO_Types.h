#pragma once
// The value kinds every stake-out class shares: the settings' enumerations
// (their numbers are stored in the configuration archive and passed in
// events), the change events of the configuration model and the difference
// value with its valid flag.
#include <cstdint>

namespace STO {

enum YesNoT : int32_t { YES = 0, NO = 1 };

enum DtmUseT : int32_t {
    DTM_NONE = 0,        // no terrain model
    DTM_ONLY = 1,        // no design points: the design height is the DTM's at the position
    DTM_WITH_POINTS = 2, // design points with terrain-model heights
};

// Source of the design height with terrain-model use 1.
enum HeightSourceT : int32_t {
    HS_DTM_AT_POSITION = 0, // from the terrain model at the current position
    HS_EDITING = 1,         // being edited on the stake page
    HS_ENTERED = 2,         // entered on the stake page
};

// Events on the configuration model's change subject.
enum ConfigEventT : unsigned short {
    EV_POS_UPDATE_RATE = 4000,
    EV_DISPLAY_MASK = 5000,
    EV_STAKE_MODE = 5001,
    EV_ORIENT_POINT = 5002,
    EV_ORIENT_LINE = 5003,
    EV_DTM_USE = 5004,
    EV_ORIENTATION = 5005,
    EV_BEEP_NEAR_POINT = 5007,
    EV_BEEP_DISTANCE = 5008,
    EV_EDIT_HEIGHT = 5010,
};

// Event of the stake-out model's change subject: the last recorded point changed.
constexpr unsigned short EV_LAST_RECORDED_POINT = 5011;

// A difference of the stake-out: not computed (invalid, value 0) or a value.
class ValueC {
public:
    ValueC() = default;
    ValueC(bool valid, double value) : m_valid(valid), m_value(valid ? value : 0.0) {}
    static ValueC Of(double value) { return ValueC(true, value); }

    bool IsValid() const { return m_valid; }
    double GetValue() const { return m_value; }

private:
    bool m_valid = false;
    double m_value = 0.0;
};

namespace GPS {

enum StakeModeT : int32_t { MODE_POLAR = 0, MODE_ORTHOGONAL = 1 };

enum OrientationT : int32_t {
    ORI_NORTH = 0,
    ORI_SUN = 1,
    ORI_LAST_POINT = 2,
    ORI_KNOWN_POINT_STAKE = 3, // a known point of the data (stake-out) job
    ORI_KNOWN_POINT_STORE = 4, // a known point of the measurement job
    ORI_LINE_STAKE = 5,
    ORI_LINE_STORE = 6,
    ORI_TRAVEL = 7,
};

} // namespace GPS

} // namespace STO
