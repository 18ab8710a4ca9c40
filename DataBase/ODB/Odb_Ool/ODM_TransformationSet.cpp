/*
 * Holds a job's coordinate system as one persistent object: plain attributes and seven references
 * to other persistent objects. Setters hand their change to shared helpers instead of writing the
 * member themselves, and assignment has all its references tested before it writes anything. The
 * same seven references are listed in the loading and copy constructors, assignment,
 * release_owned_parts and sync_references, so a new reference has to be added to each of them.
 */
#include "ODB/Odb_Ool/ODM_TransformationSet.h"

namespace ODM {

namespace {

constexpr const char* kTransformationSetSource = "DataBase/ODB/Odb_Ool/ODM_TransformationSet";

}  // namespace

TransformationSetC::TransformationSetC(KindT kind, const char16_t* name, uint8_t status,
                                       GeodeticDatumKindT targetDatum, double modificationTime,
                                       ResidualDistributionKindT residualDistributionKind)
    : m_kind(kind),
      m_modificationTime(modificationTime),
      m_status(status),
      m_targetDatum(targetDatum),
      m_residualDistributionKind(residualDistributionKind)
{
    // The name is taken last, in the body. If it is refused, the members already built are
    // destroyed, but the destructor of this class does not run, so no before image is recorded for
    // the failed object.
    takeText(m_name, name, "", kTransformationSetSource, __LINE__);
}

// The stored id goes to the base, and the references are taken over as the mapper gives them, with
// no job test here. Only the name can be refused by a check in this constructor.
TransformationSetC::TransformationSetC(const ObjectIdC& storedId, KindT kind,
                                       const d_RefC<EllipsoidC>& referenceEllipsoid,
                                       const d_RefC<GeoidModelC>& geoidModel, const d_RefC<TESSELModelC>& tesselModel,
                                       const d_RefC<ProjectionC>& projection,
                                       const d_RefC<TransformationC>& datumTransformation,
                                       const d_RefC<TransformationC>& projectedTransformation,
                                       const d_RefC<TransformationC>& localTransformation, const char16_t* name,
                                       uint8_t status, GeodeticDatumKindT targetDatum, double modificationTime,
                                       ResidualDistributionKindT residualDistributionKind)
    : PersistentObjectT(storedId),
      m_kind(kind),
      m_modificationTime(modificationTime),
      m_status(status),
      m_targetDatum(targetDatum),
      m_referenceEllipsoid(referenceEllipsoid),
      m_geoidModel(geoidModel),
      m_tesselModel(tesselModel),
      m_projection(projection),
      m_datumTransformation(datumTransformation),
      m_projectedTransformation(projectedTransformation),
      m_localTransformation(localTransformation),
      m_residualDistributionKind(residualDistributionKind)
{
    takeText(m_name, name, "", kTransformationSetSource, __LINE__);
}

// Plain attributes are copied straight, but each reference passes through keptForCopy first.
// Assignment differs: it tests the references up front and then copies them unchanged.
TransformationSetC::TransformationSetC(const TransformationSetC& other)
    : PersistentObjectT(other),
      m_kind(other.m_kind),
      m_name(other.m_name),
      m_modificationTime(other.m_modificationTime),
      m_status(other.m_status),
      m_targetDatum(other.m_targetDatum),
      m_referenceEllipsoid(keptForCopy(other.m_referenceEllipsoid)),
      m_geoidModel(keptForCopy(other.m_geoidModel)),
      m_tesselModel(keptForCopy(other.m_tesselModel)),
      m_projection(keptForCopy(other.m_projection)),
      m_datumTransformation(keptForCopy(other.m_datumTransformation)),
      m_projectedTransformation(keptForCopy(other.m_projectedTransformation)),
      m_localTransformation(keptForCopy(other.m_localTransformation)),
      m_residualDistributionKind(other.m_residualDistributionKind)
{
}

TransformationSetC& TransformationSetC::operator=(const TransformationSetC& other)
{
    // Assigning an object to itself skips everything, including the preparation in
    // beginAssignment.
    if (&other != this) {
        // Has to stay ahead of the first write: a reference into another job makes it throw, and
        // the target must still be whole then. A reference left out of this list would be copied
        // below without the test.
        beginAssignment({&other.m_referenceEllipsoid, &other.m_geoidModel, &other.m_tesselModel, &other.m_projection,
                         &other.m_datumTransformation, &other.m_projectedTransformation, &other.m_localTransformation},
                        kTransformationSetSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_kind = other.m_kind;
        m_name = other.m_name;
        m_modificationTime = other.m_modificationTime;
        m_status = other.m_status;
        m_targetDatum = other.m_targetDatum;
        m_referenceEllipsoid = other.m_referenceEllipsoid;
        m_geoidModel = other.m_geoidModel;
        m_tesselModel = other.m_tesselModel;
        m_projection = other.m_projection;
        m_datumTransformation = other.m_datumTransformation;
        m_projectedTransformation = other.m_projectedTransformation;
        m_localTransformation = other.m_localTransformation;
        m_residualDistributionKind = other.m_residualDistributionKind;
    }
    return *this;
}

TransformationSetC::~TransformationSetC()
{
    // Called from this destructor's body because the members are still alive here and virtual
    // calls still reach this class; in the base destructor neither would hold.
    record_before_image();
}

void TransformationSetC::setKind(KindT kind)
{
    assignValue(m_kind, kind);
}

void TransformationSetC::setName(const char16_t* name)
{
    // A name of 32 characters still fits; one of 33 is refused and the old name stays.
    assignText(m_name, name, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

void TransformationSetC::modifyStatus(uint8_t set, uint8_t clear)
{
    // Both masks go into one call, so bits can be set and cleared as a single change of the status
    // word.
    modifyStatusWord(m_status, set, clear);
}

void TransformationSetC::setTargetDatum(GeodeticDatumKindT datum)
{
    assignValue(m_targetDatum, datum);
}

void TransformationSetC::setResidualDistributionKind(ResidualDistributionKindT kind)
{
    assignValue(m_residualDistributionKind, kind);
}

void TransformationSetC::setReferenceEllipsoid(const d_RefC<EllipsoidC>& ellipsoid)
{
    // This and the other reference setters leave the job test to assignReference, which has to
    // make it before the member is written, as a refused reference must leave the old one in
    // place.
    assignReference(m_referenceEllipsoid, ellipsoid, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setGeoidModel(const d_RefC<GeoidModelC>& model)
{
    assignReference(m_geoidModel, model, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setTESSELModel(const d_RefC<TESSELModelC>& model)
{
    assignReference(m_tesselModel, model, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setProjection(const d_RefC<ProjectionC>& projection)
{
    assignReference(m_projection, projection, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setDatumTransformation(const d_RefC<TransformationC>& transformation)
{
    // The datum, projected and local setters take the same reference type, so the compiler does
    // not notice a transformation put in the wrong slot, and its kind is not looked at here.
    assignReference(m_datumTransformation, transformation, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setProjectedTransformation(const d_RefC<TransformationC>& transformation)
{
    assignReference(m_projectedTransformation, transformation, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::setLocalTransformation(const d_RefC<TransformationC>& transformation)
{
    assignReference(m_localTransformation, transformation, "", kTransformationSetSource, __LINE__);
}

void TransformationSetC::release_owned_parts()
{
    // Lets go of the references only; the objects they refer to are not deleted, and the name,
    // status and other plain values stay as they are.
    m_referenceEllipsoid.clear();
    m_geoidModel.clear();
    m_tesselModel.clear();
    m_projection.clear();
    m_datumTransformation.clear();
    m_projectedTransformation.clear();
    m_localTransformation.clear();
}

bool TransformationSetC::sync_references()
{
    // All seven go in one call, giving one answer for the whole set: false as long as one of the
    // referenced objects has no id yet.
    return d_Ref_AnyC::sync_object_ids({&m_referenceEllipsoid, &m_geoidModel, &m_tesselModel, &m_projection, &m_datumTransformation, &m_projectedTransformation, &m_localTransformation});
}

}  // namespace ODM
