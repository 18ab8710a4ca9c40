/*
 * Generates the setters and the zero defaults of both reference line records from the key lists in
 * the header, so a key added to a list gets its setter and its default together. Setters and
 * defaults alike end in PutValid, which alone writes to the record.
 */
#include "REF_StakeoutResultRecord.h"

#include "STO_Types.h"

#include "Api/ODM_DbVariant.h"

namespace REF {

const char* DbSurveyResultAccessorC::GetAccessorName() const
{
    return "RefLineSurveyResult";
}

const char* DbStakeoutResultAccessorC::GetAccessorName() const
{
    return "RefLineStakeoutResult";
}

#define REF_PUT_ZERO(Attribute) Set##Attribute(STO::ValueC::Of(0.0));
void DbSurveyResultAccessorC::InitDefaults()
{
    REF_STAKED_KEYS(REF_PUT_ZERO)
}

void DbStakeoutResultAccessorC::InitDefaults()
{
    REF_STAKEOUT_RESULT_KEYS(REF_PUT_ZERO)
}
#undef REF_PUT_ZERO

// An invalid value does not erase the key: after InitDefaults it still reads 0.
void DbSurveyResultAccessorC::PutValid(const char* key, const STO::ValueC& value)
{
    if (value.IsValid()) {
        SetDoubleValue(key, value.GetValue(), ODM::VariantC::PQ_Length);
    }
}

// StakedOffset, for example, yields SetStakedOffset, which writes "_StakedOffset".
#define REF_DEFINE_RESULT_SETTER(Class, Attribute)                                                                 \
    void Class::Set##Attribute(const STO::ValueC& value) { PutValid("_" #Attribute, value); }
#define REF_DEFINE_SURVEY_SETTER(Attribute) REF_DEFINE_RESULT_SETTER(DbSurveyResultAccessorC, Attribute)
REF_STAKED_KEYS(REF_DEFINE_SURVEY_SETTER)
#undef REF_DEFINE_SURVEY_SETTER
#define REF_DEFINE_DESIGN_SETTER(Attribute) REF_DEFINE_RESULT_SETTER(DbStakeoutResultAccessorC, Attribute)
REF_DESIGN_KEYS(REF_DEFINE_DESIGN_SETTER)
#undef REF_DEFINE_DESIGN_SETTER
#undef REF_DEFINE_RESULT_SETTER

} // namespace REF
