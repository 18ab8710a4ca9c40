/*
 * Writes and reads the settings record through keys taken from the one list in the header. That
 * list is expanded here twice, once to call the setters with the default of their kind and once to
 * define the setters, so a key added to it gets both. The type of the value then selects the
 * putValue overload that stores it.
 */
#include "REF_DbApplSettingsAccessor.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"

namespace REF {

namespace {

// The default of each kind of key.
constexpr DbApplSettingsAccessorC::AsciiT DEFAULT_Ascii = "";
constexpr DbApplSettingsAccessorC::WideT DEFAULT_Wide = u"";
constexpr DbApplSettingsAccessorC::DoubleT DEFAULT_Double = 0.0;

} // namespace

const char* DbApplSettingsAccessorC::GetAccessorName() const
{
    return "RefLineApplSettings";
}

void DbApplSettingsAccessorC::InitDefaults()
{
#define REF_PUT_DEFAULT(Attribute, Kind) Set##Attribute(DEFAULT_##Kind);
    REF_APPL_SETTINGS_KEYS(REF_PUT_DEFAULT)
#undef REF_PUT_DEFAULT
}

double DbApplSettingsAccessorC::GetRefOffset() const
{
    return GetDoubleValue("_RefOffset");
}

// For RefOffset this defines SetRefOffset(DoubleT value), which writes the key "_RefOffset", the
// one GetRefOffset reads. AssertPointer gets the setter's name and runs before the write.
#define REF_DEFINE_SETTER(Attribute, Kind)                                                                          \
    void DbApplSettingsAccessorC::Set##Attribute(Kind##T value)                                                   \
    {                                                                                                              \
        AssertPointer("Set" #Attribute);                                                                           \
        putValue("_" #Attribute, value);                                                                           \
    }
REF_APPL_SETTINGS_KEYS(REF_DEFINE_SETTER)
#undef REF_DEFINE_SETTER

// The record's ASCII texts are written as the framework writes its own "_"
// keys; the base has no ASCII setter.
void DbApplSettingsAccessorC::putValue(const char* key, AsciiT text)
{
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(ODM::VariantC::VT_ASCIIString, text, ODM::VariantC::kUpToTerminator));
}

void DbApplSettingsAccessorC::putValue(const char* key, WideT text)
{
    SetTextValue(key, text);
}

void DbApplSettingsAccessorC::putValue(const char* key, DoubleT value)
{
    SetDoubleValue(key, value, ODM::VariantC::PQ_None);
}

} // namespace REF
