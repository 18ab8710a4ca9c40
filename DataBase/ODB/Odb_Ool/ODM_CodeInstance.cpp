/*
 * Links a code descriptor to the object that carries the code and keeps flags and edit time for
 * that use. The typed setOwner overloads supply the matching owner type and end in the
 * two-argument setOwner, which keeps reference and type in step. Copies and assignments take both
 * references but not the attribute instance set, which stays bound to its own instance.
 */
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kCodeInstanceSource = "DataBase/ODB/Odb_Ool/ODM_CodeInstance";

}  // namespace

void CodeInstanceC::checkOwnerType(int32_t ownerType, const char* file, unsigned long line)
{
    // Both ends are allowed: 0 and 3 pass, -1 and 4 are refused. File and line come from the
    // caller, so the error points to the call and not to this check.
    if (ownerType < COT_None || ownerType > COT_Feature) {
        DbErrorC::throwSpecializedError(20006, "", "", file, line);
    }
}

CodeInstanceC::CodeInstanceC(const CodeInstanceC& other)
    : PersistentObjectT(other),
      m_descriptor(keptForCopy(other.m_descriptor)),
      m_owner(keptForCopy(other.m_owner)),
      m_ownerType(other.m_ownerType),
      m_status(other.m_status),
      m_lastEditTime(other.m_lastEditTime)
{
}

CodeInstanceC::CodeInstanceC(const ObjectIdC& storedId, const d_RefC<CodeDescriptorC>& descriptor,
                             const d_Ref_AnyC& owner, CodeOwnerTypeT ownerType, uint8_t status, double lastEditTime)
    : PersistentObjectT(storedId),
      m_descriptor(descriptor),
      m_owner(owner),
      m_ownerType(ownerType),
      m_status(status),
      m_lastEditTime(lastEditTime)
{
}

CodeInstanceC& CodeInstanceC::operator=(const CodeInstanceC& other)
{
    if (&other != this) {
        // Both references are handed over at once, before any member is written, so a refused
        // owner cannot leave the new descriptor beside the old owner.
        beginAssignment({&other.m_descriptor, &other.m_owner}, kCodeInstanceSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_descriptor = other.m_descriptor;
        m_owner = other.m_owner;
        m_ownerType = other.m_ownerType;
        m_status = other.m_status;
        m_lastEditTime = other.m_lastEditTime;
    }
    return *this;
}

CodeInstanceC::~CodeInstanceC()
{
    // Recorded here because the members are gone by the time the base destructor runs.
    record_before_image();
}

void CodeInstanceC::setDescriptor(const d_RefC<CodeDescriptorC>& descriptor)
{
    assignReference(m_descriptor, descriptor, "", kCodeInstanceSource, __LINE__);
}

void CodeInstanceC::setOwner(const d_RefC<AbstractPointC>& point)
{
    setOwner(point, COT_AbstractPoint);
}

void CodeInstanceC::setOwner(const d_RefC<FreeCodeC>& freeCode)
{
    setOwner(freeCode, COT_FreeCode);
}

void CodeInstanceC::setOwner(const d_RefC<FeatureC>& feature)
{
    setOwner(feature, COT_Feature);
}

void CodeInstanceC::setOwner(const d_Ref_AnyC& owner, int32_t ownerType)
{
    // The type is tested before the reference is assigned, and stored only after assignReference
    // has returned. If either step throws, the old owner type still goes with the old owner.
    checkOwnerType(ownerType, kCodeInstanceSource, __LINE__);
    assignReference(m_owner, owner, "", kCodeInstanceSource, __LINE__);
    m_ownerType = ownerType;
}

void CodeInstanceC::modifyCodeInstStatus(uint8_t set, uint8_t clear)
{
    // The masks are widened from 8 to 32 bits with zeros above, so only the low eight flags can
    // change, which are the ones getCodeInstStatus returns.
    modifyStatusWord<uint32_t>(m_status, set, clear);
}

void CodeInstanceC::setLastEditTime(double time)
{
    assignValue(m_lastEditTime, time);
}

void CodeInstanceC::release_owned_parts()
{
    // Drops the links to descriptor and owner, but m_ownerType keeps its value.
    m_descriptor.clear();
    m_owner.clear();
    m_attributeInstanceSet.releaseHandle();
}

bool CodeInstanceC::sync_references()
{
    // Takes the same two members as beginAssignment; a new reference member belongs in both lists.
    return d_Ref_AnyC::sync_object_ids({&m_descriptor, &m_owner});
}

}  // namespace ODM
