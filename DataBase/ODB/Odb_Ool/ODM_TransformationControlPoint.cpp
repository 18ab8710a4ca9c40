/*
 * Fills a control point value and keeps its point id within the length limit: the constructor and
 * later changes share one setter, so the limit is tested in a single place.
 */
#include "ODB/Odb_Ool/ODM_TransformationControlPoint.h"

#include "ODB/Odb_Ool/ODM_PersistentObject.h"

namespace ODM {

namespace {

constexpr const char* kTransformationControlPointSource = "DataBase/ODB/Odb_Ool/ODM_TransformationControlPoint";
constexpr const char* kPointIdLimit =
    "TransformationControlPointC::setPointId()\n"
    "Parameter 'wszNewPointId': string length exceeds MAX_POINT_ID_SIZE\n";

}  // namespace

TransformationControlPointC::TransformationControlPointC(const char16_t* pointId,
                                                         CoordinateClassEnumT coordinateClass,
                                                         const CoordinateReferenceSystemC& crs,
                                                         const CoordinatePointC& coordinatePoint,
                                                         const CoordinateQualityC& coordinateQuality)
    : m_eCoordinateClass(coordinateClass),
      m_oCrs(crs),
      m_oCoordinatePoint(coordinatePoint),
      m_oCoordinateQuality(coordinateQuality)
{
    // Set in the body, once the other members are built; a refused id throws from here and no
    // object comes into being.
    setPointId(pointId);
}

void TransformationControlPointC::setPointId(const char16_t* pointId)
{
    // Tested before the assignment, so that a throw leaves m_wstrPointId untouched: 16 characters
    // pass, 17 do not.
    checkStringLength(wideTextLength(pointId), MAX_POINT_ID_SIZE, kPointIdLimit, kTransformationControlPointSource, __LINE__);
    m_wstrPointId = WStringC<MAX_POINT_ID_SIZE>(pointId);
}

}  // namespace ODM
