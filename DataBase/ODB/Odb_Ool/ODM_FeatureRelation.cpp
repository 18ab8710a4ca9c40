/*
 * Keeps a parent-child link between two features as a persistent object that can also own one
 * generic result block. The features are only referenced while the block is owned, so copying,
 * assigning and releasing treat the two differently. Setters hand the member and its new value to
 * inherited helpers instead of writing it themselves. Cleaning and syncing cover the object and
 * its block together.
 */
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"

namespace ODM {

namespace {

constexpr const char* kFeatureRelationSource = "DataBase/ODB/Odb_Ool/ODM_FeatureRelation";

}  // namespace

FeatureRelationC::FeatureRelationC(const FeatureRelationC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_parent(keptForCopy(other.m_parent)),
      m_child(keptForCopy(other.m_child)),
      m_childSequenceNumber(other.m_childSequenceNumber),
      m_rolesOfChildFlag(other.m_rolesOfChildFlag)
{
}

FeatureRelationC::FeatureRelationC(const ObjectIdC& storedId, const d_RefC<FeatureC>& parent,
                                   const d_RefC<FeatureC>& child, uint32_t childSequenceNumber,
                                   GenericResultC* block, uint32_t rolesOfChildFlag)
    : PersistentObjectT(storedId),
      m_parent(parent),
      m_child(child),
      m_childSequenceNumber(childSequenceNumber),
      m_rolesOfChildFlag(rolesOfChildFlag)
{
    // The raw pointer is owned from here on; a null block simply gives an empty owner.
    replaceBlock(std::unique_ptr<GenericResultC>(block));
}

FeatureRelationC& FeatureRelationC::operator=(const FeatureRelationC& other)
{
    if (&other != this) {
        // The block is copied before the target is touched, so a copy that throws leaves this
        // relation as it was.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        beginAssignment({&other.m_parent, &other.m_child}, kFeatureRelationSource, __LINE__);
        replaceBlock(std::move(block));
        PersistentObjectT::operator=(other);
        m_parent = other.m_parent;
        m_child = other.m_child;
        m_childSequenceNumber = other.m_childSequenceNumber;
        m_rolesOfChildFlag = other.m_rolesOfChildFlag;
    }
    return *this;
}

FeatureRelationC::~FeatureRelationC()
{
    // Called here and not left to a base destructor, because the references and numbers of this
    // class are destroyed before any base destructor runs.
    record_before_image();
}

void FeatureRelationC::setParentFeature(const d_RefC<FeatureC>& parent)
{
    assignReference(m_parent, parent, "", kFeatureRelationSource, __LINE__);
}

void FeatureRelationC::setChildFeature(const d_RefC<FeatureC>& child)
{
    assignReference(m_child, child, "", kFeatureRelationSource, __LINE__);
}

void FeatureRelationC::setChildSequenceNumber(uint32_t number)
{
    assignValue(m_childSequenceNumber, number);
}

void FeatureRelationC::modifyRolesOfChildFlag(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_rolesOfChildFlag, set, clear);
}

void FeatureRelationC::release_owned_parts()
{
    m_parent.clear();
    m_child.clear();
    releaseBlocks();
}

void FeatureRelationC::mark_clean()
{
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool FeatureRelationC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_parent, &m_child});
    // Runs even when the first sync gave false, so the block's references get their turn in the
    // same pass; the result is true only if both succeed.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
