/*
 * Walks everything one application recorded as a single sequence in time. Four selections, of
 * measurements, point results, free codes and feature results, each sorted by time, are merged by
 * comparing their front elements. Before a measurement, the instrument, set-up, calibration and
 * correction it depends on are emitted if they changed. The database and the application must be
 * set before selectRelatedItems(), which fills the selections and calls reset(); advance() then
 * moves the selection of the item just emitted, gathers the fronts again and lets generate()
 * resume at the saved step.
 */
#include "ODB/Odb_Ool/ODM_AllIterator.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"
#include "ODB/Odb_Ool/ODM_SelectionCopy.h"

namespace ODM {

namespace {

constexpr const char* kAllIteratorAllIteratorSource = "DataBase/ODB/Odb_Ool/ODM_AllIterator";

// The sort keys of the sub-selections: each by application, then time.
constexpr int32_t kMeasurementsByTime = 2;
constexpr int32_t kPointResultsByTime = 3;
constexpr int32_t kAllFreeCodesByTime = 2;
constexpr int32_t kFeatureResultsByTime = 2;

// Where the sequence stands between two calls.
enum StepT : int32_t {
    // The set-up is handled by two parallel groups of steps that do the same work. Which group
    // runs is how the sequence remembers, across calls, whether a changed calibration is still to
    // be emitted after the set-up.
    S_Start = 0,          // the application's instrument
    S_StartSetup,         // the application's set-up
    S_Choose,             // the earliest candidate
    S_Measurement,        // the dependencies of the measurement candidate
    S_CalibrationSetup,   // its set-up, its calibration having changed
    S_CalibrationSetupEmit,
    S_CalibrationEmit,
    S_Setup,              // its set-up, its calibration the same
    S_SetupEmit,
    S_Correction,
    S_MeasurementEmit,
};

// Being noreturn, it lets callers go on after a failed check without a return of their own.
[[noreturn]] void raiseIteration(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kAllIteratorAllIteratorSource, line);
}

// One kind's selection of the application's objects, by its time key.
template <class T, int32_t ListType, class ParentFilter>
std::unique_ptr<d_ExtentC<T>> selectByApplication(d_DatabaseC* database, const ParentFilter& parent,
                                                  int32_t sortKey, d_IteratorC<d_RefC<T>>& iterator,
                                                  DbAbortTesterI* abortTester)
{
    // The caller keeps the extent in a member next to its iterator. The filter list and the parent
    // filter last just for this selection: the list is local, and the callers pass the parent as a
    // temporary.
    auto extent = std::make_unique<d_ExtentC<T>>(database, false);
    const SortCriterionC<T> sort(SO_Ascending, sortKey);
    FilterListC<T, ListType> filters(true);
    // appendFilter() takes a pointer to a non-const filter, hence the cast.
    filters.appendFilter(const_cast<ParentFilter*>(&parent));
    extent->select(&filters, &sort, iterator, abortTester);
    return extent;
}

double measurementTime(const d_RefC<RexaMeasurementC>& measurement)
{
    return measurement->getRexaMeasData().getTimeStamp();
}

}  // namespace

AllIteratorC::AllIteratorC() = default;

// The base is built fresh rather than copied; the position of the walk lies wholly in the members
// that copyFrom() takes over.
AllIteratorC::AllIteratorC(const AllIteratorC& other) : d_Iterator_Ref_BaseC()
{
    copyFrom(other);
}

AllIteratorC& AllIteratorC::operator=(const AllIteratorC& other)
{
    if (&other != this) {
        copyFrom(other);
    }
    return *this;
}

d_Iterator_Ref_BaseC& AllIteratorC::operator=(const d_Iterator_Ref_BaseC& other)
{
    // Casting the pointer gives null for another kind of iterator, which becomes error 20003; a
    // cast of the reference would throw std::bad_cast instead.
    const auto* all = dynamic_cast<const AllIteratorC*>(&other);
    if (all == nullptr) {
        raiseIteration(20003, "AllIteratorC::operator=()\nCopy source is no all-items iterator.\n", __LINE__);
    }
    // Picks the typed assignment above, which also covers assignment to itself.
    return *this = *all;
}

AllIteratorC::~AllIteratorC() = default;

// Copies the step, the type and the candidate times along with the selections, so the copy stands
// at the same item and goes on from there by itself. A new member that affects the sequence has to
// be added here too.
void AllIteratorC::copyFrom(const AllIteratorC& other)
{
    m_database = other.m_database;
    m_hasCurrent = other.m_hasCurrent;
    m_excludeMask = other.m_excludeMask;
    m_type = other.m_type;
    m_step = other.m_step;
    m_application = other.m_application;
    m_instrumentInfo = other.m_instrumentInfo;
    m_setup = other.m_setup;
    m_calibration = other.m_calibration;
    m_correction = other.m_correction;
    m_measurement = other.m_measurement;
    m_pointResult = other.m_pointResult;
    m_freeCode = other.m_freeCode;
    m_featureResult = other.m_featureResult;
    m_times = other.m_times;
    m_measurementExtent = copyOfExtent(other.m_measurementExtent);
    m_pointResultExtent = copyOfExtent(other.m_pointResultExtent);
    m_freeCodeExtent = copyOfExtent(other.m_freeCodeExtent);
    m_featureResultExtent = copyOfExtent(other.m_featureResultExtent);
    copySelection(m_measurements, other.m_measurements);
    copySelection(m_pointResults, other.m_pointResults);
    copySelection(m_freeCodes, other.m_freeCodes);
    copySelection(m_featureResults, other.m_featureResults);
}

void AllIteratorC::deleteExtents()
{
    m_measurementExtent.reset();
    m_pointResultExtent.reset();
    m_freeCodeExtent.reset();
    m_featureResultExtent.reset();
}

// Forgets the application and the current item, so the application has to be set again before the
// next selection. The exclude mask is kept. A null database is refused before anything changes.
void AllIteratorC::setDatabase(d_DatabaseC* database)
{
    if (database == nullptr) {
        raiseIteration(20033, "AllIteratorC::setDatabase\nParameter: d_DatabaseC* = NULL was passed.\n", __LINE__);
    }
    m_database = database;
    deleteExtents();
    m_hasCurrent = false;
    m_type = IT_None;
    m_step = S_Start;
    m_application.clear();
    m_instrumentInfo.clear();
    m_setup.clear();
    m_calibration.clear();
    m_correction.clear();
    m_measurement.clear();
    m_pointResult.clear();
    m_freeCode.clear();
    m_featureResult.clear();
}

void AllIteratorC::selectRelatedItems(DbAbortTesterI* abortTester)
{
    // The former extents go first, even if the missing application is then refused.
    deleteExtents();
    if (m_application.is_null()) {
        raiseIteration(20014, "AllIteratorC::selectRelatedItems\nNo creator application.\n", __LINE__);
    }
    m_measurementExtent = selectByApplication<RexaMeasurementC, FT_RexaMeasurementList>(
        m_database, RexaMeasParentFilterC(m_application), kMeasurementsByTime, m_measurements, abortTester);
    m_pointResultExtent = selectByApplication<PointResultC, FT_PointResultList>(
        m_database, PointResParentFilterC(m_application), kPointResultsByTime, m_pointResults, abortTester);
    m_freeCodeExtent = selectByApplication<FreeCodeC, FT_FreeCodeList>(
        m_database, FreeCodeApplicationFilterC(m_application), kAllFreeCodesByTime, m_freeCodes, abortTester);
    m_featureResultExtent = selectByApplication<FeatureResultC, FT_FeatureResultList>(
        m_database, FeatureResParentFilterC(m_application), kFeatureResultsByTime, m_featureResults, abortTester);
    // Places the iterator on the first item, so the caller can read at once without an advance().
    reset(false);
}

void AllIteratorC::reset(bool flag)
{
    if (m_application.is_null()) {
        raiseIteration(20014, "AllIteratorC::reset\nNo creator application.\n", __LINE__);
    }
    // The walk opens with the application's own instrument and set-up. Holding them here also
    // keeps a first measurement that uses the same ones from emitting them a second time.
    m_instrumentInfo = m_application->getInstrumentInfo();
    m_setup = m_application->getInstrumentSetup();
    // Every walk starts afresh: the calibration and correction of a walk
    // before would keep a first measurement's own ones out of this one.
    m_calibration.clear();
    m_correction.clear();
    m_measurements.reset(flag);
    m_pointResults.reset(flag);
    m_freeCodes.reset(flag);
    m_featureResults.reset(flag);
    // The candidates must be in place before generate(), which compares their times. Passing true
    // lets a reference stay when its selection is empty.
    gatherCandidates(true);
    m_step = S_Start;
    m_type = generate();
    m_hasCurrent = m_type != IT_None;
}

void AllIteratorC::advance()
{
    if (!m_hasCurrent || m_type == IT_None) {
        raiseIteration(20010, "AllIteratorC::advance\nThere is no current item.\n", __LINE__);
    }
    // Just the four time-stamped kinds have a selection to move. After an instrument, set-up,
    // calibration or correction nothing moves, so the same measurement is gathered again and
    // generate() goes on with its remaining steps.
    switch (m_type) {
    case IT_RexaMeasurement:
        m_measurements.advance();
        break;
    case IT_PointResult:
        m_pointResults.advance();
        break;
    case IT_FreeCode:
        m_freeCodes.advance();
        break;
    case IT_FeatureResult:
        m_featureResults.advance();
        break;
    default:
        break;
    }
    gatherCandidates(false);
    m_type = generate();
    m_hasCurrent = m_type != IT_None;
}

void AllIteratorC::step_back()
{
    raiseIteration(20001, "AllIteratorC::step_back\nThe all-items iterator walks forward only.\n", __LINE__);
}

// Unlike the other kinds, a measurement becomes a candidate even when measurements are excluded,
// because its set-up, calibration and correction may still have to be emitted.
void AllIteratorC::takeMeasurementCandidate(bool keepDoneReference)
{
    if (m_measurements.not_done()) {
        m_measurement = m_measurements.get_element();
        m_times[C_Measurement] = measurementTime(m_measurement);
        return;
    }
    if (!keepDoneReference) {
        m_measurement.clear();
    }
    m_times[C_Measurement].reset();
}

void AllIteratorC::gatherCandidates(bool keepDoneReferences)
{
    takeMeasurementCandidate(keepDoneReferences);
    // A time-stamped kind: its element and time unless excluded.
    const auto take = [&](auto& current, auto& iterator, CandidateT slot, ItemTypeEnumT type) {
        // Emptied first, so a kind that is excluded or at its end has no time and cannot win the
        // comparison.
        m_times[slot].reset();
        if (excluded(type)) {
            // An excluded kind loses its reference even when references are to be kept.
            current.clear();
        } else if (iterator.not_done()) {
            current = iterator.get_element();
            m_times[slot] = current->getTimeStamp();
        } else if (!keepDoneReferences) {
            current.clear();
        }
    };
    take(m_pointResult, m_pointResults, C_PointResult, IT_PointResult);
    take(m_freeCode, m_freeCodes, C_FreeCode, IT_FreeCode);
    take(m_featureResult, m_featureResults, C_FeatureResult, IT_FeatureResult);
}

AllIteratorC::ItemTypeEnumT AllIteratorC::earliestItemType() const
{
    // The earlier kind wins at equal times.
    int earliest = -1;
    for (int slot = C_Measurement; slot < C_Count; ++slot) {
        // The strict comparison lets the lower slot win a tie: with times 10, 8 and 8 in the first
        // three slots, the second replaces the first and the third does not replace the second.
        if (m_times[slot] && (earliest < 0 || *m_times[earliest] > *m_times[slot])) {
            earliest = slot;
        }
    }
    // Relies on the candidate slots and the item types from IT_RexaMeasurement on being numbered
    // in the same order without gaps. Without any candidate the answer is IT_None, which ends the
    // walk.
    return earliest < 0 ? IT_None : static_cast<ItemTypeEnumT>(IT_RexaMeasurement + earliest);
}

// Compares object ids and, on a change, also stores the new reference, so a second call with the
// same object answers false. A null next counts as no change and leaves the current reference as
// it was.
template <class T>
bool AllIteratorC::takeChanged(d_RefC<T>& current, const d_RefC<T>& next)
{
    if (next.is_null() || next.get_object_id() == current.get_object_id()) {
        return false;
    }
    current = next;
    return true;
}

// Runs through the steps until one has an item to emit, and saves in m_step where to go on. For a
// measurement with everything changed the order is instrument, set-up, calibration, correction,
// measurement; for one that shares all of these with its predecessor it is the measurement alone.
AllIteratorC::ItemTypeEnumT AllIteratorC::generate()
{
    // Emits `type` and resumes at `resume` on the next call.
    const auto emit = [this](ItemTypeEnumT type, StepT resume) {
        m_step = resume;
        return type;
    };
    // The instrument of a set-up or calibration, when it changed.
    const auto instrumentChanged = [this](const d_RefC<InstrumentInfoC>& instrument) {
        // The exclusion is tested first, so m_instrumentInfo does not follow the measurements
        // while instruments are excluded.
        return !excluded(IT_InstrumentInfo) && takeChanged(m_instrumentInfo, instrument);
    };
    for (;;) {
        switch (m_step) {
        case S_Start:
            if (!excluded(IT_InstrumentInfo) && !m_instrumentInfo.is_null()) {
                return emit(IT_InstrumentInfo, S_StartSetup);
            }
            m_step = S_StartSetup;
            break;
        case S_StartSetup:
            if (!excluded(IT_RexaInstrumentSetup) && !m_setup.is_null()) {
                return emit(IT_RexaInstrumentSetup, S_Choose);
            }
            m_step = S_Choose;
            break;
        case S_Choose: {
            const ItemTypeEnumT earliest = earliestItemType();
            // The step stays at S_Choose, so after advance() has moved the chosen selection the
            // candidates are compared anew. IT_None leaves by this way too.
            if (earliest != IT_RexaMeasurement) {
                return earliest;
            }
            m_step = S_Measurement;
            break;
        }
        case S_Measurement:
            // The calibration is taken over here but emitted after the set-up. Its instrument, if
            // new, comes out at once.
            if (takeChanged(m_calibration, m_measurement->getRexaCalibration())) {
                if (instrumentChanged(m_calibration->getInstrumentInfo())) {
                    return emit(IT_InstrumentInfo, S_CalibrationSetup);
                }
                m_step = S_CalibrationSetup;
            } else {
                m_step = S_Setup;
            }
            break;
        case S_CalibrationSetup:
        case S_Setup: {
            const bool withCalibration = m_step == S_CalibrationSetup;
            const StepT emitSetup = withCalibration ? S_CalibrationSetupEmit : S_SetupEmit;
            // The set-up is taken over before its exclusion is looked at, so its instrument can
            // still be emitted when set-ups are excluded.
            if (takeChanged(m_setup, m_measurement->getRexaInstrumentSetup())) {
                if (instrumentChanged(m_setup->getInstrumentInfo())) {
                    return emit(IT_InstrumentInfo, emitSetup);
                }
                m_step = emitSetup;
            } else {
                m_step = withCalibration ? S_CalibrationEmit : S_Correction;
            }
            break;
        }
        case S_CalibrationSetupEmit:
        case S_SetupEmit: {
            const StepT next = m_step == S_CalibrationSetupEmit ? S_CalibrationEmit : S_Correction;
            if (!excluded(IT_RexaInstrumentSetup)) {
                return emit(IT_RexaInstrumentSetup, next);
            }
            m_step = next;
            break;
        }
        case S_CalibrationEmit:
            if (!excluded(IT_RexaCalibration)) {
                return emit(IT_RexaCalibration, S_Correction);
            }
            m_step = S_Correction;
            break;
        case S_Correction:
            // With corrections excluded the test stops before takeChanged(), and m_correction
            // keeps its value.
            if (!excluded(IT_RexaCorrection) && takeChanged(m_correction, m_measurement->getRexaCorrection())) {
                return emit(IT_RexaCorrection, S_MeasurementEmit);
            }
            m_step = S_MeasurementEmit;
            break;
        case S_MeasurementEmit:
            if (!excluded(IT_RexaMeasurement)) {
                return emit(IT_RexaMeasurement, S_Choose);
            }
            // advance() moves the selection of an emitted measurement. An excluded one is not
            // emitted, so it has to be passed over here, or the loop would choose it again without
            // end.
            m_measurements.advance();
            takeMeasurementCandidate(false);
            m_step = S_Choose;
            break;
        default:
            raiseIteration(20001, "AllIteratorC::generate\nUnknown step of the sequence.\n", __LINE__);
        }
    }
}

// The error carries the line of this function, so the text passed in is what names the getter that
// was called.
void AllIteratorC::requireCurrent(const char* caller) const
{
    if (!m_hasCurrent) {
        raiseIteration(20010, caller, __LINE__);
    }
}

// Like the getters below, it checks that there is a current item but not of which kind: it answers
// the instrument last taken over in the walk.
d_RefC<InstrumentInfoC> AllIteratorC::getCurrentInstrumentInfo() const
{
    requireCurrent("AllIteratorC::getCurrentInstrumentInfo\nThere is no current item.\n");
    return m_instrumentInfo;
}

d_RefC<RexaInstrumentSetupC> AllIteratorC::getCurrentRexaInstrumentSetup() const
{
    requireCurrent("AllIteratorC::getCurrentRexaInstrumentSetup\nThere is no current item.\n");
    return m_setup;
}

d_RefC<RexaCalibrationC> AllIteratorC::getCurrentRexaCalibration() const
{
    requireCurrent("AllIteratorC::getCurrentRexaCalibration\nThere is no current item.\n");
    return m_calibration;
}

d_RefC<RexaCorrectionC> AllIteratorC::getCurrentRexaCorrection() const
{
    requireCurrent("AllIteratorC::getCurrentRexaCorrection\nThere is no current item.\n");
    return m_correction;
}

// While a set-up or calibration is the current item, this is already the measurement it was
// emitted for.
d_RefC<RexaMeasurementC> AllIteratorC::getCurrentRexaMeasurement() const
{
    requireCurrent("AllIteratorC::getCurrentRexaMeasurement\nThere is no current item.\n");
    return m_measurement;
}

// When the current item is of another kind, this is the next point result waiting for its turn, or
// null once they are used up; the free code and feature result getters work alike.
d_RefC<PointResultC> AllIteratorC::getCurrentPointResult() const
{
    requireCurrent("AllIteratorC::getCurrentPointResult\nThere is no current item.\n");
    return m_pointResult;
}

d_RefC<FreeCodeC> AllIteratorC::getCurrentFreeCode() const
{
    requireCurrent("AllIteratorC::getCurrentFreeCode\nThere is no current item.\n");
    return m_freeCode;
}

d_RefC<FeatureResultC> AllIteratorC::getCurrentFeatureResult() const
{
    requireCurrent("AllIteratorC::getCurrentFeatureResult\nThere is no current item.\n");
    return m_featureResult;
}

}  // namespace ODM
