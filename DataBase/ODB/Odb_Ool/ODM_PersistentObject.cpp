#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "Api/ODM_DbError.h"

namespace ODM {

void checkStringLength(std::size_t length, std::size_t limit, const char* message, const char* file,
                       unsigned long line)
{
    if (length > limit) {
        DbErrorC::throwSpecializedError(20027, message == nullptr ? "" : message, "", file, line);
    }
}

std::size_t wideTextLength(const char16_t* text)
{
    return text == nullptr ? 0 : WStringC<255>::wstrlen(text);
}

void checkReferenceDatabase(const d_ObjectC& owner, const d_Ref_AnyC& reference, const char* message,
                            const char* file, unsigned long line)
{
    if (!owner.get_object_id().is_compatible_database(reference.get_object_id())) {
        DbErrorC::throwSpecializedError(20015, message == nullptr ? "" : message, "", file, line);
    }
}

}  // namespace ODM
