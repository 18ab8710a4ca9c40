/*
 * Holds one attribute value between its descriptor and its code instance, and judges that value
 * only when asked. The setters store without consulting the descriptor, so a value can stop
 * complying when the descriptor changes later. checkComplianceWithDescriptor therefore reads the
 * descriptor's current state on each call and keeps no result.
 */
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"

#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"

namespace ODM {

namespace {

constexpr const char* kCodeAttributeInstanceSource = "DataBase/ODB/Odb_Ool/ODM_CodeAttributeInstance";

}  // namespace

CodeAttributeInstanceC::CodeAttributeInstanceC(const CodeAttributeInstanceC& other)
    : PersistentObjectT(other),
      m_descriptor(keptForCopy(other.m_descriptor)),
      m_codeInstance(keptForCopy(other.m_codeInstance)),
      m_value(other.m_value)
{
}

CodeAttributeInstanceC::CodeAttributeInstanceC(const ObjectIdC& storedId,
                                               const d_RefC<CodeAttributeDescriptorC>& descriptor,
                                               const d_RefC<CodeInstanceC>& codeInstance, const VariantC& value)
    : PersistentObjectT(storedId), m_descriptor(descriptor), m_codeInstance(codeInstance), m_value(value)
{
}

CodeAttributeInstanceC& CodeAttributeInstanceC::operator=(const CodeAttributeInstanceC& other)
{
    if (&other != this) {
        // Both references are handed over before any member changes, so if this throws, the target
        // keeps its old references and value.
        beginAssignment({&other.m_descriptor, &other.m_codeInstance}, kCodeAttributeInstanceSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_descriptor = other.m_descriptor;
        m_codeInstance = other.m_codeInstance;
        m_value = other.m_value;
    }
    return *this;
}

CodeAttributeInstanceC::~CodeAttributeInstanceC()
{
    // Called here while the value and both references still exist; they are gone once the base
    // destructor runs.
    record_before_image();
}

void CodeAttributeInstanceC::setCodeAttributeDescriptor(const d_RefC<CodeAttributeDescriptorC>& descriptor)
{
    assignReference(m_descriptor, descriptor, "", kCodeAttributeInstanceSource, __LINE__);
}

void CodeAttributeInstanceC::setCodeInstance(const d_RefC<CodeInstanceC>& codeInstance)
{
    assignReference(m_codeInstance, codeInstance, "", kCodeAttributeInstanceSource, __LINE__);
}

void CodeAttributeInstanceC::setAttributeValue(const VariantC& value)
{
    assignValue(m_value, value);
}

CodeAttributeInstanceC::ComplianceCheckResultT CodeAttributeInstanceC::checkComplianceWithDescriptor() const
{
    if (m_value.getValueType() == VariantC::VT_None) {
        return CR_Compliant;
    }
    const CodeAttributeDescriptorC* descriptor = m_descriptor.get();
    // A consistent descriptor with SB_Range set has both bounds, typed and of one kind, and the
    // range test below relies on that.
    if (descriptor == nullptr || descriptor->checkConsistency() != CodeAttributeDescriptorC::CC_Consistent) {
        return CR_DescriptorUnusable;
    }
    // A descriptor that has not been given a typed value has the type VT_None, so a typed value
    // ends here as CR_ValueTypeDiffers.
    if (m_value.getValueType() != descriptor->getValueType()) {
        return CR_ValueTypeDiffers;
    }
    if (m_value.getPhysicalQuantity() != descriptor->getPhysicalQuantityKind()) {
        return CR_QuantityDiffers;
    }
    const uint16_t status = descriptor->getCodeAttrDescrStatus();
    // A choice list takes precedence over a range: with both bits set the bounds are not tested,
    // and the value is not looked up in the list here either.
    if ((status & CodeAttributeDescriptorC::SB_Range) == 0 || (status & CodeAttributeDescriptorC::SB_ChoiceList) != 0) {
        return CR_Compliant;
    }
    // Texts and references have no order worth a range.
    switch (m_value.getValueType()) {
    case VariantC::VT_WString:
    case VariantC::VT_ASCIIString:
    case VariantC::VT_TechPointRef:
    case VariantC::VT_VectorRef:
        return CR_Compliant;
    default:
        break;
    }
    // Both bounds belong to the range: for 0 to 10, a value of 10 complies and 10.5 gives
    // CR_OutOfRange. Type and quantity already match, so like is compared with like.
    const bool within = descriptor->getRangeFrom().isLessOrEqual(m_value) && m_value.isLessOrEqual(descriptor->getRangeTo());
    return within ? CR_Compliant : CR_OutOfRange;
}

// Empties the value and both references without going through the setters.
void CodeAttributeInstanceC::release_owned_parts()
{
    m_value = VariantC();
    m_descriptor.clear();
    m_codeInstance.clear();
}

bool CodeAttributeInstanceC::sync_references()
{
    return d_Ref_AnyC::sync_object_ids({&m_descriptor, &m_codeInstance});
}

}  // namespace ODM
