#include "appframe/ABL_SensorManager.h"

#include "appframe/ABL_SystemState.h"

#include <mutex>

namespace ABL {

namespace {

// How many managers hold the sensor and how many report a measurement.
struct HoldsT {
    std::mutex mutex;
    int active = 0;
    int measuring = 0;
};

HoldsT& holds()
{
    static HoldsT* const all = new HoldsT; // managers of static screens may go at exit
    return *all;
}

void change(bool& flag, bool on, int HoldsT::*count)
{
    if (flag == on) {
        return;
    }
    flag = on;
    HoldsT& all = holds();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.*count += on ? 1 : -1;
    SystemStateC& state = *SystemStateC::Instance();
    state.SetSensorActivated(all.active > 0);
    state.SetMeasurementRunning(all.measuring > 0);
}

} // namespace

SensorManagerC::~SensorManagerC()
{
    Deactivate();
}

void SensorManagerC::Activate()
{
    change(m_active, true, &HoldsT::active);
}

void SensorManagerC::Deactivate()
{
    change(m_measuring, false, &HoldsT::measuring);
    change(m_active, false, &HoldsT::active);
}

void SensorManagerC::SetMeasurementState(long state)
{
    change(m_measuring, state == MS_MEASURING, &HoldsT::measuring);
}

} // namespace ABL
