/*
 * Passes calls on a code record to its implementation object, which keeps the data and applies the
 * limits on texts and references. Code group and display attributes travel as handles that are
 * wrapped and unwrapped here. The code also leads to its attribute descriptors, through a set it
 * owns, and makes new code instances.
 */
#include "Api/ODM_DbCodeDescriptor.h"

#include "Api/ODM_DbCodeAttributeDescriptorSet.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorFilterList.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbCodeDescriptorHandlesEntered = registerKindHandles<DbCodeDescriptorKindT>();

}  // namespace

// The implementation is built before the base constructor runs, so a code id refused with 20027
// leaves no record behind.
DbCodeDescriptorC::DbCodeDescriptorC(const char16_t* codeId) : DbRecordT(new CodeDescriptorC(codeId)) {}

DbCodeDescriptorC* DbCodeDescriptorC::CreateCodeDescriptor(DbDatabaseC* database)
{
    return create(database);
}

DbCodeDescriptorC* DbCodeDescriptorC::CreateCodeDescriptor(DbDatabaseC* database, DbCodeDescriptorC* source)
{
    return create(database, source);
}

// Hands on the implementation's pointer without copying the text, so take a copy before changing
// or dropping the record.
const char16_t* DbCodeDescriptorC::GetCodeId() const
{
    return GetImpl()->getCodeId();
}

void DbCodeDescriptorC::SetCodeId(const char16_t* codeId)
{
    GetImpl()->setCodeId(codeId);
}

const char16_t* DbCodeDescriptorC::GetDescription() const
{
    return GetImpl()->getDescription();
}

void DbCodeDescriptorC::SetDescription(const char16_t* description)
{
    GetImpl()->setDescription(description);
}

DbCodeGroupRefC DbCodeDescriptorC::GetCodeGroup() const
{
    return refHandleOf<DbCodeGroupRefC>(GetImpl()->getCodeGroup());
}

void DbCodeDescriptorC::SetCodeGroup(const DbCodeGroupRefC& codeGroup)
{
    GetImpl()->setCodeGroup(codeGroup.GetReference());
}

DbCodeDescriptorC::IntendedUseKindT DbCodeDescriptorC::GetIntendedUse() const
{
    return GetImpl()->getIntendedUse();
}

void DbCodeDescriptorC::SetIntendedUse(IntendedUseKindT intendedUse)
{
    GetImpl()->setIntendedUse(intendedUse);
}

unsigned long DbCodeDescriptorC::GetShortCut() const
{
    return GetImpl()->getShortCut();
}

// Where unsigned long has 64 bits the cast keeps the low 32, so 0x100000005 is passed on as 5. Bit
// 31, the mark of a character shortcut, is kept.
void DbCodeDescriptorC::SetShortCut(unsigned long shortCut)
{
    GetImpl()->setShortCut(static_cast<uint32_t>(shortCut));
}

const char16_t* DbCodeDescriptorC::GetWcharShortCut() const
{
    return GetImpl()->getWcharShortCut();
}

// Changes what GetShortCut returns too, as both show one number. The text 12 becomes the number
// 12, while A1 is taken as characters: 0x41 in the lowest byte, 0x31 in the next, and bit 31 set.
void DbCodeDescriptorC::SetWcharShortCut(const char16_t* shortCut)
{
    GetImpl()->setWcharShortCut(shortCut);
}

double DbCodeDescriptorC::GetLastModificationTime() const
{
    return GetImpl()->getLastModificationTime();
}

void DbCodeDescriptorC::SetLastModificationTime(double time)
{
    GetImpl()->setLastModificationTime(time);
}

double DbCodeDescriptorC::GetLastUsageTime() const
{
    return GetImpl()->getLastUsageTime();
}

void DbCodeDescriptorC::SetLastUsageTime(double time)
{
    GetImpl()->setLastUsageTime(time);
}

// The result wraps a copy, so changed attributes must be given back through SetDisplayAttributes
// to take effect.
SDI::DisplayAttributesC DbCodeDescriptorC::GetDisplayAttributes() const
{
    return SDI::DisplayAttributesC(new DisplayAttributesC(GetImpl()->getDisplayAttributes()));
}

void DbCodeDescriptorC::SetDisplayAttributes(const SDI::DisplayAttributesC& displayAttributes)
{
    GetImpl()->setDisplayAttributes(*displayAttributes.GetImpl());
}

unsigned short DbCodeDescriptorC::GetStatus() const
{
    return GetImpl()->getStatus();
}

// With status 0x05, set 0x02 and clear 0x03, the OR gives 0x07 and the clearing leaves 0x04.
void DbCodeDescriptorC::ModifyStatus(unsigned short set, unsigned short clear)
{
    GetImpl()->modifyStatus(set, clear);
}

// The downcast holds because the set's GetApiBase asks lazyApiBase for exactly this handle type;
// the two must be changed together. The caller must not delete the result.
const DbCodeAttributeDescriptorSetC* DbCodeDescriptorC::GetCodeAttributeDescriptorSet() const
{
    return static_cast<const DbCodeAttributeDescriptorSetC*>(
        GetImpl()->getCodeAttributeDescriptorSet()->GetApiBase());
}

// Passing false does not ensure a stored record: a code that is not stored still yields a
// transient instance, which the caller must delete.
DbCodeInstanceC* DbCodeDescriptorC::CreateCodeInstance(bool transient)
{
    return DbCodeInstanceC::recordHandle(GetImpl()->createCodeInstance(transient));
}

}  // namespace ODM
