#pragma once
// One geometric object of a job: a geometry of the geometry model (a line,
// a ring, a multipoint, ...) shared by reference count, never copied, with
// its id, type, creating application, times, display attributes, a status
// word and stored point kind the layer does not interpret, an optional
// generic result block of at most 4096 bytes, and the sets of its codes
// (code instances of owner type feature) and of its relations to parent and
// child features.
//
// The geometry type is a stored attribute like the others: its setter marks
// the feature modified, so a change of the type alone is written.
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationSet.h"
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "GMP_GeometryBase.h"
#include "GMP_RefCountPtr.h"
#include "ODM_WString.h"
#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

class FeatureC : public PersistentObjectT<FeatureC>, public OwnedGenericResultsT<FeatureC> {
public:
    static constexpr unsigned MAX_FEATURE_ID_SIZE = 16;
    static constexpr uint32_t c_blockCapacity = 4096;
    // Sort keys: 0 unique id, 1 feature id, 2 creation time, 3 modification
    // time, 4 creator application and creation time, 5 geometry type,
    // feature type and id, 6 spatial order (needs a rectangle or distance
    // filter).
    static constexpr int32_t c_sortKeyCount = 7;
    static constexpr int32_t c_spatialSortKey = 6;

    using GeometryPtrT = GMP::RefCountPtrC<GMP::GeometryBaseC>;
    using GeometryTypeT = GMP::GeometryBaseC::TypeT;

    FeatureC();
    // Every attribute; the geometry is shared, the block copied; the copy's
    // sets are its own (empty until it is stored).
    FeatureC(const FeatureC& other);
    // As the mapper loads it; the feature takes `block` (or none) over. An
    // id over MAX_FEATURE_ID_SIZE characters: 20027, no object.
    FeatureC(const ObjectIdC& storedId, const char16_t* featureId, const d_RefC<ApplicationC>& creatorApplication,
             double creationTime, double modificationTime, uint8_t featureType, const GeometryPtrT& geometry,
             int32_t storedPointKind, uint32_t status, const DisplayAttributesC& displayAttributes,
             GenericResultC* block, uint32_t closestGeometryPart, GeometryTypeT geometryType);
    // Marks a stored target modified; 20015 for a creator application in
    // another job, 20020 for a block that does not fit 4096 bytes. Id,
    // state and sets stay the target's.
    FeatureC& operator=(const FeatureC& other);
    ~FeatureC() override;

    const char16_t* getFeatureId() const { return m_featureId.wcstr(); }
    void setFeatureId(const char16_t* featureId);
    d_RefC<ApplicationC> getCreatorApplication() const { return m_creatorApplication; }
    void setCreatorApplication(const d_RefC<ApplicationC>& application);
    double getCreationTime() const { return m_creationTime; }
    void setCreationTime(double time);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    uint8_t getFeatureType() const { return m_featureType; }
    void setFeatureType(uint8_t featureType);
    // Another counted reference to the same geometry object.
    GeometryPtrT getGeometry() const { return m_geometry; }
    void setGeometry(const GeometryPtrT& geometry);
    int32_t getStoredPointKind() const { return m_storedPointKind; }
    void setStoredPointKind(int32_t kind);
    uint32_t getStatus() const { return m_status; }
    void modifyStatus(uint32_t set, uint32_t clear);
    DisplayAttributesC getDisplayAttributes() const { return m_displayAttributes; }
    void setDisplayAttributes(const DisplayAttributesC& displayAttributes);
    GeometryTypeT getGeometryType() const { return m_geometryType; }
    void setGeometryType(GeometryTypeT geometryType);
    // Delivered by the storage with the feature; no setter.
    uint32_t getClosestGeometryPart() const { return m_closestGeometryPart; }

    [[nodiscard]] GenericResultC* getGenericResult(const char* name) { return getBlock(name); }
    // 20020, nothing changed, for a capacity over 4096.
    void setGenericResult(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekGenericResult() const { return peekBlock(); }

    CodeInstanceSetC* getCodeInstanceSet() { return &m_codeInstanceSet; }
    // The relations in which this feature is the child, and the parent.
    FeatureRelationSetC* getParentFeatureRelationSet() { return &m_parentRelations; }
    FeatureRelationSetC* getChildrenFeatureRelationSet() { return &m_childrenRelations; }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    WStringC<MAX_FEATURE_ID_SIZE> m_featureId;
    d_RefC<ApplicationC> m_creatorApplication;
    double m_creationTime = 0.0;
    double m_modificationTime = 0.0;
    uint8_t m_featureType = 0;
    GeometryPtrT m_geometry;
    int32_t m_storedPointKind = 0;
    uint32_t m_status = 0;
    DisplayAttributesC m_displayAttributes;
    CodeInstanceSetC m_codeInstanceSet{this, CodeInstanceC::COT_Feature};
    FeatureRelationSetC m_parentRelations{this, false};
    FeatureRelationSetC m_childrenRelations{this, true};
    uint32_t m_closestGeometryPart = 0;
    GeometryTypeT m_geometryType = GMP::GeometryBaseC::eTypeNone;
};

}  // namespace ODM
