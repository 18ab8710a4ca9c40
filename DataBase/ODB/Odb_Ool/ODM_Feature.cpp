/*
 * Implements loading, copying, changing and releasing of features. Plain attributes go through the
 * helpers of the persistent base, and the generic result block through the owned-block base, so
 * operations on the whole object have to serve both. The geometry is shared by pointer, whereas
 * the block is duplicated for each copy. The code and relation sets belong to one feature and are
 * never copied from another.
 */
#include "ODB/Odb_Ool/ODM_Feature.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"

namespace ODM {

namespace {

constexpr const char* kFeatureSource = "DataBase/ODB/Odb_Ool/ODM_Feature";

}  // namespace

FeatureC::FeatureC() = default;

// The three sets are left out on purpose: their default initializers bind them to this object,
// while copied ones would still refer to the source feature.
FeatureC::FeatureC(const FeatureC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_featureId(other.m_featureId),
      m_creatorApplication(keptForCopy(other.m_creatorApplication)),
      m_creationTime(other.m_creationTime),
      m_modificationTime(other.m_modificationTime),
      m_featureType(other.m_featureType),
      m_geometry(other.m_geometry),
      m_storedPointKind(other.m_storedPointKind),
      m_status(other.m_status),
      m_displayAttributes(other.m_displayAttributes),
      m_closestGeometryPart(other.m_closestGeometryPart),
      m_geometryType(other.m_geometryType)
{
}

FeatureC::FeatureC(const ObjectIdC& storedId, const char16_t* featureId,
                   const d_RefC<ApplicationC>& creatorApplication, double creationTime, double modificationTime,
                   uint8_t featureType, const GeometryPtrT& geometry, int32_t storedPointKind, uint32_t status,
                   const DisplayAttributesC& displayAttributes, GenericResultC* block, uint32_t closestGeometryPart,
                   GeometryTypeT geometryType)
    : PersistentObjectT(storedId),
      m_creatorApplication(creatorApplication),
      m_creationTime(creationTime),
      m_modificationTime(modificationTime),
      m_featureType(featureType),
      m_geometry(geometry),
      m_storedPointKind(storedPointKind),
      m_status(status),
      m_displayAttributes(displayAttributes),
      m_closestGeometryPart(closestGeometryPart),
      m_geometryType(geometryType)
{
    // Ownership is taken before the id is checked, so the block is freed if takeText throws for an
    // id over 16 characters.
    std::unique_ptr<GenericResultC> owned(block);
    takeText(m_featureId, featureId, "", kFeatureSource, __LINE__);
    replaceBlock(std::move(owned));
}

FeatureC& FeatureC::operator=(const FeatureC& other)
{
    if (&other != this) {
        // Copying the block can fail, so it is done while the target is still unchanged; the
        // finished copy is only moved in further down.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        // Checks the creator application against the target's job before any attribute is
        // overwritten.
        beginAssignment({&other.m_creatorApplication}, kFeatureSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_featureId = other.m_featureId;
        m_creatorApplication = other.m_creatorApplication;
        // Both times come from the source; assignment does not stamp the current time.
        m_creationTime = other.m_creationTime;
        m_modificationTime = other.m_modificationTime;
        m_featureType = other.m_featureType;
        m_geometry = other.m_geometry;
        m_storedPointKind = other.m_storedPointKind;
        m_status = other.m_status;
        m_displayAttributes = other.m_displayAttributes;
        replaceBlock(std::move(block));
        m_closestGeometryPart = other.m_closestGeometryPart;
        m_geometryType = other.m_geometryType;
    }
    return *this;
}

FeatureC::~FeatureC()
{
    // Has to run while the attributes still exist, so it cannot wait for the base destructor.
    record_before_image();
}

void FeatureC::setFeatureId(const char16_t* featureId)
{
    assignText(m_featureId, featureId, "", kFeatureSource, __LINE__);
}

void FeatureC::setCreatorApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_creatorApplication, application, "", kFeatureSource, __LINE__);
}

void FeatureC::setCreationTime(double time)
{
    assignValue(m_creationTime, time);
}

void FeatureC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

void FeatureC::setFeatureType(uint8_t featureType)
{
    assignValue(m_featureType, featureType);
}

void FeatureC::setGeometry(const GeometryPtrT& geometry)
{
    // Leaves m_geometryType alone. A caller who replaces a line by a ring must also call
    // setGeometryType, or the stored type no longer fits the geometry.
    assignValue(m_geometry, geometry);
}

void FeatureC::setStoredPointKind(int32_t kind)
{
    assignValue(m_storedPointKind, kind);
}

void FeatureC::modifyStatus(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

void FeatureC::setDisplayAttributes(const DisplayAttributesC& displayAttributes)
{
    assignValue(m_displayAttributes, displayAttributes);
}

void FeatureC::setGeometryType(GeometryTypeT geometryType)
{
    assignValue(m_geometryType, geometryType);
}

// Lets go of references, set handles, the geometry and the blocks, but keeps plain attributes such
// as the feature id and the times.
void FeatureC::release_owned_parts()
{
    m_creatorApplication.clear();
    m_codeInstanceSet.releaseHandle();
    m_parentRelations.releaseHandle();
    m_childrenRelations.releaseHandle();
    m_geometry.Reset();
    releaseBlocks();
}

void FeatureC::mark_clean()
{
    // The block keeps its own modified mark, which the base class call below does not cover here,
    // so both are cleared.
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool FeatureC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_creatorApplication});
    // Runs even when the creator application could not be numbered, so the block's references
    // still get their turn. The result is true only if both steps succeed.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
