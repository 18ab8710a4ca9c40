#pragma once
// Reading and making the values of the calculations' generic records: a
// missing key reads as 0 or an empty text; lengths, angles and times carry
// their quantity kinds; wide texts are stored up to their terminator.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbVariant.h"
#include "utilkit/String.h"

#include <string_view>

namespace COG::REC {

using VariantT = ODM::VariantC;

inline double DoubleOf(const ODM::DbGenericResultAccessorC& accessor, const char* key)
{
    ODM::DbVariantC value;
    return accessor.GetVariant(key, value) ? value.GetDoubleVal() : 0.0;
}

inline StringC WideOf(const ODM::DbGenericResultAccessorC& accessor, const char* key)
{
    ODM::DbVariantC value;
    if (!accessor.GetVariant(key, value)) {
        return StringC();
    }
    unsigned count = 0;
    const char16_t* text = value.GetWStringVal(&count);
    return text != nullptr ? StringC(std::u16string_view(text, count)) : StringC();
}

inline bool Has(const ODM::DbGenericResultAccessorC& accessor, const char* key)
{
    ODM::DbVariantC value;
    return accessor.GetVariant(key, value);
}

inline ODM::DbTechnicalPointRefC PointOf(const ODM::DbGenericResultAccessorC& accessor, const char* key)
{
    ODM::DbVariantC value;
    return accessor.GetVariant(key, value) ? value.GetTechPointRefVal() : ODM::DbTechnicalPointRefC();
}

inline ODM::DbVariantC Length(double value) { return ODM::DbVariantC(VariantT::VT_Double, value, VariantT::PQ_Length); }
inline ODM::DbVariantC Angle(double value) { return ODM::DbVariantC(VariantT::VT_Double, value, VariantT::PQ_Angle); }
inline ODM::DbVariantC Time(double value) { return ODM::DbVariantC(VariantT::VT_Double, value, VariantT::PQ_Time); }
inline ODM::DbVariantC Wide(const char16_t* text)
{
    return ODM::DbVariantC(VariantT::VT_WString, text, VariantT::kUpToTerminator);
}
inline ODM::DbVariantC Point(const ODM::DbTechnicalPointRefC& point)
{
    return ODM::DbVariantC(VariantT::VT_TechPointRef, point);
}

} // namespace COG::REC
