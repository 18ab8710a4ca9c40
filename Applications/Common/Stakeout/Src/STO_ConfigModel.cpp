/*
 * Holds the stake-out settings in one heap block per model, with the height offset in a
 * process-wide atomic instead. The event-raising setters store before they notify, except for the
 * display mask, so an observer reading the getter sees the new value. They do not compare, so
 * setting an equal value notifies again.
 */
#include "STO_ConfigModel.h"

#include <atomic>

namespace STO {

namespace {

std::atomic<double> g_heightOffset{0.0};

} // namespace

ConfigModelC::ConfigModelC() : m_data(std::make_unique<ConfigModelDataC>()) {}

// Copies the settings into a new block. The subject starts fresh, so observers of the source do
// not follow the copy.
ConfigModelC::ConfigModelC(const ConfigModelC& other)
    : ABL::AppConfigModelC(other), m_data(std::make_unique<ConfigModelDataC>(*other.m_data))
{
}

ConfigModelC& ConfigModelC::operator=(const ConfigModelC& other)
{
    if (this != &other) {
        ABL::AppConfigModelC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

ConfigModelC::~ConfigModelC() = default;

void ConfigModelC::SetBeepNearPt(YesNoT value)
{
    m_data->beepNearPt = value;
    Raise(EV_BEEP_NEAR_POINT);
}

void ConfigModelC::SetBeepDist(double value)
{
    m_data->beepDist = value;
    Raise(EV_BEEP_DISTANCE);
}

void ConfigModelC::SetEditHeight(YesNoT value)
{
    m_data->editHeight = value;
    Raise(EV_EDIT_HEIGHT);
}

void ConfigModelC::SetDtmUse(DtmUseT value)
{
    m_data->dtmUse = value;
    Raise(EV_DTM_USE);
}

double ConfigModelC::GetHtOffset()
{
    return g_heightOffset.load();
}

void ConfigModelC::SetHtOffset(double offset)
{
    g_heightOffset.store(offset);
}

void ConfigModelC::SetDisplayMask(const StringC& mask)
{
    // The comparison must come before the base call, after which the two masks would no longer
    // differ.
    if (mask != GetDisplayMask()) {
        Raise(EV_DISPLAY_MASK);
    }
    ABL::AppConfigModelC::SetDisplayMask(mask);
}

} // namespace STO
