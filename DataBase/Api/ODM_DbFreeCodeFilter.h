#pragma once
// The filters of free codes: those one application recorded (kind 1102)
// and their list (1100), in which a free code must pass every filter. The
// storage tests them on each free code it loads, positioned through the
// application's free codes when a list holds the application filter.
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbFreeCode.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"

namespace ODM {

class DbFreeCodeFilterC : public DbFilterT<DbFreeCodeKindT> {
public:
    using DbFilterT::DbFilterT;
};

// The free codes whose creator application has the unique id of the
// filter's application (job and class are not compared). The job makes
// this filter where it walks what one application recorded; callers get
// it from there, for example from a filter list.
class DbFreeCodeApplicationFilterC : public DbFreeCodeFilterC {
public:
    explicit DbFreeCodeApplicationFilterC(API::ImplObjectC* impl);
    DbFreeCodeApplicationFilterC(const DbFreeCodeApplicationFilterC& other);
    DbFreeCodeApplicationFilterC& operator=(const DbFreeCodeApplicationFilterC& other);
    ~DbFreeCodeApplicationFilterC() override = default;

    [[nodiscard]] DbFreeCodeApplicationFilterC* Clone() const override;

private:
    [[nodiscard]] FreeCodeApplicationFilterC* typed() const;
};

class DbFreeCodeFilterListC : public DbFilterListT<DbFreeCodeKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbFreeCodeFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
