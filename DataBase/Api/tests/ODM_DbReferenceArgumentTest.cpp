// Reference handles given to the records, filters and selections that keep
// or use the reference: a handle without its typed reference (none at all,
// or an untyped one) is refused with 20003 and a reference into another job
// with 20015, both leaving the record as it was; a reference into the job
// is kept.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbCodeAttributeDescriptorFilter.h"
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceFilter.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorFilter.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbCodeInstanceFilter.h"
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbFeatureResult.h"
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbMixedLog.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultFilter.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbRexaCalibration.h"
#include "Api/ODM_DbRexaInstrumentSetup.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbRexaMeasurementFilter.h"
#include "Api/ODM_DbRoadStationEquation.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbVector.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "ODM_DbJobFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

// How the reference handle handed over is made.
enum class GivenT { NoReference, Untyped, OtherJob, Job };

const char* nameOf(GivenT given)
{
    switch (given) {
    case GivenT::NoReference:
        return "a handle without reference";
    case GivenT::Untyped:
        return "a handle holding an untyped reference";
    case GivenT::OtherJob:
        return "a reference into the other job";
    case GivenT::Job:
        return "a reference into the job";
    }
    return "?";
}

// The reference already held, and the one handed over.
constexpr std::uint32_t kHeldId = 7;
// Has to differ from kHeldId: the id read back tells a refused call from an accepted one, 7 for
// the reference kept from before and 9 for the one just handed over.
constexpr std::uint32_t kGivenId = 9;

// Builds a typed reference from its parts alone: the database it points into, the class id
// belonging to Ref's implementation type, and a unique id. No record with that id is created or
// looked up here, so the id can be chosen freely. Ref appears only as the result type and cannot
// be deduced, so callers have to name it.
template <class Ref>
Ref referenceInto(DbDatabaseC& database, std::uint32_t uniqueId)
{
    using Impl = typename Ref::Impl;
    return Ref(new d_RefC<Impl>(ObjectIdC(database.GetImpl()->get_database_ref(), d_RefC<Impl>::c_classId, uniqueId)));
}

// Makes the handle for one column of a table. The two databases matter only for the typed
// references: other is used for OtherJob and job for Job, while the first two kinds use neither. A
// caller that passes the same database twice therefore gets a reference into it for OtherJob as
// well.
template <class Ref>
Ref givenReference(GivenT given, DbDatabaseC& job, DbDatabaseC& other)
{
    switch (given) {
    case GivenT::NoReference:
        // The cast gives the null pointer a definite type, so that the constructor is chosen for
        // API::ImplObjectC* and not left to whatever a bare nullptr converts to.
        return Ref(static_cast<API::ImplObjectC*>(nullptr));
    case GivenT::Untyped:
        // This handle does have an implementation object, so a taker that tests for null alone
        // would let it through; it has to look at the type of the reference as well.
        return Ref(new d_Ref_AnyC());
    case GivenT::OtherJob:
        return referenceInto<Ref>(other, kGivenId);
    case GivenT::Job:
        break;
    }
    return referenceInto<Ref>(job, kGivenId);
}

// Works for different handle types, because the getters in the tables return different ones. The
// implementation pointer is followed without a test, so the handle must hold a reference; the
// takers are given kHeldId beforehand, so even after a refused call there is something to read.
template <class AnyRef>
std::uint32_t uniqueIdOf(const AnyRef& reference)
{
    return reference.GetImpl()->get_object_id().get_unique_id();
}

// One cell of a table: error and remaining reference are compared together, so a setter that
// raises the right error but has already replaced the reference still fails the test.
struct OutcomeT {
    unsigned long error;
    std::uint32_t heldId;
    bool operator==(const OutcomeT&) const = default;
};

// GoogleTest finds this function through the namespace of OutcomeT and uses it in failure
// messages; it has to stay in that namespace, or the outcome would be printed as raw bytes. A
// refusal that kept the old reference reads "error 20003, holds 7".
void PrintTo(const OutcomeT& outcome, std::ostream* out)
{
    *out << "error " << outcome.error << ", holds " << outcome.heldId;
}

// Hides the types of reference, record and getter behind one call signature, so that cases about
// unrelated classes can stand in one array and be run by one loop.
struct TakerCaseT {
    const char* name;
    // Hands the reference, made as given, to a taker that holds kHeldId
    // already; what is raised and what the taker then holds.
    std::function<OutcomeT(DbDatabaseC& job, DbDatabaseC& other, GivenT given)> run;
};

// The body behind both recordCase overloads. The setter's type is a free parameter here, so a
// setter taking the handle by reference and one taking it by value both fit. Ref occurs in none of
// the function's parameters and must be named by the caller; the rest is deduced.
template <class Ref, class Record, class Set, class Held>
TakerCaseT recordCaseOf(const char* name, Record* (*create)(DbDatabaseC*), Set set, Held (Record::*get)() const)
{
    // Captured by value, as the lambda is stored in the case and called after this function has
    // returned; references to its parameters would dangle by then.
    return {name, [=](DbDatabaseC& job, DbDatabaseC& other, GivenT given) {
                // A record of its own for each run, so that what one column leaves behind cannot
                // influence the next. It is created in job, which makes a reference into other a
                // foreign one.
                Record* record = create(&job);
                (record->*set)(referenceInto<Ref>(job, kHeldId));
                // Made outside the measured call, so an error while building the handle would not
                // be mistaken for a refusal by the setter.
                const Ref reference = givenReference<Ref>(given, job, other);
                const unsigned long error = dbErrorOf([&] { (record->*set)(reference); });
                // Read after the call whether it raised or not: a refused handle gives for example
                // 20003 and 7, an accepted one 0 and 9.
                return OutcomeT{error, uniqueIdOf((record->*get)())};
            }};
}

// Chosen for setters that take the handle by constant reference. Because the caller names Ref, the
// parameter type is fixed and the compiler can pick the right member out of an overloaded name;
// the three SetOwner rows below depend on this.
template <class Ref, class Record, class Held>
TakerCaseT recordCase(const char* name, Record* (*create)(DbDatabaseC*), void (Record::*set)(const Ref&),
                      Held (Record::*get)() const)
{
    return recordCaseOf<Ref>(name, create, set, get);
}

// A setter that takes its own copy of the handle.
template <class Ref, class Record, class Held>
TakerCaseT recordCase(const char* name, Record* (*create)(DbDatabaseC*), void (Record::*set)(Ref),
                      Held (Record::*get)() const)
{
    return recordCaseOf<Ref>(name, create, set, get);
}

// A filter keeps what it is given without asking which job it is of.
template <class Ref, class Filter, class Held>
TakerCaseT filterCase(const char* name, void (Filter::*set)(const Ref&), Held (Filter::*get)() const)
{
    return {name, [=](DbDatabaseC& job, DbDatabaseC&, GivenT given) {
                const Ref held = referenceInto<Ref>(job, kHeldId);
                // Called on the spot, so that the filter can be initialised in one declaration
                // although there are two ways to construct it. Only the branch that applies is
                // compiled for a given filter type, and the result type follows from it.
                auto filter = [&] {
                    // The branch not taken is discarded before it is instantiated, so a filter
                    // constructible from a reference alone needs no CodeOwnerTypeT.
                    if constexpr (std::is_constructible_v<Filter, const Ref&>) {
                        return Filter(held);
                    } else {  // a code instance's owner, of any owner type
                        // The owner type is value-initialised; the outcome reads back the
                        // reference alone, so its value has no part in the result.
                        return Filter(held, typename Filter::CodeOwnerTypeT{});
                    }
                }();
                (filter.*set)(held);
                // The job is passed for both databases, so asking for OtherJob here would give an
                // ordinary reference into the job. That is why the table of filters has no column
                // for it.
                const Ref reference = givenReference<Ref>(given, job, job);
                const unsigned long error = dbErrorOf([&] { (filter.*set)(reference); });
                return OutcomeT{error, uniqueIdOf((filter.*get)())};
            }};
}

class DbReferenceArgumentTest : public OdmTest::DbJobFixture {};

// Runs every row against every column, so each setter meets all four kinds of handle. Adding a
// setter takes one row; the expected outcomes stand in the columns and are the same for all rows.
TEST_F(DbReferenceArgumentTest, RecordSettersTakeOnlyAReferenceOfTheirKindIntoTheirJob)
{
    // A row names the reference type and then passes factory, setter and getter of one class.
    // Record is deduced from all three, so they have to be declared in the same class: a getter
    // inherited from a base has the base's member pointer type, and the deduction would fail.
    const TakerCaseT cases[] = {
        recordCase<DbInstrumentInfoRefC>("application instrument", &DbApplicationC::CreateApplication,
                                         &DbApplicationC::SetInstrumentInfo, &DbApplicationC::GetInstrumentInfo),
        recordCase<DbRexaInstrumentSetupRefC>("application set-up", &DbApplicationC::CreateApplication,
                                              &DbApplicationC::SetInstrumentSetup,
                                              &DbApplicationC::GetInstrumentSetup),
        recordCase<DbAbstractPointRefC>("technical point abstract point", &DbTechnicalPointC::CreateTechnicalPoint,
                                        &DbTechnicalPointC::SetAbstractPoint, &DbTechnicalPointC::GetAbstractPoint),
        recordCase<DbApplicationRefC>("technical point application", &DbTechnicalPointC::CreateTechnicalPoint,
                                      &DbTechnicalPointC::SetCreatorApplication,
                                      &DbTechnicalPointC::GetCreatorApplication),
        recordCase<DbTechnicalPointRefC>("set-up station", &DbRexaInstrumentSetupC::CreateRexaInstrumentSetup,
                                         &DbRexaInstrumentSetupC::SetStationTechPoint,
                                         &DbRexaInstrumentSetupC::GetStationTechPoint),
        recordCase<DbTechnicalPointRefC>("set-up source station",
                                         &DbRexaInstrumentSetupC::CreateRexaInstrumentSetup,
                                         &DbRexaInstrumentSetupC::SetSourceStationTechPoint,
                                         &DbRexaInstrumentSetupC::GetSourceStationTechPoint),
        recordCase<DbTechnicalPointRefC>("set-up back side", &DbRexaInstrumentSetupC::CreateRexaInstrumentSetup,
                                         &DbRexaInstrumentSetupC::SetBackSideTechPoint,
                                         &DbRexaInstrumentSetupC::GetBackSideTechPoint),
        recordCase<DbInstrumentInfoRefC>("set-up instrument", &DbRexaInstrumentSetupC::CreateRexaInstrumentSetup,
                                         &DbRexaInstrumentSetupC::SetInstrumentInfo,
                                         &DbRexaInstrumentSetupC::GetInstrumentInfo),
        recordCase<DbRexaInstrumentSetupRefC>("measurement set-up", &DbRexaMeasurementC::CreateRexaMeasurement,
                                              &DbRexaMeasurementC::SetRexaInstrumentSetup,
                                              &DbRexaMeasurementC::GetRexaInstrumentSetup),
        recordCase<DbRexaCalibrationRefC>("measurement calibration", &DbRexaMeasurementC::CreateRexaMeasurement,
                                          &DbRexaMeasurementC::SetRexaCalibration,
                                          &DbRexaMeasurementC::GetRexaCalibration),
        recordCase<DbRexaCorrectionRefC>("measurement correction", &DbRexaMeasurementC::CreateRexaMeasurement,
                                         &DbRexaMeasurementC::SetRexaCorrection,
                                         &DbRexaMeasurementC::GetRexaCorrection),
        recordCase<DbApplicationRefC>("measurement application", &DbRexaMeasurementC::CreateRexaMeasurement,
                                      &DbRexaMeasurementC::SetApplication, &DbRexaMeasurementC::GetApplication),
        recordCase<DbTechnicalPointRefC>("measurement result point", &DbRexaMeasurementC::CreateRexaMeasurement,
                                         &DbRexaMeasurementC::SetResultTechPoint,
                                         &DbRexaMeasurementC::GetResultTechPoint),
        recordCase<DbInstrumentInfoRefC>("calibration instrument", &DbRexaCalibrationC::CreateRexaCalibration,
                                         &DbRexaCalibrationC::SetInstrumentInfo,
                                         &DbRexaCalibrationC::GetInstrumentInfo),
        recordCase<DbCodeGroupRefC>("code group", &DbCodeDescriptorC::CreateCodeDescriptor,
                                    &DbCodeDescriptorC::SetCodeGroup, &DbCodeDescriptorC::GetCodeGroup),
        recordCase<DbCodeDescriptorRefC>("attribute descriptor code",
                                         &DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor,
                                         &DbCodeAttributeDescriptorC::SetCodeDescriptor,
                                         &DbCodeAttributeDescriptorC::GetCodeDescriptor),
        recordCase<DbCodeAttributeDescriptorRefC>("attribute instance descriptor",
                                                  &DbCodeAttributeInstanceC::CreateCodeAttributeInstance,
                                                  &DbCodeAttributeInstanceC::SetCodeAttributeDescriptor,
                                                  &DbCodeAttributeInstanceC::GetCodeAttributeDescriptor),
        recordCase<DbCodeInstanceRefC>("attribute instance code", &DbCodeAttributeInstanceC::CreateCodeAttributeInstance,
                                       &DbCodeAttributeInstanceC::SetCodeInstance,
                                       &DbCodeAttributeInstanceC::GetCodeInstance),
        recordCase<DbCodeDescriptorRefC>("code instance descriptor", &DbCodeInstanceC::CreateCodeInstance,
                                         &DbCodeInstanceC::SetDescriptor, &DbCodeInstanceC::GetDescriptor),
        recordCase<DbAbstractPointRefC>("code instance point owner", &DbCodeInstanceC::CreateCodeInstance,
                                        &DbCodeInstanceC::SetOwner, &DbCodeInstanceC::GetOwner),
        recordCase<DbFreeCodeRefC>("code instance free code owner", &DbCodeInstanceC::CreateCodeInstance,
                                   &DbCodeInstanceC::SetOwner, &DbCodeInstanceC::GetOwner),
        recordCase<DbFeatureRefC>("code instance feature owner", &DbCodeInstanceC::CreateCodeInstance,
                                  &DbCodeInstanceC::SetOwner, &DbCodeInstanceC::GetOwner),
        recordCase<DbApplicationRefC>("free code application", &DbFreeCodeC::CreateFreeCode,
                                      &DbFreeCodeC::SetCreatorApplication, &DbFreeCodeC::GetCreatorApplication),
        recordCase<DbApplicationRefC>("feature application", &DbFeatureC::CreateFeature,
                                      &DbFeatureC::SetCreatorApplication, &DbFeatureC::GetCreatorApplication),
        recordCase<DbFeatureRefC>("relation parent", &DbFeatureRelationC::CreateFeatureRelation,
                                  &DbFeatureRelationC::SetParentFeature, &DbFeatureRelationC::GetParentFeature),
        recordCase<DbFeatureRefC>("relation child", &DbFeatureRelationC::CreateFeatureRelation,
                                  &DbFeatureRelationC::SetChildFeature, &DbFeatureRelationC::GetChildFeature),
        recordCase<DbApplicationRefC>("feature result application", &DbFeatureResultC::CreateFeatureResult,
                                      &DbFeatureResultC::SetApplication, &DbFeatureResultC::GetApplication),
        recordCase<DbFeatureRefC>("feature result feature", &DbFeatureResultC::CreateFeatureResult,
                                  &DbFeatureResultC::SetFeature, &DbFeatureResultC::GetFeature),
        recordCase<DbFeatureRefC>("stationing centerline", &DbRoadStationingC::CreateRoadStationing,
                                  &DbRoadStationingC::SetCenterline, &DbRoadStationingC::GetCenterline),
        recordCase<DbFeatureRefC>("stationing polyline", &DbRoadStationingC::CreateRoadStationing,
                                  &DbRoadStationingC::SetPolyline, &DbRoadStationingC::GetPolyline),
        recordCase<DbFeatureRefC>("station equation centerline", &DbRoadStationEquationC::CreateRoadStationEquation,
                                  &DbRoadStationEquationC::SetCenterline, &DbRoadStationEquationC::GetCenterline),
        recordCase<DbTechnicalPointRefC>("vector base", &DbVectorC::CreateVector, &DbVectorC::SetBasePoint,
                                         &DbVectorC::GetBasePoint),
        recordCase<DbTechnicalPointRefC>("vector end", &DbVectorC::CreateVector, &DbVectorC::SetEndPoint,
                                         &DbVectorC::GetEndPoint),
        recordCase<DbTechnicalPointRefC>("point result point", &DbPointResultC::CreatePointResult,
                                         &DbPointResultC::SetTechnicalPoint, &DbPointResultC::GetTechnicalPoint),
        recordCase<DbApplicationRefC>("point result application", &DbPointResultC::CreatePointResult,
                                      &DbPointResultC::SetApplication, &DbPointResultC::GetApplication),
        recordCase<DbTechnicalPointRefC>("reference station point",
                                         &DbGpsReferenceStationC::CreateGpsReferenceStation,
                                         &DbGpsReferenceStationC::SetStationPoint,
                                         &DbGpsReferenceStationC::GetStationPoint),
        recordCase<DbEllipsoidRefC>("set ellipsoid", &DbTransformationSetC::CreateTransformationSet,
                                    &DbTransformationSetC::SetReferenceEllipsoid,
                                    &DbTransformationSetC::GetReferenceEllipsoid),
        recordCase<DbProjectionRefC>("set projection", &DbTransformationSetC::CreateTransformationSet,
                                     &DbTransformationSetC::SetProjection, &DbTransformationSetC::GetProjection),
        recordCase<DbTransformationRefC>("set datum transformation", &DbTransformationSetC::CreateTransformationSet,
                                         &DbTransformationSetC::SetDatumTransformation,
                                         &DbTransformationSetC::GetDatumTransformation),
    };
    // The expected outcome depends on the handle alone, not on the record, so one column serves
    // all rows. The inner braces fill OutcomeT in the order of its members, error first and then
    // the id still held.
    const struct {
        GivenT given;
        OutcomeT expected;
    } columns[] = {
        {GivenT::NoReference, {20003, kHeldId}},
        {GivenT::Untyped, {20003, kHeldId}},
        {GivenT::OtherJob, {20015, kHeldId}},
        {GivenT::Job, {0, kGivenId}},
    };
    // Has to stay open through the loops, since the references for OtherJob are built from its
    // database reference. Being declared before the transaction, it is also destroyed after it.
    const std::unique_ptr<DbDatabaseC> other = openOtherJob("Other");
    DbTransactionC transaction;
    // One transaction spans all rows and columns, so the records made by the factories are created
    // inside it and the single Abort at the end covers them together.
    transaction.Begin(true, false);
    for (const TakerCaseT& row : cases) {
        for (const auto& column : columns) {
            EXPECT_EQ(row.run(*m_database, *other, column.given), column.expected) << row.name << ", "
                                                                                    << nameOf(column.given);
        }
    }
    // The references name no stored records: nothing is written.
    transaction.Abort();
}

// Covers two sorts of taker: setters whose kept reference can be read back, and calls that only
// consume the handle, of which the error alone is checked. Both tables run against the same
// columns within one transaction.
TEST_F(DbReferenceArgumentTest, FiltersAndSelectionsTakeOnlyAReferenceOfTheirKind)
{
    // The code instance parent filter stands here three times with the same setter name; the
    // reference type named in front selects the overload of SetParent, and all three read back
    // through GetParentReference.
    const TakerCaseT setters[] = {
        filterCase<DbApplicationRefC>("technical point application filter",
                                      &DbTechPointApplicationFilterC::SetApplication,
                                      &DbTechPointApplicationFilterC::GetApplication),
        filterCase<DbTechnicalPointRefC>("measurement point filter", &DbRexaMeasTechPointFilterC::SetTechPointRef,
                                         &DbRexaMeasTechPointFilterC::GetTechPointRef),
        filterCase<DbApplicationRefC>("point result parent filter", &DbPointResParentFilterC::SetParent,
                                      &DbPointResParentFilterC::GetParent),
        filterCase<DbCodeInstanceRefC>("attribute instance parent filter",
                                       &DbCodeAttributeInstanceParentFilterC::SetParent,
                                       &DbCodeAttributeInstanceParentFilterC::GetParent),
        filterCase<DbCodeDescriptorRefC>("attribute descriptor parent filter",
                                         &DbCodeAttributeDescriptorParentFilterC::SetParent,
                                         &DbCodeAttributeDescriptorParentFilterC::GetParent),
        filterCase<DbAbstractPointRefC>("code instance point parent filter", &DbCodeInstParentFilterC::SetParent,
                                        &DbCodeInstParentFilterC::GetParentReference),
        filterCase<DbFreeCodeRefC>("code instance free code parent filter", &DbCodeInstParentFilterC::SetParent,
                                   &DbCodeInstParentFilterC::GetParentReference),
        filterCase<DbFeatureRefC>("code instance feature parent filter", &DbCodeInstParentFilterC::SetParent,
                                  &DbCodeInstParentFilterC::GetParentReference),
    };
    // Declared ahead of the readers because their lambdas capture it by reference, as they do the
    // extent below; both must live as long as the table that uses them.
    DbMixedLogC log(m_database.get());
    DbCodeAttributeInstanceExtentC attributes(m_database.get(), false);
    // Those that only read the reference: what they raise.
    const struct {
        const char* name;
        // Each reader builds the handle itself, since only it knows the reference type it needs.
        // There is no result: a run counts as accepted when nothing is raised.
        std::function<void(DbDatabaseC& job, GivenT given)> take;
    } readers[] = {
        {"technical point application filter",
         [](DbDatabaseC& job, GivenT given) {
             const DbTechPointApplicationFilterC filter(givenReference<DbApplicationRefC>(given, job, job));
         }},
        {"technical point code group filter",
         [](DbDatabaseC& job, GivenT given) {
             // Two takers in one row, the constructor and the append, each with a fresh handle of
             // the same kind. The error seen is that of whichever raises first; a reference into
             // the job has to pass both.
             DbTechPointCodeGroupFilterC filter(givenReference<DbCodeGroupRefC>(given, job, job));
             filter.AppendCodeGroup(givenReference<DbCodeGroupRefC>(given, job, job));
         }},
        {"technical point code filter",
         [](DbDatabaseC& job, GivenT given) {
             DbTechPointCodeDescriptorFilterC filter(givenReference<DbCodeDescriptorRefC>(given, job, job));
             filter.AppendCodeDescriptor(givenReference<DbCodeDescriptorRefC>(given, job, job));
         }},
        {"code group filter",
         [](DbDatabaseC& job, GivenT given) {
             DbCodeDescrGroupFilterC filter(givenReference<DbCodeGroupRefC>(given, job, job), false);
             filter.AppendCodeGroup(givenReference<DbCodeGroupRefC>(given, job, job));
         }},
        {"measurement point filter",
         [](DbDatabaseC& job, GivenT given) {
             const DbRexaMeasTechPointFilterC filter(givenReference<DbTechnicalPointRefC>(given, job, job));
         }},
        {"point result parent filter",
         [](DbDatabaseC& job, GivenT given) {
             const DbPointResParentFilterC filter(givenReference<DbApplicationRefC>(given, job, job));
         }},
        {"attribute instance parent filter",
         [](DbDatabaseC& job, GivenT given) {
             const DbCodeAttributeInstanceParentFilterC filter(givenReference<DbCodeInstanceRefC>(given, job, job));
         }},
        {"attribute descriptor parent filter",
         [](DbDatabaseC& job, GivenT given) {
             const DbCodeAttributeDescriptorParentFilterC filter(
                 givenReference<DbCodeDescriptorRefC>(given, job, job));
         }},
        {"mixed log by application",
         [&log](DbDatabaseC& job, GivenT given) {
             DbMixedLogIteratorC iterator;
             // The handle is built as an argument, inside the measured call, unlike in the setter
             // cases; an error in making it would show up as the reader's.
             log.SelectByApplication(givenReference<DbApplicationRefC>(given, job, job), iterator, false,
                                     SO_Ascending, false, nullptr);
         }},
        {"attribute instance by descriptor",
         [&attributes](DbDatabaseC& job, GivenT given) {
             DbCodeAttributeInstanceIteratorC iterator;
             // The iterator has to be set up over the extent before the search is given it. This
             // call is inside the measured part too, so an error here would also be counted for
             // the row.
             attributes.SetupIterator(nullptr, iterator);
             (void)DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(
                 iterator, givenReference<DbCodeAttributeDescriptorRefC>(given, job, job));  // only what it raises
         }},
    };
    // The readers use only the error of each expected outcome; the id is compared for the setters
    // alone.
    const struct {
        GivenT given;
        OutcomeT expected;
    } columns[] = {
        {GivenT::NoReference, {20003, kHeldId}},
        {GivenT::Untyped, {20003, kHeldId}},
        {GivenT::Job, {0, kGivenId}},
    };
    DbTransactionC transaction;
    // No row calls a record's factory or setter, so unlike the test above this one can end its
    // transaction with a Commit.
    transaction.Begin(false, true);
    for (const auto& column : columns) {
        for (const TakerCaseT& row : setters) {
            EXPECT_EQ(row.run(*m_database, *m_database, column.given), column.expected) << row.name << ", "
                                                                                         << nameOf(column.given);
        }
        for (const auto& row : readers) {
            EXPECT_EQ(dbErrorOf([&] { row.take(*m_database, column.given); }), column.expected.error)
                << row.name << ", " << nameOf(column.given);
        }
    }
    transaction.Commit();
}

}  // namespace
