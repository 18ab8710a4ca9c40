#pragma once
// The rule every persistent class with references keeps when it is copied:
// made in one job with its references set and copied into another job, the
// copy there has every reference cleared and keeps its values; a copy
// within the job and a clone keep every reference.
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <functional>
#include <string>
#include <vector>

namespace OdmTest {

using CopyIntoT = std::function<ODM::d_ObjectC*(ODM::d_DatabaseC*, const ODM::d_ObjectC&)>;

struct CrossJobCopyCaseT {
    const char* name;
    // Made in the database given, with references into it, none null.
    std::function<ODM::d_ObjectC*(ODM::d_DatabaseC*)> makeIn;
    CopyIntoT copyInto;
    std::function<std::vector<ODM::d_Ref_AnyC>(const ODM::d_ObjectC&)> references;
    // Null, or the values besides the references, as text.
    std::function<std::string(const ODM::d_ObjectC&)> values;
};

// The copy constructor of T, the copy placed in a job under the class name
// the storage knows.
template <class T>
CopyIntoT copyConstructed(const char* className)
{
    return [className](ODM::d_DatabaseC* database, const ODM::d_ObjectC& source) -> ODM::d_ObjectC* {
        return new (database, className) T(dynamic_cast<const T&>(source));
    };
}

// Checks the case in a transaction of its own: the object is made in
// `first` and copied into `first` and `second`.
void expectCrossJobCopy(const CrossJobCopyCaseT& copy, ODM::d_DatabaseC& first, ODM::d_DatabaseC& second);

} // namespace OdmTest
