/*
 * Holds the settings in a separately allocated data object; each setter stores first and raises
 * its event afterwards, so observers read the new value.
 */
#include "STO_GPS_ConfigModel.h"

namespace STO::GPS {

ConfigModelC::ConfigModelC() : m_data(std::make_unique<ConfigModelDataC>()) {}

// Copies the data itself, so the two models never share one object.
ConfigModelC::ConfigModelC(const ConfigModelC& other)
    : STO::ConfigModelC(other), m_data(std::make_unique<ConfigModelDataC>(*other.m_data))
{
}

ConfigModelC& ConfigModelC::operator=(const ConfigModelC& other)
{
    if (this != &other) {
        STO::ConfigModelC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

ConfigModelC::~ConfigModelC() = default;

void ConfigModelC::SetStakeMode(StakeModeT mode)
{
    m_data->stakeMode = mode;
    Raise(EV_STAKE_MODE);
}

void ConfigModelC::SetOrientation(OrientationT orientation)
{
    m_data->orientation = orientation;
    // The only event here that carries its value.
    Raise(EV_ORIENTATION, static_cast<unsigned long>(orientation));
}

void ConfigModelC::SetOrientPointStake(const StringC& id)
{
    m_data->orientPointStake = id;
    // Shared by both orientation points: an observer cannot tell from the event which one was set.
    // The two lines share theirs likewise.
    Raise(EV_ORIENT_POINT);
}

void ConfigModelC::SetOrientPointStore(const StringC& id)
{
    m_data->orientPointStore = id;
    Raise(EV_ORIENT_POINT);
}

void ConfigModelC::SetOrientLineStake(const StringC& name)
{
    m_data->orientLineStake = name;
    Raise(EV_ORIENT_LINE);
}

void ConfigModelC::SetOrientLineStore(const StringC& name)
{
    m_data->orientLineStore = name;
    Raise(EV_ORIENT_LINE);
}

} // namespace STO::GPS
