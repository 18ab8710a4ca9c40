/*
 * Gives keyed access to one generic result block through m_block, the pointer used by the value
 * calls; m_created holds the same block only while it is one made here. The attach calls that take
 * an owner ask it for a named block and hand that to attach, which frees a made block before
 * another comes into view. The value calls reach the block through block(), which raises 20003 on
 * null, so create or an attach call has to come first. After detach both pointers are null again.
 */
#include "ODB/Odb_Ool/ODM_GenericResultAccessor.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

namespace ODM {

namespace {

constexpr const char* kGenericResultAccessorSource = "DataBase/ODB/Odb_Ool/ODM_GenericResultAccessor";

// The owner to attach to; 20003 for none.
template <class Owner>
Owner& ownerOf(Owner* owner, unsigned long line)
{
    if (owner == nullptr) {
        DbErrorC::throwSpecializedError(20003, "GenericResultAccessorC: no owner of a block was given.\n", "",
                                        kGenericResultAccessorSource, line);
    }
    return *owner;
}

}  // namespace

GenericResultAccessorC::GenericResultAccessorC(GenericResultC* block) : m_block(block)
{
}

// m_created starts out null, so at first the copy only views the other's block. When the other
// made that block, the view is replaced at once by an equal block.
GenericResultAccessorC::GenericResultAccessorC(const GenericResultAccessorC& other)
    : API::ImplObjectC(other), m_block(other.m_block)
{
    if (other.m_created != nullptr) {
        takeCopyOfMade(other);
    }
}

GenericResultAccessorC& GenericResultAccessorC::operator=(const GenericResultAccessorC& other)
{
    // Without this test an accessor holding a made block would copy it and free the original, and
    // pointers handed out by getBlock would dangle.
    if (&other == this) {
        return *this;
    }
    if (other.m_created != nullptr) {
        takeCopyOfMade(other);
    } else {
        attach(other.m_block);
    }
    return *this;
}

void GenericResultAccessorC::takeCopyOfMade(const GenericResultAccessorC& other)
{
    // The copy is finished before the assignment frees a block made earlier, so a copy that raises
    // leaves both members as they were. m_block has to follow, as it may still point to the freed
    // one.
    m_created = std::make_unique<GenericResultC>(*other.m_created);
    m_block = m_created.get();
}

GenericResultAccessorC::~GenericResultAccessorC() = default;

void GenericResultAccessorC::create()
{
    m_created = std::make_unique<GenericResultC>("", GenericResultC::kDefaultCapacity);
    m_block = m_created.get();
}

void GenericResultAccessorC::attach(GenericResultC* block)
{
    // Attaching the block already in view must not reset: after create, attach(getBlock()) would
    // otherwise free the block and keep its address.
    if (block != m_block) {
        m_created.reset();
        m_block = block;
    }
}

void GenericResultAccessorC::attachApplSettings(ApplicationC* application, const char* name)
{
    // A null owner or a raising getter ends the call before attach, so the former block stays in
    // view. __LINE__ stands here, not in ownerOf, so that the error names the failing call.
    attach(ownerOf(application, __LINE__).getGenericSettings(name));
}

void GenericResultAccessorC::attachApplResult(ApplicationC* application, const char* name)
{
    attach(ownerOf(application, __LINE__).getGenericResult(name));
}

void GenericResultAccessorC::attachTechPointGenResult(TechnicalPointC* point, const char* name)
{
    attach(ownerOf(point, __LINE__).getGenericResult(name));
}

void GenericResultAccessorC::attachPointResult(PointResultC* result, const char* name)
{
    attach(ownerOf(result, __LINE__).getGenericPointResData(name));
}

void GenericResultAccessorC::attachRexaMeasResult(RexaMeasurementC* measurement, const char* name)
{
    attach(ownerOf(measurement, __LINE__).getMeasurementResult(name));
}

GenericResultC* GenericResultAccessorC::detach()
{
    // A block of its own making is the caller's from now on.
    GenericResultC* block = m_created != nullptr ? m_created.release() : m_block;
    // Cleared for an attached block too: a second detach returns null, and a value call raises
    // 20003.
    m_block = nullptr;
    return block;
}

void GenericResultAccessorC::setVariant(const char* key, const VariantC& value)
{
    block().setVariant(key, value);
}

bool GenericResultAccessorC::getVariant(const char* key, VariantC& out) const
{
    return block().getVariant(key, out);
}

bool GenericResultAccessorC::getFirstVariant(char* keyBuffer, VariantC& out)
{
    return block().getFirstVariant(keyBuffer, out);
}

bool GenericResultAccessorC::getNextVariant(char* keyBuffer, VariantC& out)
{
    return block().getNextVariant(keyBuffer, out);
}

uint32_t GenericResultAccessorC::getPayLoadSize() const
{
    return block().getPayLoadSize();
}

uint32_t GenericResultAccessorC::getCapacity() const
{
    return block().getCapacity();
}

uint32_t GenericResultAccessorC::getSizeOfPair(const char* key, const VariantC& value) const
{
    return block().getSizeOfPair(key, value);
}

void GenericResultAccessorC::setVariantIntern(const char* key, const VariantC& value)
{
    block().fW_setVariantIntern(key, value);
}

GenericResultC& GenericResultAccessorC::block() const
{
    if (m_block == nullptr) {
        DbErrorC::throwSpecializedError(20003, "GenericResultAccessorC: no generic result block is attached.\n", "",
                                        kGenericResultAccessorSource, __LINE__);
    }
    return *m_block;
}

}  // namespace ODM
