#include "WYM_RoadConfigModel.h"

namespace WYM {

void RoadConfigModelC::SetToPoint(const StringC& pointId)
{
    if (pointId == m_toPoint) {
        return;
    }
    m_toPoint = pointId;
    m_subject.Notify(EV_TO_POINT_CHANGED, 0);
}

void RoadConfigModelC::SetLimits(double chain, double offset, double pos, double height)
{
    m_chainLimit = chain;
    m_offsetLimit = offset;
    m_posLimit = pos;
    m_heightLimit = height;
}

} // namespace WYM
