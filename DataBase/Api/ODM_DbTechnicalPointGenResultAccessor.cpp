/*
 * Keeps numbered texts in a generic result block, one value per number, with the kind carried as
 * that value's physical quantity. Setting and getting build the same key from the number, so a
 * second set lands on the first one's entry. Counting walks the block's values and parses each key
 * back into a number, so the key format and the parser must change together.
 */
#include "Api/ODM_DbTechnicalPointGenResultAccessor.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GenericResultAccessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ODM {

namespace {

// The key of annotation `number` (below MAX_ANNOTATIONS).
struct AnnotationKeyT {
    explicit AnnotationKeyT(unsigned long number, const char* format)
    {
        // snprintf cuts at the array's size and still terminates the text; the cast matches the %u
        // of the format, so 7 gives "_an7".
        std::snprintf(text, sizeof text, format, static_cast<unsigned>(number));
    }
    char text[GenericResultC::MAX_KEY_NAME_SIZE + 1] = {};
};

// The annotation number a key names ("_an" and decimal digits), or false.
bool annotationNumberOf(const char* key, unsigned long& number)
{
    constexpr const char* prefix = "_an";
    // A key shorter than three characters already differs at its terminator, so key[3] is read
    // only once the prefix has matched. "_an" alone names no number; "_an17" goes through 1 to 17.
    if (std::strncmp(key, prefix, 3) != 0 || key[3] == '\0') {
        return false;
    }
    number = 0;
    for (const char* digit = key + 3; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return false;
        }
        number = number * 10 + static_cast<unsigned long>(*digit - '0');
    }
    return true;
}

}  // namespace

const char* DbTechnicalPointGenResultAccessorC::GetAccessorName() const
{
    return c_szACCESSOR_NAME;
}

DbTechnicalPointGenResultAccessorC::ReturnCodeT DbTechnicalPointGenResultAccessorC::SetPointAnnotation(
    unsigned long number, const char16_t* text, AnnotationKindT kind)
{
    if (number >= MAX_ANNOTATIONS) {
        return RC_BadNumber;
    }
    if (text != nullptr && std::char_traits<char16_t>::length(text) > MAX_ANNOTATION_LENGTH) {
        return RC_TextTooLong;
    }
    AssertPointer("SetPointAnnotation");
    VariantC value;
    value.setWStringVal(text, VariantC::kUpToTerminator);
    value.setPhysicalQuantity(static_cast<VariantC::PhysicalQuantityKindT>(kind));
    // The temporary key lives until the end of the full expression, so its text stays valid
    // throughout the call.
    GetImpl()->setVariantIntern(AnnotationKeyT(number, c_szKEY_ANNOTATION).text, value);
    return RC_Done;
}

DbTechnicalPointGenResultAccessorC::ReturnCodeT DbTechnicalPointGenResultAccessorC::GetPointAnnotation(
    unsigned long number, char16_t* buffer, AnnotationKindT* kind) const
{
    if (number >= MAX_ANNOTATIONS) {
        return RC_BadNumber;
    }
    if (buffer == nullptr) {
        return RC_NullBuffer;
    }
    AssertPointer("GetPointAnnotation");
    VariantC value;
    if (!GetImpl()->getVariant(AnnotationKeyT(number, c_szKEY_ANNOTATION).text, value)) {
        return RC_NoAnnotation;
    }
    CopyText(value, buffer, ANNOTATION_BUFFER_SIZE);
    if (kind != nullptr) {
        *kind = static_cast<AnnotationKindT>(value.getPhysicalQuantity());
    }
    return RC_Done;
}

unsigned long DbTechnicalPointGenResultAccessorC::GetNumOfPointAnnotations(unsigned long* highestNumber) const
{
    AssertPointer("GetNumOfPointAnnotations");
    GenericResultC& block = *GetImpl()->getBlock();
    char key[GenericResultC::MAX_KEY_NAME_SIZE + 1] = {};
    VariantC value;
    unsigned long count = 0;
    // Stays 0 both without annotations and with annotation 0 alone; only the count tells the two
    // apart.
    unsigned long highest = 0;
    for (bool more = block.getFirstVariant(key, value); more; more = block.getNextVariant(key, value)) {
        unsigned long number = 0;
        if (annotationNumberOf(key, number)) {
            ++count;
            highest = std::max(highest, number);
        }
    }
    if (highestNumber != nullptr) {
        *highestNumber = highest;
    }
    return count;
}

}  // namespace ODM
