#include "COG_CalculatedPosition.h"

#include "appframe/ABL_AppSystemInfo.h"

namespace COG {

namespace {

constexpr long CP_CLASS_CALCULATED = 35;
constexpr long CP_SUBCLASS = 7;
constexpr long CP_GROUP_GNSS = 3;
constexpr long CP_GROUP_OTHER = 1;

} // namespace

void MarkCalculated(SDI::PositionC& position, long source)
{
    using P = SDI::PositionC;
    position.SetCoordinateClass(P::CoordinateClassEnumT{CP_CLASS_CALCULATED});
    position.SetCoordinateSubClass(P::CoordinateSubClassEnumT{CP_SUBCLASS});
    const bool gnss = ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS;
    position.SetInstrumentGroup(P::InstrumentGroupKindT{static_cast<int32_t>(gnss ? CP_GROUP_GNSS : CP_GROUP_OTHER)});
    position.SetCoordinateSourcePos(P::CoordinateSourceEnumT{static_cast<int32_t>(source)});
    position.SetCoordinateSourceHgt(P::CoordinateSourceEnumT{static_cast<int32_t>(source)});
}

} // namespace COG
