#pragma once
// A link from a parent feature to a child feature: the child's place among
// its siblings, a word of role flags and an optional generic result block
// (capacity 15000). Relations name their features only by reference;
// deleting a feature leaves its relations as they are.
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class FeatureRelationC : public PersistentObjectT<FeatureRelationC>, public OwnedGenericResultsT<FeatureRelationC> {
public:
    static constexpr uint32_t c_blockCapacity = 15000;
    // The storage sorts relations by its own order (0), by parent feature
    // (1) or by child feature (2).
    static constexpr int32_t c_sortKeyCount = 3;
    static constexpr int32_t c_parentSortKey = 1;
    static constexpr int32_t c_childSortKey = 2;

    FeatureRelationC() = default;
    FeatureRelationC(const FeatureRelationC& other);
    // As the mapper loads it; the relation takes `block` (or none) over.
    FeatureRelationC(const ObjectIdC& storedId, const d_RefC<FeatureC>& parent, const d_RefC<FeatureC>& child,
                     uint32_t childSequenceNumber, GenericResultC* block, uint32_t rolesOfChildFlag);
    // Marks a stored target modified; 20015 for a reference into another job.
    FeatureRelationC& operator=(const FeatureRelationC& other);
    ~FeatureRelationC() override;

    d_RefC<FeatureC> getParentFeature() const { return m_parent; }
    void setParentFeature(const d_RefC<FeatureC>& parent);
    d_RefC<FeatureC> getChildFeature() const { return m_child; }
    void setChildFeature(const d_RefC<FeatureC>& child);
    uint32_t getChildSequenceNumber() const { return m_childSequenceNumber; }
    void setChildSequenceNumber(uint32_t number);
    uint32_t getRolesOfChildFlag() const { return m_rolesOfChildFlag; }
    void modifyRolesOfChildFlag(uint32_t set, uint32_t clear);

    [[nodiscard]] GenericResultC* getGenericResult(const char* name) { return getBlock(name); }
    // 20020 for a capacity over 15000.
    void setGenericResult(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekGenericResult() const { return peekBlock(); }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    d_RefC<FeatureC> m_parent;
    d_RefC<FeatureC> m_child;
    uint32_t m_childSequenceNumber = 0;
    uint32_t m_rolesOfChildFlag = 0;
};

}  // namespace ODM
