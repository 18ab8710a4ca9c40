#pragma once
// The coordinate-system records of a database by name: the first record of
// a family (transformation sets, transformations, ellipsoids, projections,
// geoid and TESSEL models) whose name equals the one given, in the order of
// names. Read in the calling task's active transaction, which the caller
// holds; the job database's errors (ODM::DbErrorC) reach the caller.
//
// A part parked while a coordinate system is stored under the name of
// another's (csysapp's StoreCrdSys) is named "~" and its own unique id
// (ParkedName): the form, "~" and decimal digits, is reserved for the names
// of systems and transformations, and the lists of parts leave parked
// records out (ABL_CommonDbList.h). A record of another family, or one
// imported, may still carry a name of that form: it is parked only when
// the number is its own.
#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbGeoidModelExtent.h"
#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbTESSELModelExtent.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationSetExtent.h"

#include <string>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

// "~" and one or more decimal digits.
inline bool IsParkedName(const char16_t* name)
{
    if (name == nullptr || name[0] != u'~' || name[1] == 0) {
        return false;
    }
    for (const char16_t* c = name + 1; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9') {
            return false;
        }
    }
    return true;
}

// The name a record of that unique id is parked under.
inline std::u16string ParkedName(unsigned long uniqueId)
{
    const std::string digits = std::to_string(uniqueId);
    return u"~" + std::u16string(digits.begin(), digits.end());
}

// Whether the record of that name and unique id is a parked one.
inline bool IsParkedRecord(const char16_t* name, unsigned long uniqueId)
{
    return IsParkedName(name) && ParkedName(uniqueId) == name;
}

// A null reference when the database has no record of that name.
template <class Kind>
typename Kind::Ref FindRecordByName(const ODM::DbDatabaseC* database, const char16_t* name)
{
    typename Kind::Extent extent(database, true);
    typename Kind::SortCriterion byName(ODM::SO_Ascending, Kind::Record::SC_Name);
    typename Kind::Iterator iterator;
    extent.SetupIterator(&byName, iterator);
    typename Kind::Record pattern;
    pattern.SetName(name);
    if (extent.Find(iterator, pattern, &byName, ODM::CT_Equal, nullptr)) {
        return iterator.GetElement();
    }
    return typename Kind::Ref();
}

// The first record in the order of names, or a null reference.
template <class Kind>
typename Kind::Ref FirstRecordByName(const ODM::DbDatabaseC* database)
{
    typename Kind::Extent extent(database, true);
    typename Kind::SortCriterion byName(ODM::SO_Ascending, Kind::Record::SC_Name);
    typename Kind::Iterator iterator;
    extent.SetupIterator(&byName, iterator);
    return iterator.Not_done() ? iterator.GetElement() : typename Kind::Ref();
}

} // namespace ABL
