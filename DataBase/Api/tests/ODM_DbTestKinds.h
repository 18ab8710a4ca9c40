/*
 * Each family hangs on one traits struct, which names the implementation class and the handle
 * classes that belong together. The handle classes derive from the library's templates with that
 * struct as argument and mostly just take over the constructors. A test creates a scope object
 * first, which saves the current makers, registers those of both families and restores the saved
 * ones in its destructor. Handles of these families are therefore to be used while such a scope is
 * alive.
 */
#pragma once
// Two handle families made from the kind templates for the tests of the
// templates themselves: reference stations (a kind without filters) and
// applications filtered by type (a kind with filters). The makers are
// entered for the life of a KindHandlesScope only; the library's own
// makers of the two classes are back when it ends.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbRefT.h"
#include "Api/ODM_DbSortCriterionT.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"

namespace OdmTest {

// Declared ahead because the traits struct names these classes, while their own bases are
// templates instantiated with that struct.
class DbTestStationC;
class DbTestStationRefC;
class DbTestStationExtentC;
class DbTestStationIteratorC;
class DbTestStationSortCriterionC;
class DbTestStationFilterC;

// The traits of the station family. The aliases may name incomplete classes, so the struct can
// stand before the handle classes are defined.
struct TestStationKindT {
    using Impl = ODM::GpsReferenceStationC;
    using Record = DbTestStationC;
    using Ref = DbTestStationRefC;
    using Extent = DbTestStationExtentC;
    using Iterator = DbTestStationIteratorC;
    using SortCriterion = DbTestStationSortCriterionC;
    using Filter = DbTestStationFilterC;
    // With false here the struct has no FilterList alias and no c_filterBase, and
    // DbTestStationFilterC stays a mere declaration in this header. A kind that sets true supplies
    // them, as the application traits below do.
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "TestStation";
};

class DbTestStationC : public ODM::DbRecordT<TestStationKindT> {
public:
    using DbRecordT::DbRecordT;
    static DbTestStationC* CreateTestStation(ODM::DbDatabaseC* database) { return create(database); }
    static DbTestStationC* CreateTestStation(ODM::DbDatabaseC* database, DbTestStationC* source)
    {
        return create(database, source);
    }
    // Reads and writes go straight to the implementation object; the handle keeps no copy of the
    // id.
    unsigned short GetReferenceId() const { return GetImpl()->getReferenceId(); }
    void SetReferenceId(unsigned short id) { GetImpl()->setReferenceId(id); }
};

// The assignment operators are brought in by name because the ones the compiler declares for this
// class would otherwise hide those of the base.
class DbTestStationRefC : public ODM::DbRefT<TestStationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

class DbTestStationExtentC : public ODM::DbExtentT<TestStationKindT> {
public:
    using DbExtentT::DbExtentT;
};

class DbTestStationIteratorC : public ODM::DbIteratorT<TestStationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

class DbTestStationSortCriterionC : public ODM::DbSortCriterionT<TestStationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

class DbTestApplicationC;
class DbTestApplicationRefC;
class DbTestApplicationExtentC;
class DbTestApplicationIteratorC;
class DbTestApplicationSortCriterionC;
class DbTestApplicationFilterC;
class DbTestApplicationFilterListC;

// The traits of the application family, with the two members a kind with filters adds: FilterList
// and c_filterBase.
struct TestApplicationKindT {
    using Impl = ODM::ApplicationC;
    using Record = DbTestApplicationC;
    using Ref = DbTestApplicationRefC;
    using Extent = DbTestApplicationExtentC;
    using Iterator = DbTestApplicationIteratorC;
    using SortCriterion = DbTestApplicationSortCriterionC;
    using Filter = DbTestApplicationFilterC;
    using FilterList = DbTestApplicationFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = ODM::FT_ApplicationList;
    static constexpr const char* c_name = "TestApplication";
};

class DbTestApplicationC : public ODM::DbRecordT<TestApplicationKindT> {
public:
    using DbRecordT::DbRecordT;
    // The domain kind is fixed at 2, so applications made here differ in id and type alone. A test
    // that needs another domain has to create its record some other way.
    static DbTestApplicationC* CreateTestApplication(ODM::DbDatabaseC* database, const char16_t* id,
                                                     std::uint32_t type)
    {
        return createWith(database, id, ODM::ApplicationC::ApplDomainKindT{2}, type);
    }
};

class DbTestApplicationRefC : public ODM::DbRefT<TestApplicationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

class DbTestApplicationExtentC : public ODM::DbExtentT<TestApplicationKindT> {
public:
    using DbExtentT::DbExtentT;
};

class DbTestApplicationIteratorC : public ODM::DbIteratorT<TestApplicationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

class DbTestApplicationSortCriterionC : public ODM::DbSortCriterionT<TestApplicationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

class DbTestApplicationFilterC : public ODM::DbFilterT<TestApplicationKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Applications of the given types (the filter of kind 101).
class DbTestApplTypeFilterC : public DbTestApplicationFilterC {
public:
    // Builds the implementation filter and hands it to the base, with the second argument fixed at
    // false.
    explicit DbTestApplTypeFilterC(std::uint32_t type) : DbTestApplicationFilterC(new ODM::ApplTypeFilterC(type, false))
    {
    }
    // Wraps an implementation that already exists. Clone needs it, because a copy starts from a
    // cloned implementation and not from a type number.
    explicit DbTestApplTypeFilterC(API::ImplObjectC* impl) : DbTestApplicationFilterC(impl) {}
    // Clones the implementation and wraps the result, so the copy has the same dynamic class as
    // the original. The narrower return type lets callers keep the concrete filter without a cast.
    DbTestApplTypeFilterC* Clone() const override { return new DbTestApplTypeFilterC(GetImpl()->clone()); }
};

// Applications of the given domain kinds (the filter of kind 102).
class DbTestApplDomainFilterC : public DbTestApplicationFilterC {
public:
    // Takes a mask where the type filter takes a single number; otherwise it is built and cloned
    // in the same way.
    explicit DbTestApplDomainFilterC(std::uint32_t mask)
        : DbTestApplicationFilterC(new ODM::ApplDomainFilterC(mask, false))
    {
    }
    explicit DbTestApplDomainFilterC(API::ImplObjectC* impl) : DbTestApplicationFilterC(impl) {}
    DbTestApplDomainFilterC* Clone() const override { return new DbTestApplDomainFilterC(GetImpl()->clone()); }
};

class DbTestApplicationFilterListC : public ODM::DbFilterListT<TestApplicationKindT> {
public:
    using DbFilterListT::DbFilterListT;
};

// Enters both families' makers and puts back those they replaced.
class KindHandlesScope {
public:
    // Saving has to come before registering. Read afterwards, the table would hold the test
    // makers, and the destructor would leave them in force.
    KindHandlesScope()
    {
        for (std::size_t c = 0; c < std::size(c_classIds); ++c) {
            for (std::size_t r = 0; r < std::size(c_roles); ++r) {
                m_replaced[c][r] = ODM::getHandleMaker(c_roles[r], c_classIds[c]);
            }
        }
        // Non-fatal checks, since gtest's fatal ones cannot be used in a constructor. Should a
        // registration fail, the object still exists and its destructor restores the table.
        EXPECT_TRUE(ODM::registerKindHandles<TestStationKindT>());
        EXPECT_TRUE(ODM::registerKindHandles<TestApplicationKindT>());
    }
    // Puts back the makers role by role. Nested scopes must end in reverse order of their
    // creation, or an outer scope's makers would be overwritten by those an inner one had saved.
    ~KindHandlesScope()
    {
        for (std::size_t c = 0; c < std::size(c_classIds); ++c) {
            for (std::size_t r = 0; r < std::size(c_roles); ++r) {
                // A role the class is not served in was not replaced.
                (void)ODM::setHandleMaker(c_roles[r], c_classIds[c], m_replaced[c][r]);
            }
        }
    }
    // Not copyable: a second object would put the same makers back again at the end of its own
    // life.
    KindHandlesScope(const KindHandlesScope&) = delete;
    KindHandlesScope& operator=(const KindHandlesScope&) = delete;

private:
    // The two arrays give the indexes of m_replaced: two classes by six roles make twelve slots.
    // Saving and restoring must walk them in the same order.
    static constexpr std::int32_t c_classIds[] = {ODM::GpsReferenceStationC::c_classId, ODM::ApplicationC::c_classId};
    static constexpr ODM::HandleRoleT c_roles[] = {ODM::HandleRoleT::Record,        ODM::HandleRoleT::Reference,
                                                   ODM::HandleRoleT::Extent,        ODM::HandleRoleT::Iterator,
                                                   ODM::HandleRoleT::SortCriterion, ODM::HandleRoleT::FilterList};
    ODM::HandleMakerT m_replaced[std::size(c_classIds)][std::size(c_roles)] = {};
};

}  // namespace OdmTest
