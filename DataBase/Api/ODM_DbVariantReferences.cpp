// The reference values of DbVariantC. They live apart from the other
// members so that the stored-block reader (variants and blocks alone, as
// the fuzz target builds it) needs no reference handles.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"
#include "Api/ODM_DbVectorRef.h"

namespace ODM {

namespace {

// A null handle reference is the null reference.
const d_Ref_AnyC& referenceOf(const DbRefAnyC& reference)
{
    static const d_Ref_AnyC null;
    const d_Ref_AnyC* held = reference.GetImpl();
    return held != nullptr ? *held : null;
}

VariantC* referenceValue(VariantC::ValueTypeT type, const DbRefAnyC& reference)
{
    auto* value = new VariantC;
    try {
        if (type == VariantC::VT_VectorRef) {
            value->setVectorRefVal(referenceOf(reference));
        } else {
            value->setTechPointRefVal(referenceOf(reference));
        }
    } catch (...) {
        delete value;
        throw;
    }
    return value;
}

} // namespace

DbVariantC::DbVariantC(ValueTypeT /*type: the reference's own*/, const DbTechnicalPointRefC& reference)
    : HandleT(referenceValue(VariantC::VT_TechPointRef, reference))
{
}

DbVariantC::DbVariantC(ValueTypeT /*type: the reference's own*/, const DbVectorRefC& reference)
    : HandleT(referenceValue(VariantC::VT_VectorRef, reference))
{
}

void DbVariantC::SetTechPointRefVal(const DbTechnicalPointRefC& reference)
{
    GetImpl()->setTechPointRefVal(referenceOf(reference));
}

void DbVariantC::SetVectorRefVal(const DbVectorRefC& reference)
{
    GetImpl()->setVectorRefVal(referenceOf(reference));
}

DbTechnicalPointRefC DbVariantC::GetTechPointRefVal() const
{
    return DbTechnicalPointRefC(new d_RefC<TechnicalPointC>(GetImpl()->getTechPointRefVal()));
}

DbVectorRefC DbVariantC::GetVectorRefVal() const
{
    return DbVectorRefC(new d_RefC<VectorC>(GetImpl()->getVectorRefVal()));
}

} // namespace ODM
