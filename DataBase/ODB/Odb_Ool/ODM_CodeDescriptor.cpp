/*
 * Keeps one code of the code list as a persistent object and creates the instances that apply it.
 * Constructors take texts through takeText, while most setters hand value, text or reference to a
 * shared assign helper together with this file's name and line for error reports. The two shortcut
 * setters differ: each writes a pair of members, so they call mark_modified themselves and derive
 * one member from the other. Copying and assignment carry the data fields but leave the attribute
 * descriptor set bound to its own descriptor.
 */
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_CodeShortcut.h"


namespace ODM {

namespace {

constexpr const char* kCodeDescriptorSource = "DataBase/ODB/Odb_Ool/ODM_CodeDescriptor";
// Shared by both constructors that take a code id, so the message does not tell which of them
// refused the text.
constexpr const char* kConstructorCodeIdLimit =
    "CodeDescriptorC::CodeDescriptorC()\nString attribute 'm_wstrCodeId' has max size 'MAX_CODE_ID_SIZE'\n";
constexpr const char* kConstructorDescriptionLimit =
    "CodeDescriptorC::CodeDescriptorC()\nString attribute 'm_wstrDescription' has max size 'MAX_DESCRIPTION_SIZE'\n";
constexpr const char* kSetCodeIdLimit =
    "CodeDescriptorC::setCodeId()\nString attribute 'm_wstrCodeId' has max size 'MAX_CODE_ID_SIZE'\n";
constexpr const char* kSetDescriptionLimit =
    "CodeDescriptorC::setDescription()\nString attribute 'm_wstrDescription' has max size 'MAX_DESCRIPTION_SIZE'\n";

}  // namespace

// The shortcut text starts empty, which is also what toText gives for c_noShortcut, so word and
// text agree from the start.
CodeDescriptorC::CodeDescriptorC() : m_shortCut(CodeShortcutC::c_noShortcut)
{
}

CodeDescriptorC::CodeDescriptorC(const char16_t* codeId) : m_shortCut(CodeShortcutC::c_noShortcut)
{
    takeText(m_wstrCodeId, codeId, kConstructorCodeIdLimit, kCodeDescriptorSource, __LINE__);
}

// m_attributeDescriptorSet is left out of the list on purpose of its initializer: it is then built
// with this, so the copy's set belongs to the copy and not to other.
CodeDescriptorC::CodeDescriptorC(const CodeDescriptorC& other)
    : PersistentObjectT(other),
      m_intendedUse(other.m_intendedUse),
      m_wstrCodeId(other.m_wstrCodeId),
      m_wstrDescription(other.m_wstrDescription),
      m_codeGroup(keptForCopy(other.m_codeGroup)),
      m_shortCut(other.m_shortCut),
      m_wstrShortCut(other.m_wstrShortCut),
      m_lastModificationTime(other.m_lastModificationTime),
      m_lastUsageTime(other.m_lastUsageTime),
      m_displayAttributes(other.m_displayAttributes),
      m_status(other.m_status)
{
}

CodeDescriptorC::CodeDescriptorC(const ObjectIdC& storedId, IntendedUseKindT intendedUse, const char16_t* codeId,
                                 const char16_t* description, const d_RefC<CodeGroupC>& codeGroup,
                                 uint32_t shortCut, double lastModificationTime, double lastUsageTime,
                                 const DisplayAttributesC& displayAttributes, uint16_t status)
    : PersistentObjectT(storedId),
      m_intendedUse(intendedUse),
      m_codeGroup(codeGroup),
      m_shortCut(shortCut),
      m_wstrShortCut(CodeShortcutC::toText(shortCut)),
      m_lastModificationTime(lastModificationTime),
      m_lastUsageTime(lastUsageTime),
      m_displayAttributes(displayAttributes),
      m_status(status)
{
    // If a text is refused here, the constructor ends by exception and the destructor does not
    // run, so no before image is recorded for the half-built object.
    takeText(m_wstrCodeId, codeId, kConstructorCodeIdLimit, kCodeDescriptorSource, __LINE__);
    takeText(m_wstrDescription, description, kConstructorDescriptionLimit, kCodeDescriptorSource, __LINE__);
}

CodeDescriptorC& CodeDescriptorC::operator=(const CodeDescriptorC& other)
{
    // Self-assignment does nothing at all, so it does not mark the descriptor modified either.
    if (&other != this) {
        // Must come before the first member is written: a group of another job is refused here,
        // while the fields below still hold their old values.
        beginAssignment({&other.m_codeGroup}, kCodeDescriptorSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_intendedUse = other.m_intendedUse;
        m_wstrCodeId = other.m_wstrCodeId;
        m_wstrDescription = other.m_wstrDescription;
        m_codeGroup = other.m_codeGroup;
        m_shortCut = other.m_shortCut;
        m_wstrShortCut = other.m_wstrShortCut;
        m_lastModificationTime = other.m_lastModificationTime;
        m_lastUsageTime = other.m_lastUsageTime;
        m_displayAttributes = other.m_displayAttributes;
        m_status = other.m_status;
    }
    return *this;
}

CodeDescriptorC::~CodeDescriptorC()
{
    // Called while the members still exist; in a base class destructor they would already be
    // destroyed.
    record_before_image();
}

void CodeDescriptorC::setCodeId(const char16_t* codeId)
{
    assignText(m_wstrCodeId, codeId, kSetCodeIdLimit, kCodeDescriptorSource, __LINE__);
}

void CodeDescriptorC::setDescription(const char16_t* description)
{
    assignText(m_wstrDescription, description, kSetDescriptionLimit, kCodeDescriptorSource, __LINE__);
}

void CodeDescriptorC::setCodeGroup(const d_RefC<CodeGroupC>& codeGroup)
{
    assignReference(m_codeGroup, codeGroup, "", kCodeDescriptorSource, __LINE__);
}

void CodeDescriptorC::setShortCut(uint32_t shortCut)
{
    // Both members are written under one mark; changing only one of them would break the match
    // between word and text.
    mark_modified();
    m_shortCut = shortCut;
    m_wstrShortCut = CodeShortcutC::toText(shortCut);
}

void CodeDescriptorC::setWcharShortCut(const char16_t* shortCut)
{
    // The length is checked before mark_modified, so a refused text leaves the descriptor unmarked
    // as well as unchanged.
    checkStringLength(wideTextLength(shortCut), MAX_ALPHA_SHORTCUT,
                      "CodeDescriptorC::setWcharShortCut()\n"
                      "String attribute 'm_wstrShortCut' has max size 'MAX_ALPHA_SHORTCUT'\n",
                      kCodeDescriptorSource, __LINE__);
    mark_modified();
    m_wstrShortCut = CodeShortcutC::narrowed(shortCut);
    // The number is made from the narrowed text, not from the argument, or the two could differ.
    // For 'A' followed by U+0416 the text becomes "A " and the word 0x2041 plus the c_alphabetic
    // flag.
    m_shortCut = CodeShortcutC::toNumber(m_wstrShortCut.wcstr());
}

void CodeDescriptorC::setLastModificationTime(double time)
{
    assignValue(m_lastModificationTime, time);
}

void CodeDescriptorC::setLastUsageTime(double time)
{
    assignValue(m_lastUsageTime, time);
}

void CodeDescriptorC::setDisplayAttributes(const DisplayAttributesC& displayAttributes)
{
    assignValue(m_displayAttributes, displayAttributes);
}

void CodeDescriptorC::setIntendedUse(IntendedUseKindT intendedUse)
{
    assignValue(m_intendedUse, intendedUse);
}

void CodeDescriptorC::modifyStatus(uint16_t set, uint16_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

CodeInstanceC* CodeDescriptorC::createCodeInstance(bool transient)
{
    d_DatabaseC* database = databaseForNewObject(*this, transient, kCodeDescriptorSource, __LINE__);
    // The new instance has no owner yet and its owner type is COT_None; only the descriptor is
    // linked here, so the caller still has to call setOwner.
    auto* instance = new (database, "CodeInstanceC") CodeInstanceC();
    instance->setDescriptor(d_RefC<CodeDescriptorC>(this));
    return instance;
}

void CodeDescriptorC::release_owned_parts()
{
    // Cleared directly and not through setCodeGroup, so this does not pass through
    // assignReference.
    m_codeGroup.clear();
    m_attributeDescriptorSet.releaseHandle();
}

bool CodeDescriptorC::sync_references()
{
    // The group is the one reference held as a member. A further reference member would have to be
    // listed here, in beginAssignment and in release_owned_parts.
    return d_Ref_AnyC::sync_object_ids({&m_codeGroup});
}

}  // namespace ODM
