/*
 * Assigns the two values a filter carries and provides the class test by which filters turn away
 * objects of a foreign class before looking at their content.
 */
#include "ODB/Odb_Ool/ODM_AnyFilter.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kAnyFilterSource = "DataBase/ODB/Odb_Ool/ODM_AnyFilter";

} // namespace

AnyFilterC& AnyFilterC::operator=(const AnyFilterC& other)
{
    if (&other != this) {
        API::ImplObjectC::operator=(other);
        m_filterType = other.m_filterType;
        m_isList = other.m_isList;
    }
    return *this;
}

void AnyFilterC::checkObjectClass(const d_ObjectC* object, DomainClassIDEnumT classId)
{
    if (object == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kAnyFilterSource, __LINE__);
    }
    // The class is read through the object's own id, so null must be ruled out first.
    if (!object->get_object_id().has_class_id(classId)) {
        DbErrorC::throwSpecializedError(20005, "", "", kAnyFilterSource, __LINE__);
    }
}

} // namespace ODM
