/*
 * Carries averaging calls from the public handles to an internal AverageManagerC, which holds the
 * settings and does the computing. A call unwraps its handles into implementation pointers, runs
 * the operation on the object that GetImpl has checked, and wraps an object answer in a handle
 * again. Null handles travel on as null, so the manager decides what they mean. The two
 * calculations also pass their counts through a local copy. A caller with its own list builds it,
 * determines a target system, homogenizes the entries and then calculates.
 */
#include "Api/ODM_DbAverageManager.h"

#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbWord32.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include <cstdint>

namespace ODM {

namespace {

constexpr const char* kDbAverageManagerSource = "DataBase/Api/ODM_DbAverageManager";

// Lets null through instead of raising here, so that an error for a missing database comes from
// the operation that needs one.
d_DatabaseC* databaseOf(const DbDatabaseC* database)
{
    return database != nullptr ? database->GetImpl() : nullptr;
}

TechnicalPointC* pointOf(const DbTechnicalPointC* point)
{
    return point != nullptr ? point->GetImpl() : nullptr;
}

// The list handle is an abstract interface, so its object is reached through the virtual
// GetImplVirtual. A null handle gives null, but a handle without a list object raises 20003 here,
// before the manager is called.
AveragePointListI* listOf(const DbAveragePointListI* list)
{
    return list != nullptr ? list->GetImplVirtual() : nullptr;
}

// The cast checks the class of the filter object at run time: an object of another class comes out
// as null, exactly as if no constraints had been given.
TechPointCoordinateSystemFilterC* constraintsOf(const DbTechPointCoordinateSystemFilterC* constraints)
{
    return constraints != nullptr ? dynamic_cast<TechPointCoordinateSystemFilterC*>(constraints->GetImpl()) : nullptr;
}

// The manager's counts start as the caller's, so that what a computation
// leaves unfilled stays the caller's, and go back to the caller at the end.
class CountsC {
public:
    // Keeps the caller's pointer for the write-back, so `info` must outlive this object. Null is
    // allowed and turns both the copying and the write-back off.
    explicit CountsC(DbAverageManagerC::CalcInfoT* info) : m_info(info)
    {
        if (info != nullptr) {
            // Filled by position, so the values must stand in the order in which
            // AverageManagerC::CalcInfoT declares its members. The destructor lists the same six
            // counts in the order of the public struct; a count added to one side needs its place
            // in both lists.
            m_counts = {word32Of(info->numEntries),      word32Of(info->numUsedEntries),
                        word32Of(info->numWithinLimits), word32Of(info->numDatumKinds),
                        word32Of(info->numSystemKinds),  word32Of(info->numIterations)};
        }
    }
    // Two copies would write to the same caller's struct, and the one destroyed last would win.
    CountsC(const CountsC&) = delete;
    CountsC& operator=(const CountsC&) = delete;
    // Writes back on a normal return and also while an exception unwinds the calling method. If a
    // calculation sets only the number of entries to 5 and then raises, the caller sees 5 there
    // and its own earlier values in the other counts.
    ~CountsC()
    {
        if (m_info != nullptr) {
            *m_info = {m_counts.ulNumEntries,    m_counts.ulNumUsed,        m_counts.ulNumWithinLimits,
                       m_counts.ulNumDatumKinds, m_counts.ulNumSystemKinds, m_counts.ulNumIterations};
        }
    }
    // Null when the caller passed no struct, so the manager can tell that no counts are wanted.
    // The pointer leads into this object and is valid only during its lifetime.
    [[nodiscard]] AverageManagerC::CalcInfoT* get() { return m_info != nullptr ? &m_counts : nullptr; }

private:
    DbAverageManagerC::CalcInfoT* m_info;
    AverageManagerC::CalcInfoT m_counts;
};

}  // namespace

DbAverageManagerC::DbAverageManagerC() : API::BaseC(new AverageManagerC()) {}

// The other methods reach the manager through this check, so a handle without a manager object,
// such as a copy, raises 20003 at whichever of them is called first.
AverageManagerC* DbAverageManagerC::GetImpl() const
{
    return checkedImpl<AverageManagerC>(API::BaseC::GetImpl(), kDbAverageManagerSource, __LINE__);
}

void DbAverageManagerC::SetDatabase(const DbDatabaseC* database)
{
    GetImpl()->setDatabase(databaseOf(database));
}

// The manager stores the implementation object and not the handle it was given, so the handle is
// obtained from that object again.
const DbDatabaseC* DbAverageManagerC::GetDatabase() const
{
    return handleOf<const DbDatabaseC>(GetImpl()->getDatabase());
}

// Passed on without unwrapping, because the internal manager works with the same converter class
// as the caller.
void DbAverageManagerC::SetConverter(CVT::ConverterC* converter)
{
    GetImpl()->setConverter(converter);
}

CVT::ConverterC* DbAverageManagerC::GetConverter() const
{
    return GetImpl()->getConverter();
}

void DbAverageManagerC::SetAveragePointPrototype(const DbTechnicalPointC* prototype)
{
    GetImpl()->setAveragePointPrototype(pointOf(prototype));
}

const DbTechnicalPointC* DbAverageManagerC::GetAveragePointPrototype() const
{
    return handleOf<const DbTechnicalPointC>(GetImpl()->getAveragePointPrototype());
}

void DbAverageManagerC::SetAveragePointList(DbAveragePointListI* list)
{
    GetImpl()->setAveragePointList(listOf(list));
}

DbAveragePointListI* DbAverageManagerC::GetAveragePointList() const
{
    return handleOf<DbAveragePointListI>(GetImpl()->getAveragePointList());
}

void DbAverageManagerC::SetTargetCRSConstraints(DbTechPointCoordinateSystemFilterC* constraints)
{
    GetImpl()->setTargetCRSConstraints(constraintsOf(constraints));
}

DbTechPointCoordinateSystemFilterC* DbAverageManagerC::GetTargetCrsConstraints() const
{
    return handleOf<DbTechPointCoordinateSystemFilterC>(GetImpl()->getTargetCrsConstraints());
}

// Also affects lookups: when on, GetAveragePoint accepts only an average point in the reference
// system of the point asked about.
void DbAverageManagerC::SetDoHomogenousAveraging(bool on)
{
    GetImpl()->setDoHomogenousAveraging(on);
}

bool DbAverageManagerC::GetDoHomogenousAveraging() const
{
    return GetImpl()->getDoHomogenousAveraging();
}

void DbAverageManagerC::SetUseFixedWeights(bool on)
{
    GetImpl()->setUseFixedWeights(on);
}

bool DbAverageManagerC::GetUseFixedWeights() const
{
    return GetImpl()->getUseFixedWeights();
}

// Compared with an entry's horizontal distance to the average: under the initial limit of 0.1, an
// entry 0.15 m away gets the result state for beyond the horizontal limit, one 0.05 m away does
// not.
void DbAverageManagerC::SetAvgLimitHorDist(double metres)
{
    GetImpl()->setAvgLimitHorDist(metres);
}

double DbAverageManagerC::GetAvgLimitHorDist() const
{
    return GetImpl()->getAvgLimitHorDist();
}

void DbAverageManagerC::SetAvgLimitVertDist(double metres)
{
    GetImpl()->setAvgLimitVertDist(metres);
}

double DbAverageManagerC::GetAvgLimitVertDist() const
{
    return GetImpl()->getAvgLimitVertDist();
}

void DbAverageManagerC::SetPreferredDatum(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum)
{
    GetImpl()->setPreferredDatum(datum);
}

SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DbAverageManagerC::GetPreferredDatum() const
{
    return GetImpl()->getPreferredDatum();
}

DbTechnicalPointRefC DbAverageManagerC::GetAveragePoint(const DbDatabaseC* database, const DbTechnicalPointC* point)
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getAveragePoint(databaseOf(database), pointOf(point)));
}

// Here the id and the reference system are given directly, so no point record is needed. `crs` is
// dereferenced and must hold an object.
DbTechnicalPointRefC DbAverageManagerC::GetAveragePoint(const DbDatabaseC* database, const char16_t* pointId,
                                                        const SDI::CoordinateReferenceSystemC& crs)
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getAveragePoint(databaseOf(database), pointId, *crs.GetImpl()));
}

// Entries are appended and the answer is the size of the whole list: three measurements added to a
// list that already held two give 5. Start with an empty list to get the count for this point
// alone.
unsigned long DbAverageManagerC::BuildAvrgPointList(const DbDatabaseC* database, const DbTechnicalPointC* point,
                                                    DbAveragePointListI* list, bool includeExcludedPoints,
                                                    const DbTechPointCoordinateSystemFilterC* constraints,
                                                    bool constraintsMarkOnly)
{
    return GetImpl()->buildAvrgPointList(databaseOf(database), pointOf(point), listOf(list), includeExcludedPoints,
                                         constraintsOf(constraints), constraintsMarkOnly);
}

// The manager answers by value; the result is moved to the heap because the returned handle needs
// an object of its own.
SDI::CoordinateReferenceSystemC DbAverageManagerC::AutoDetermineTargetCRS(
    DbAveragePointListI* list, const DbTechPointCoordinateSystemFilterC* constraints) const
{
    return SDI::CoordinateReferenceSystemC(
        new CoordinateReferenceSystemC(GetImpl()->autoDetermineTargetCRS(listOf(list), constraintsOf(constraints))));
}

// Counts failures, so 0 means that every entry is now in `target`. Run it before
// CalculateAveragePosition, which raises 20000 for entries in disagreeing systems.
unsigned long DbAverageManagerC::HomogenizeAvrgPointList(DbAveragePointListI* list,
                                                         const SDI::CoordinateReferenceSystemC& target)
{
    return GetImpl()->homogenizeAvrgPointList(listOf(list), *target.GetImpl());
}

bool DbAverageManagerC::CalculateAveragePosition(DbAveragePointListI* list, SDI::PositionC* average,
                                                 CalcInfoT* info)
{
    // Must be a named local: its destructor copies the counts to `info` only after the calculation
    // has finished.
    CountsC counts(info);
    return GetImpl()->calculateAveragePosition(listOf(list), average != nullptr ? average->GetImpl() : nullptr,
                                               counts.get());
}

unsigned long DbAverageManagerC::CountEntriesWithModifiedStatus(DbAveragePointListI* list)
{
    return GetImpl()->countEntriesWithModifiedStatus(listOf(list));
}

unsigned long DbAverageManagerC::TransferTempStatusToTechPoints(DbAveragePointListI* list)
{
    return GetImpl()->transferTempStatusToTechPoints(listOf(list));
}

// Runs in transactions of its own, so it cannot be called while the task has one open;
// RecalcAveragePosition serves that case. The answer can be a null reference and needs a check
// before use.
DbTechnicalPointRefC DbAverageManagerC::MaintainAveragePoint(DbTechnicalPointRefC point)
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->maintainAveragePoint(point.GetReference()));
}

// Stores nothing: the result exists only in `average` and `info`, and keeping it is up to the
// caller.
void DbAverageManagerC::RecalcAveragePosition(const DbTechnicalPointC& point, SDI::PositionC* average,
                                              CalcInfoT* info)
{
    CountsC counts(info);
    GetImpl()->recalcAveragePosition(point.GetImpl(), average != nullptr ? average->GetImpl() : nullptr,
                                     counts.get());
}

}  // namespace ODM
