/*
 * Turns a technical point into a list entry by taking its status, position and time stamp as they
 * stand at construction, or duplicates an existing entry with its calculation results.
 */
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"

#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

namespace ODM {

AveragePointListEntryC::AveragePointListEntryC(const TechnicalPointC* point)
{
    if (point == nullptr) {
        return;
    }
    m_oTechPoint = d_RefC<TechnicalPointC>(const_cast<TechnicalPointC*>(point));
    m_ulOrigAveragingStatus = point->getAveragingStatusWord();
    // Both words start equal, so differsTempStatusFromOrigStatus() answers false until the
    // temporary one is edited.
    m_ulTempAveragingStatus = m_ulOrigAveragingStatus;
    m_oOrigPosition = point->getPosition();
    m_oHomoPosition = m_oOrigPosition;
    m_oCachePosition = m_oOrigPosition;
    m_dTimeStamp = point->getTimeStamp();
}

// Each field is listed by hand: one added to the class but left out here would silently take its
// default in the copy.
AveragePointListEntryC::AveragePointListEntryC(const AveragePointListEntryC& other)
    : API::ImplObjectC(other),
      m_oTechPoint(other.m_oTechPoint),
      m_ulOrigAveragingStatus(other.m_ulOrigAveragingStatus),
      m_ulTempAveragingStatus(other.m_ulTempAveragingStatus),
      m_oOrigPosition(other.m_oOrigPosition),
      m_oHomoPosition(other.m_oHomoPosition),
      m_oCachePosition(other.m_oCachePosition),
      m_dTimeStamp(other.m_dTimeStamp),
      m_dDiffOrd1(other.m_dDiffOrd1),
      m_dDiffOrd2(other.m_dDiffOrd2),
      m_dDiffOrd3(other.m_dDiffOrd3),
      m_dDiffPos(other.m_dDiffPos),
      m_dDiffHgt(other.m_dDiffHgt),
      m_ulAveragingResultState(other.m_ulAveragingResultState),
      m_ulAveragingInternalState(other.m_ulAveragingInternalState)
{
}

}  // namespace ODM
