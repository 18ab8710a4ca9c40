#pragma once
// One use of a code: the code descriptor it applies and the object that
// carries it, its owner - an abstract point, a free code or a feature,
// told by the owner type, since the owner reference itself may be of any
// class - with flags and the time of its last edit.
//
// A storage that gives an abstract point another number re-points the
// code instances it owns through CodeInstanceOwnerI.
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_PointLinks.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class CodeInstanceC : public PersistentObjectT<CodeInstanceC>, public CodeInstanceOwnerI {
public:
    // What kind of object owns a code instance.
    enum CodeOwnerTypeT : int32_t {
        COT_None = 0,
        COT_AbstractPoint = c_abstractPointOwner,
        COT_FreeCode = 2,
        COT_Feature = 3,
    };

    // The storage's orders of code instances (key 2: by owner).
    static constexpr int32_t c_sortKeyCount = 4;
    static constexpr int32_t c_ownerSortKey = 2;

    // 20006 for an owner type outside 0 to 3: such a type stands for no
    // class, so its code instances could never be selected by owner.
    static void checkOwnerType(int32_t ownerType, const char* file, unsigned long line);

    CodeInstanceC() = default;
    CodeInstanceC(const CodeInstanceC& other);
    // As the mapper loads it.
    CodeInstanceC(const ObjectIdC& storedId, const d_RefC<CodeDescriptorC>& descriptor, const d_Ref_AnyC& owner,
                  CodeOwnerTypeT ownerType, uint8_t status, double lastEditTime);
    // Marks a stored target modified; 20015 for a reference into another job.
    CodeInstanceC& operator=(const CodeInstanceC& other);
    ~CodeInstanceC() override;

    d_RefC<CodeDescriptorC> getDescriptor() const { return m_descriptor; }
    void setDescriptor(const d_RefC<CodeDescriptorC>& descriptor);
    d_Ref_AnyC getOwner() const override { return m_owner; }
    int32_t getOwnerType() const override { return m_ownerType; }
    void setOwner(const d_RefC<AbstractPointC>& point);
    void setOwner(const d_RefC<FreeCodeC>& freeCode);
    void setOwner(const d_RefC<FeatureC>& feature);
    // Reference and type are not tested against each other; a type outside
    // 0 to 3 is 20006, nothing changed.
    void setOwner(const d_Ref_AnyC& owner, int32_t ownerType) override;
    uint8_t getCodeInstStatus() const { return static_cast<uint8_t>(m_status); }
    void modifyCodeInstStatus(uint8_t set, uint8_t clear);
    double getLastEditTime() const { return m_lastEditTime; }
    void setLastEditTime(double time);
    CodeAttributeInstanceSetC* getCodeAttributeInstanceSet() { return &m_attributeInstanceSet; }

    void release_owned_parts() override;
    bool sync_references() override;

private:
    d_RefC<CodeDescriptorC> m_descriptor;
    d_Ref_AnyC m_owner;
    int32_t m_ownerType = COT_None;
    // Eight flag bits, kept in a word of 32 as the job keeps them.
    uint32_t m_status = 0;
    double m_lastEditTime = 0.0;
    CodeAttributeInstanceSetC m_attributeInstanceSet{this};
};

}  // namespace ODM
