/*
 * Keeps the GNSS values of the stake-out model in a block of their own and gives each copied model
 * a separate one. The orientation line sits behind a counted pointer, so copying duplicates the
 * line itself; sharing the pointer would let SetOriLine on one model change the other.
 */
#include "STO_GPS_StakeoutModel.h"

namespace STO::GPS {

StakeoutModelDataC::StakeoutModelDataC() : oriLine(new GMP::LineC) {}

StakeoutModelDataC::StakeoutModelDataC(const StakeoutModelDataC& other)
    : oriLineOffsetStake(other.oriLineOffsetStake),
      oriLineAngle(other.oriLineAngle),
      oriLine(new GMP::LineC(*other.oriLine.Get())),
      arrowAngle(other.arrowAngle)
{
}

StakeoutModelDataC& StakeoutModelDataC::operator=(const StakeoutModelDataC& other)
{
    oriLineOffsetStake = other.oriLineOffsetStake;
    oriLineAngle = other.oriLineAngle;
    *oriLine.Get() = *other.oriLine.Get();
    arrowAngle = other.arrowAngle;
    return *this;
}

StakeoutModelC::StakeoutModelC(ConfigModelC* config)
    : STO::StakeoutModelC(config), m_data(std::make_unique<StakeoutModelDataC>())
{
}

// Both bases are named because one left out would be default-constructed, not copied.
StakeoutModelC::StakeoutModelC(const StakeoutModelC& other)
    : STO::StakeoutModelC(other), GBL::SurveyModelC(other), m_data(std::make_unique<StakeoutModelDataC>(*other.m_data))
{
}

StakeoutModelC::~StakeoutModelC() = default;

void StakeoutModelC::SetOriLine(const GMP::LineC& line)
{
    *m_data->oriLine.Get() = line;
}

} // namespace STO::GPS
