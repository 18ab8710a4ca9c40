/*
 * Holds the point id, the status word and the code instances of one point, and hands id checks,
 * status changes and change recording to the helpers of its persistent base. Each id check passes
 * its own message and source line, so an error names the call that failed.
 */
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"

namespace ODM {

namespace {

constexpr const char* kAbstractPointSource = "DataBase/ODB/Odb_Ool/ODM_AbstractPoint";

}  // namespace

AbstractPointC::AbstractPointC(const char16_t* pointId)
{
    takeText(m_wstrPointId, pointId,
             "AbstractPointC::AbstractPointC()\nString attribute 'm_wstrPointId' has max size 'MAX_POINT_ID_SIZE'\n",
             kAbstractPointSource, __LINE__);
}

// The code instance set is left out on purpose: its member initializer ties it to this object,
// while a copied set would still name the other point as owner.
AbstractPointC::AbstractPointC(const AbstractPointC& other)
    : PersistentObjectT(other), m_wstrPointId(other.m_wstrPointId), m_status(other.m_status)
{
}

AbstractPointC::AbstractPointC(const ObjectIdC& storedId, const char16_t* pointId, uint16_t status)
    : PersistentObjectT(storedId), m_wstrPointId(pointId), m_status(status)
{
}

AbstractPointC::~AbstractPointC()
{
    // Called here because the id and status are still alive; in a base destructor they would
    // already be destroyed.
    record_before_image();
}

void AbstractPointC::setPointId(const char16_t* pointId)
{
    assignText(m_wstrPointId, pointId,
               "AbstractPointC::setPointId()\nString attribute 'm_wstrPointId' has max size 'MAX_POINT_ID_SIZE'\n",
               kAbstractPointSource, __LINE__);
}

void AbstractPointC::modifyStatus(uint16_t set, uint16_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

void AbstractPointC::release_owned_parts()
{
    m_codeInstanceSet.releaseHandle();
}

// Code instances do not count: two points with the same id and status are equal whatever is
// attached to them.
bool AbstractPointC::isEqual(const AbstractPointC& other) const
{
    return m_status == other.m_status && m_wstrPointId == other.m_wstrPointId;
}

d_RefC<TechnicalPointC> AbstractPointC::getCurrentMainPoint(const QualityClassFilterC* /*filter*/) const
{
    return {};
}

d_RefC<TechnicalPointC> AbstractPointC::getCurrentMainPoint(
    SDI::CoordinateReferenceSystemC::GeodeticDatumKindT /*datum*/, const QualityClassFilterC* /*filter*/) const
{
    return {};
}

}  // namespace ODM
