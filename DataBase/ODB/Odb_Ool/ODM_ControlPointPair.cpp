/*
 * Keeps the attributes of one control point pair and guards its reference to a transformation. A
 * newly made pair has the reference checked against its own job, a copied pair passes it through
 * keptForCopy, and a loaded pair takes it as given. Setters hand the member and the new value to
 * shared helpers and do not assign directly.
 */
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"

namespace ODM {

namespace {

constexpr const char* kControlPointPairSource = "DataBase/ODB/Odb_Ool/ODM_ControlPointPair";

}  // namespace

ControlPointPairC::ControlPointPairC(const d_RefC<TransformationC>& transformation, uint32_t status,
                                     const TransformationControlPointC& sourcePoint,
                                     const TransformationControlPointC& destinationPoint,
                                     const CoordinatePointC& destinationResidual)
    : m_ulStatus(status),
      m_oSourcePoint(sourcePoint),
      m_oDestinationPoint(destinationPoint),
      m_oDestinationResidual(destinationResidual)
{
    // The reference is set in the body and not in the initialiser list, so that this check runs
    // first and a refused transformation is never stored.
    checkReferenceDatabase(*this, transformation, "", kControlPointPairSource, __LINE__);
    m_oTransformation = transformation;
}

ControlPointPairC::ControlPointPairC(const ControlPointPairC& other)
    : PersistentObjectT(other),
      m_oTransformation(keptForCopy(other.m_oTransformation)),
      m_ulStatus(other.m_ulStatus),
      m_oSourcePoint(other.m_oSourcePoint),
      m_oDestinationPoint(other.m_oDestinationPoint),
      m_oDestinationResidual(other.m_oDestinationResidual)
{
}

// The stored id goes to the base, and the reference is taken over without the job check that the
// public constructor makes.
ControlPointPairC::ControlPointPairC(const ObjectIdC& storedId, const d_RefC<TransformationC>& transformation,
                                     uint32_t status, const TransformationControlPointC& sourcePoint,
                                     const TransformationControlPointC& destinationPoint,
                                     const CoordinatePointC& destinationResidual)
    : PersistentObjectT(storedId),
      m_oTransformation(transformation),
      m_ulStatus(status),
      m_oSourcePoint(sourcePoint),
      m_oDestinationPoint(destinationPoint),
      m_oDestinationResidual(destinationResidual)
{
}

ControlPointPairC& ControlPointPairC::operator=(const ControlPointPairC& other)
{
    // Assigning a pair to itself does nothing, so it does not mark the pair modified.
    if (&other != this) {
        // This must stay ahead of the first copied member: it can raise 20015, and the target has
        // to be unchanged then.
        beginAssignment({&other.m_oTransformation}, kControlPointPairSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_oTransformation = other.m_oTransformation;
        m_ulStatus = other.m_ulStatus;
        m_oSourcePoint = other.m_oSourcePoint;
        m_oDestinationPoint = other.m_oDestinationPoint;
        m_oDestinationResidual = other.m_oDestinationResidual;
    }
    return *this;
}

ControlPointPairC::~ControlPointPairC()
{
    // Called here because the pair's own members are still intact; in the base destructor they
    // would already be gone.
    record_before_image();
}

void ControlPointPairC::setTransformation(const d_RefC<TransformationC>& transformation)
{
    assignReference(m_oTransformation, transformation, "", kControlPointPairSource, __LINE__);
}

void ControlPointPairC::modifyStatus(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_ulStatus, set, clear);
}

void ControlPointPairC::setSourcePoint(const TransformationControlPointC& point)
{
    assignValue(m_oSourcePoint, point);
}

void ControlPointPairC::setDestinationPoint(const TransformationControlPointC& point)
{
    assignValue(m_oDestinationPoint, point);
}

void ControlPointPairC::setDestinationResidual(const CoordinatePointC& residual)
{
    assignValue(m_oDestinationResidual, residual);
}

void ControlPointPairC::release_owned_parts()
{
    // The transformation is the pair's owner, so the pair only lets go of its reference.
    m_oTransformation.clear();
}

bool ControlPointPairC::sync_references()
{
    // The list names the pair's one reference member. A further reference would have to be added
    // here, in release_owned_parts and in the list that operator= checks.
    return d_Ref_AnyC::sync_object_ids({&m_oTransformation});
}

}  // namespace ODM
