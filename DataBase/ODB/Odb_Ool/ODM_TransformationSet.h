#pragma once
// A complete coordinate system of a job: the reference ellipsoid, geoid
// and grid-correction models, the projection and the datum, projected and
// local transformations, with the target datum, the system's kind and how
// control point residuals are distributed. The set only refers to its
// parts (deleting it deletes none) and checks no rule between them; the
// callers keep those.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"
#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

class TransformationSetC : public PersistentObjectT<TransformationSetC> {
public:
    static constexpr unsigned MAX_NAME_LENGTH = 32;
    // By record number, the order of creation (0), and by name (1).
    static constexpr int32_t c_sortKeyCount = 2;

    // Stored as given; the layer gives the values no meaning.
    enum KindT : int32_t {};
    enum ResidualDistributionKindT : int32_t {};
    using GeodeticDatumKindT = SDI::CoordinateReferenceSystemC::GeodeticDatumKindT;

    TransformationSetC() = default;
    // All references null. A name over MAX_NAME_LENGTH characters: 20027,
    // no object.
    TransformationSetC(KindT kind, const char16_t* name, uint8_t status, GeodeticDatumKindT targetDatum,
                       double modificationTime, ResidualDistributionKindT residualDistributionKind);
    // As the mapper loads it.
    TransformationSetC(const ObjectIdC& storedId, KindT kind, const d_RefC<EllipsoidC>& referenceEllipsoid,
                       const d_RefC<GeoidModelC>& geoidModel, const d_RefC<TESSELModelC>& tesselModel,
                       const d_RefC<ProjectionC>& projection, const d_RefC<TransformationC>& datumTransformation,
                       const d_RefC<TransformationC>& projectedTransformation,
                       const d_RefC<TransformationC>& localTransformation, const char16_t* name, uint8_t status,
                       GeodeticDatumKindT targetDatum, double modificationTime,
                       ResidualDistributionKindT residualDistributionKind);
    TransformationSetC(const TransformationSetC& other);
    // Copies every attribute; 20015 for a reference into another job than
    // the target's, nothing changed; marks a stored target modified.
    TransformationSetC& operator=(const TransformationSetC& other);
    ~TransformationSetC() override;

    KindT getKind() const { return m_kind; }
    void setKind(KindT kind);
    const char16_t* getName() const { return m_name.wcstr(); }
    // Over MAX_NAME_LENGTH characters: 20027, nothing changed.
    void setName(const char16_t* name);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    uint8_t getStatus() const { return m_status; }
    void modifyStatus(uint8_t set, uint8_t clear);
    GeodeticDatumKindT getTargetDatum() const { return m_targetDatum; }
    void setTargetDatum(GeodeticDatumKindT datum);
    ResidualDistributionKindT getResidualDistributionKind() const { return m_residualDistributionKind; }
    void setResidualDistributionKind(ResidualDistributionKindT kind);

    // The reference setters refuse a reference into another job (20015,
    // nothing changed); a null reference clears the part.
    d_RefC<EllipsoidC> getReferenceEllipsoid() const { return m_referenceEllipsoid; }
    void setReferenceEllipsoid(const d_RefC<EllipsoidC>& ellipsoid);
    d_RefC<GeoidModelC> getGeoidModel() const { return m_geoidModel; }
    void setGeoidModel(const d_RefC<GeoidModelC>& model);
    d_RefC<TESSELModelC> getTESSELModel() const { return m_tesselModel; }
    void setTESSELModel(const d_RefC<TESSELModelC>& model);
    d_RefC<ProjectionC> getProjection() const { return m_projection; }
    void setProjection(const d_RefC<ProjectionC>& projection);
    d_RefC<TransformationC> getDatumTransformation() const { return m_datumTransformation; }
    void setDatumTransformation(const d_RefC<TransformationC>& transformation);
    d_RefC<TransformationC> getProjectedTransformation() const { return m_projectedTransformation; }
    void setProjectedTransformation(const d_RefC<TransformationC>& transformation);
    d_RefC<TransformationC> getLocalTransformation() const { return m_localTransformation; }
    void setLocalTransformation(const d_RefC<TransformationC>& transformation);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    KindT m_kind = KindT{0};
    WStringC<MAX_NAME_LENGTH> m_name;
    double m_modificationTime = 0.0;
    uint8_t m_status = 0;
    GeodeticDatumKindT m_targetDatum = GeodeticDatumKindT{1};
    d_RefC<EllipsoidC> m_referenceEllipsoid;
    d_RefC<GeoidModelC> m_geoidModel;
    d_RefC<TESSELModelC> m_tesselModel;
    d_RefC<ProjectionC> m_projection;
    d_RefC<TransformationC> m_datumTransformation;
    d_RefC<TransformationC> m_projectedTransformation;
    d_RefC<TransformationC> m_localTransformation;
    ResidualDistributionKindT m_residualDistributionKind = ResidualDistributionKindT{0};
};

}  // namespace ODM
