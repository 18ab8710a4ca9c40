#include "REF_RefLineModel.h"

#include "GMP_SpatialReference.h"
#include "utilkit/UTL_RefCounter.h"

namespace REF {

namespace {

// The counter of the settings model the part belongs to; null for a part
// that is not counted.
UTL::RefCounterC* counterOf(ConfigModelC* configuration)
{
    return dynamic_cast<UTL::RefCounterC*>(configuration);
}

} // namespace

RefLineModelC::RefLineModelC(ConfigModelC* configuration) : m_configuration(configuration)
{
    if (UTL::RefCounterC* counter = counterOf(m_configuration)) {
        counter->AddRef();
    }
}

RefLineModelC::~RefLineModelC()
{
    if (UTL::RefCounterC* counter = counterOf(m_configuration)) {
        (void)counter->Release(); // the count left is another holder's affair
    }
}

bool RefLineModelC::copyText(const StringC& from, StringC& to)
{
    to = from;
    return !to.IsEmpty();
}

bool RefLineModelC::copyEntry(const PointEntryT& from, PointEntryT& to)
{
    to = from;
    return !to.point.IsNull();
}

bool RefLineModelC::GetDefinedLine(GMP::LineC& line) const
{
    line = m_definedLine;
    return !line.IsEmpty();
}

bool RefLineModelC::GetDefinedArc(GMP::CircularArcC& arc) const
{
    arc = m_definedArc;
    return !arc.IsEmpty();
}

bool RefLineModelC::GetUnshiftedArc(GMP::CircularArcC& arc) const
{
    arc = m_unshiftedArc;
    return !arc.IsEmpty();
}

bool RefLineModelC::GetStoredSecondPoint(ODM::DbTechnicalPointRefC& point) const
{
    point = m_storedSecondPoint;
    return !point.IsNull();
}

} // namespace REF
