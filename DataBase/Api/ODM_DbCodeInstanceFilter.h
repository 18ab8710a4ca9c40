#pragma once
// The filters of code instances: the code instances of one owner (kind
// 901) and their list (900), in which a code instance must pass every
// filter. The storage tests them on each code instance it loads,
// positioned through the owner's code instances when a list holds the
// owner filter. A second owner filter in one list raises 20023, a null
// filter 20014.
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbRefAny.h"
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"

namespace ODM {

class DbCodeInstanceFilterC : public DbFilterT<DbCodeInstanceKindT> {
public:
    using DbFilterT::DbFilterT;
};

// The code instances of one owner: those of the filter's owner type whose
// owner has the unique id of the filter's parent (job and class are not
// compared: the owner type stands for the class). An owner type outside 0
// to 3 raises 20006, nothing changed; the setters make no check of the job.
class DbCodeInstParentFilterC : public DbCodeInstanceFilterC {
public:
    using CodeOwnerTypeT = DbCodeInstanceC::CodeOwnerTypeT;

    DbCodeInstParentFilterC(const DbRefAnyC& parent, CodeOwnerTypeT parentType);
    explicit DbCodeInstParentFilterC(API::ImplObjectC* impl);
    DbCodeInstParentFilterC(const DbCodeInstParentFilterC& other);
    DbCodeInstParentFilterC& operator=(const DbCodeInstParentFilterC& other);
    ~DbCodeInstParentFilterC() override = default;

    [[nodiscard]] DbCodeInstParentFilterC* Clone() const override;

    // The parent and its owner type (1, 2, 3).
    void SetParent(const DbAbstractPointRefC& point);
    void SetParent(const DbFreeCodeRefC& freeCode);
    void SetParent(const DbFeatureRefC& feature);
    void SetParent(const DbRefAnyC& parent, CodeOwnerTypeT parentType);
    [[nodiscard]] DbRefAnyC GetParentReference() const;
    [[nodiscard]] CodeOwnerTypeT GetParentType() const;

private:
    [[nodiscard]] CodeInstParentFilterC* typed() const;
};

class DbCodeInstanceFilterListC : public DbFilterListT<DbCodeInstanceKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbCodeInstanceFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
