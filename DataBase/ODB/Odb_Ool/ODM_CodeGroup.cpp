/*
 * Keeps a named code group as a persistent object: constructors check the name with takeText, and
 * the setters pass changes to the shared assign and status helpers.
 */
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

namespace ODM {

namespace {

constexpr const char* kCodeGroupSource = "DataBase/ODB/Odb_Ool/ODM_CodeGroup";
constexpr const char* kCodeGroupConstructorLimit =
    "CodeGroupC::CodeGroupC()\nString attribute 'm_wstrName' has max size 'MAX_NAME_SIZE'\n";
constexpr const char* kSetNameLimit = "CodeGroupC::setName()\nString attribute 'm_wstrName' has max size 'MAX_NAME_SIZE'\n";

}  // namespace

CodeGroupC::CodeGroupC(const char16_t* name)
{
    takeText(m_wstrName, name, kCodeGroupConstructorLimit, kCodeGroupSource, __LINE__);
}

CodeGroupC::CodeGroupC(const CodeGroupC& other)
    : PersistentObjectT(other), m_status(other.m_status), m_wstrName(other.m_wstrName)
{
}

CodeGroupC::CodeGroupC(const ObjectIdC& storedId, const char16_t* name, uint8_t status)
    : PersistentObjectT(storedId), m_status(status)
{
    takeText(m_wstrName, name, kCodeGroupConstructorLimit, kCodeGroupSource, __LINE__);
}

CodeGroupC::~CodeGroupC()
{
    // Has to run here, before the name and status members are destroyed.
    record_before_image();
}

void CodeGroupC::setName(const char16_t* name)
{
    assignText(m_wstrName, name, kSetNameLimit, kCodeGroupSource, __LINE__);
}

void CodeGroupC::modifyStatus(uint8_t set, uint8_t clear)
{
    // The explicit type widens the 8-bit masks to the 32-bit word. Their upper bits are zero, so
    // set 0x80 arrives as 0x00000080 and neither mask can name a bit above the eighth.
    modifyStatusWord<uint32_t>(m_status, set, clear);
}

}  // namespace ODM
