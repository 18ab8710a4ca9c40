#include "REF_DbApplSettingsAccessor.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"

namespace REF {

using KeysC = DbApplSettingsAccessorC;

const KeysC::KeyT KeysC::KEYS[36] = {
    {"_Method", KK_ASCII},
    {"_RefLineID", KK_WIDE},
    {"_RefLineType", KK_ASCII},
    {"_RefOffset", KK_DOUBLE},
    {"_RefShift", KK_DOUBLE},
    {"_RefHtOffset", KK_DOUBLE},
    {"_RefRotate", KK_DOUBLE},
    {"_LineStartPtID", KK_WIDE},
    {"_LineStartEast", KK_DOUBLE},
    {"_LineStartNorth", KK_DOUBLE},
    {"_LineStartOrtHt", KK_DOUBLE},
    {"_LineStartEllHt", KK_DOUBLE},
    {"_LineEndPtID", KK_WIDE},
    {"_LineEndEast", KK_DOUBLE},
    {"_LineEndNorth", KK_DOUBLE},
    {"_LineEndOrtHt", KK_DOUBLE},
    {"_LineEndEllHt", KK_DOUBLE},
    {"_LineLength", KK_DOUBLE},
    {"_LineAzimuth", KK_DOUBLE},
    {"_LineGrade", KK_DOUBLE},
    {"_ArcPt1ID", KK_WIDE},
    {"_ArcPt1East", KK_DOUBLE},
    {"_ArcPt1North", KK_DOUBLE},
    {"_ArcPt1OrtHt", KK_DOUBLE},
    {"_ArcPt1EllHt", KK_DOUBLE},
    {"_ArcPt2ID", KK_WIDE},
    {"_ArcPt2East", KK_DOUBLE},
    {"_ArcPt2North", KK_DOUBLE},
    {"_ArcPt2OrtHt", KK_DOUBLE},
    {"_ArcPt2EllHt", KK_DOUBLE},
    {"_ArcPt3ID", KK_WIDE},
    {"_ArcPt3East", KK_DOUBLE},
    {"_ArcPt3North", KK_DOUBLE},
    {"_ArcPt3OrtHt", KK_DOUBLE},
    {"_ArcPt3EllHt", KK_DOUBLE},
    {"_ArcRadius", KK_DOUBLE},
};

namespace {

void put(ODM::DbGenericResultC& block, const char* key, const char* text)
{
    block.FW_setVariantIntern(key, ODM::DbVariantC(ODM::VariantC::VT_ASCIIString, text, ODM::VariantC::kUpToTerminator));
}

void put(ODM::DbGenericResultC& block, const char* key, const char16_t* text)
{
    block.FW_setVariantIntern(key, ODM::DbVariantC(ODM::VariantC::VT_WString, text, ODM::VariantC::kUpToTerminator));
}

void put(ODM::DbGenericResultC& block, const char* key, double value)
{
    block.FW_setVariantIntern(key, ODM::DbVariantC(ODM::VariantC::VT_Double, value, ODM::VariantC::PQ_None));
}

} // namespace

const char* DbApplSettingsAccessorC::GetAccessorName() const
{
    return "RefLineApplSettings";
}

void DbApplSettingsAccessorC::InitDefaults()
{
    AssertPointer("InitDefaults");
    ODM::DbGenericResultC& block = *GetGenericResult();
    for (const KeyT& k : KEYS) {
        switch (k.kind) {
        case KK_ASCII:
            put(block, k.key, "");
            break;
        case KK_WIDE:
            put(block, k.key, u"");
            break;
        case KK_DOUBLE:
            put(block, k.key, 0.0);
            break;
        }
    }
}

double DbApplSettingsAccessorC::GetRefOffset() const
{
    return GetDoubleValue("_RefOffset");
}

// One setter per key, each writing its value under its key.
#define REF_SETTER(Attribute, Type)                                                                                 \
    void DbApplSettingsAccessorC::Set##Attribute(Type value)                                                      \
    {                                                                                                              \
        AssertPointer("Set" #Attribute);                                                                           \
        put(*GetGenericResult(), "_" #Attribute, value);                                                           \
    }

REF_SETTER(Method, const char*)
REF_SETTER(RefLineID, const char16_t*)
REF_SETTER(RefLineType, const char*)
REF_SETTER(RefOffset, double)
REF_SETTER(RefShift, double)
REF_SETTER(RefHtOffset, double)
REF_SETTER(RefRotate, double)
REF_SETTER(LineStartPtID, const char16_t*)
REF_SETTER(LineStartEast, double)
REF_SETTER(LineStartNorth, double)
REF_SETTER(LineStartOrtHt, double)
REF_SETTER(LineStartEllHt, double)
REF_SETTER(LineEndPtID, const char16_t*)
REF_SETTER(LineEndEast, double)
REF_SETTER(LineEndNorth, double)
REF_SETTER(LineEndOrtHt, double)
REF_SETTER(LineEndEllHt, double)
REF_SETTER(LineLength, double)
REF_SETTER(LineAzimuth, double)
REF_SETTER(LineGrade, double)
REF_SETTER(ArcPt1ID, const char16_t*)
REF_SETTER(ArcPt1East, double)
REF_SETTER(ArcPt1North, double)
REF_SETTER(ArcPt1OrtHt, double)
REF_SETTER(ArcPt1EllHt, double)
REF_SETTER(ArcPt2ID, const char16_t*)
REF_SETTER(ArcPt2East, double)
REF_SETTER(ArcPt2North, double)
REF_SETTER(ArcPt2OrtHt, double)
REF_SETTER(ArcPt2EllHt, double)
REF_SETTER(ArcPt3ID, const char16_t*)
REF_SETTER(ArcPt3East, double)
REF_SETTER(ArcPt3North, double)
REF_SETTER(ArcPt3OrtHt, double)
REF_SETTER(ArcPt3EllHt, double)
REF_SETTER(ArcRadius, double)

#undef REF_SETTER

} // namespace REF
