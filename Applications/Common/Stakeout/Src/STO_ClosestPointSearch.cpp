/*
 * Finds the stored point nearest to a position and returns its id. Find converts the position to
 * WGS84 and to the local grid, then runs candidateNear inside one transaction for each form that
 * could be made. If both searches give a point, chooseNearer measures the two distances and
 * decides. One AbortWatchC serves both searches, so a stop during the first also holds for the
 * second.
 */
#include "STO_ClosestPointSearch.h"

#include "STO_CrsKinds.h"
#include "STO_DbErrorReport.h"
#include "STO_PointStatus.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_TextConvert.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace STO {

namespace {

constexpr int FILTER_RECTANGLE = 11;

// The active system's form of `position`; none when it cannot convert.
template <class ConvertT>
std::optional<SDI::PositionC> converted(const SDI::PositionC& position, ConvertT convert)
{
    try {
        CVT::ActiveCoordSysC active;
        SDI::PositionC result;
        (active.*convert)(position, result);
        return result;
    } catch (const CVT::ErrorC&) {
        // A failed conversion becomes an empty result, so Find can still search with the other
        // form.
        return std::nullopt;
    }
}

// Stops the selection when the user asks, and remembers that it did.
class AbortWatchC : public ODM::DbAbortTesterI {
public:
    explicit AbortWatchC(ODM::DbAbortTesterI* user) : m_user(user) {}
    bool AbortRequested() override
    {
        // The answer latches: once the user has asked to stop, the user's tester is not asked
        // again and every later call returns true. Without a tester the selection is not stopped.
        m_aborted = m_aborted || (m_user != nullptr && m_user->AbortRequested());
        return m_aborted;
    }
    bool IsAborted() const { return m_aborted; }

private:
    ODM::DbAbortTesterI* m_user;
    bool m_aborted = false;
};

// Records of one application: every run (and every activation) of the
// stake-out makes a record of its own, with the same id and type.
bool sameApplication(const ODM::DbApplicationC& one, const ODM::DbApplicationC& other)
{
    if (one.GetUniqueId() == other.GetUniqueId()) {
        return true;
    }
    const char16_t* oneId = one.GetApplId();
    const char16_t* otherId = other.GetApplId();
    // The views compare the characters, not the pointers. A record without an id matches only
    // itself, through the unique id above.
    return one.GetApplType() == other.GetApplType() && one.GetApplDomainKind() == other.GetApplDomainKind() &&
           oneId != nullptr && otherId != nullptr && std::u16string_view(oneId) == std::u16string_view(otherId);
}

} // namespace

ClosestPointSearchC::ClosestPointSearchC(ODM::DbDatabaseC* dataJob, ODM::DbTechnicalPointFilterListC* userFilters,
                                         ODM::DbAbortTesterI* abort)
    : m_database(dataJob), m_userFilters(userFilters), m_abort(abort)
{
}

bool ClosestPointSearchC::Find(const SDI::PositionC& position, bool skipStaked, bool byUniqueId, StringC& id)
{
    // Reset before the early return below, so that WasAborted never reports a stop from an earlier
    // call.
    m_aborted = false;
    if (GUI::DesktopC* desktop = GUI::DesktopC::Instance()) {
        desktop->MessageShow(TOK_SEARCHING, static_cast<unsigned short>(TEXT_APPLICATION));
    }
    GUI::HourGlasC hourglass;
    // A position with one dimension or none has no horizontal place to measure from.
    if (position.GetNumOfDimensions() <= 1 || m_database == nullptr) {
        return false;
    }
    // Either form may be missing. If both are, no search runs and the result is false.
    const std::optional<SDI::PositionC> wgs = converted(position, &CVT::ConverterC::Convert2WGS84EllipsoidalPosition);
    const std::optional<SDI::PositionC> grid = converted(position, &CVT::ConverterC::Convert2LocalGridPosition);

    // Both objects are declared outside the try block because the error handler needs them too.
    ABL::TransactionManagerC transaction;
    AbortWatchC abort(m_abort);
    try {
        transaction.Begin(true, false);
        const ODM::DbApplicationC* skipCreator = m_skipCreator.IsNull() ? nullptr : m_skipCreator.Ptr();
        ODM::DbTechnicalPointRefC gridCandidate, wgsCandidate;
        if (grid) {
            gridCandidate = candidateNear(*grid, skipStaked, skipCreator, abort);
        }
        if (wgs) {
            wgsCandidate = candidateNear(*wgs, skipStaked, skipCreator, abort);
        }
        // A stop does not by itself discard a candidate: the return value depends on the point
        // found, and the stop is reported separately by WasAborted.
        m_aborted = abort.IsAborted();

        // Both candidates are compared in the position's own datum; when
        // they cannot be converted to it, none is chosen.
        ODM::DbTechnicalPointRefC chosen;
        bool gridNearer = true;
        // With one candidate null the other is taken without measuring. With both null, the WGS84
        // one is assigned, which leaves `chosen` null.
        if (gridCandidate.IsNull() || wgsCandidate.IsNull()) {
            chosen = gridCandidate.IsNull() ? wgsCandidate : gridCandidate;
        } else if (chooseNearer(position, gridCandidate, wgsCandidate, gridNearer)) {
            chosen = gridNearer ? gridCandidate : wgsCandidate;
        }
        if (!chosen.IsNull()) {
            if (byUniqueId) {
                id = UTL::AsciiToUnicode(std::to_string(chosen->GetUniqueId()).c_str());
            } else {
                const ODM::DbAbstractPointRefC owner = chosen->GetAbstractPoint();
                // A point without an abstract point gives an empty id, and the result is still
                // true.
                id = owner.IsNull() ? StringC() : StringC(owner->GetPointId());
            }
        }
        transaction.Commit();
        return !chosen.IsNull();
    } catch (const ODM::DbErrorC& error) {
        // Read again here, since an exception skips the assignment after the searches.
        m_aborted = abort.IsAborted();
        ReportDbError(error, __FILE__, __LINE__, MSG_DB_CLOSEST_POINT);
        transaction.HandleError(error, false);
        return false;
    }
}

ODM::DbTechnicalPointRefC ClosestPointSearchC::candidateNear(const SDI::PositionC& position, bool skipStaked,
                                                             const ODM::DbApplicationC* skipCreator,
                                                             ODM::DbAbortTesterI& abort)
{
    // The filters are gathered in a list of their own, so the distance filter is not added to the
    // user's list.
    ODM::DbTechnicalPointFilterListC filters(true);
    if (m_userFilters != nullptr) {
        for (ODM::DbTechnicalPointFilterC* f = m_userFilters->GetFirstFilter(); f != nullptr;
             f = m_userFilters->GetNextFilter()) {
            // A rectangle would hide nearer points lying outside it.
            if (f->GetFilterType() != FILTER_RECTANGLE) {
                filters.AppendFilter(f);
            }
        }
    }
    ODM::DbTechPointDistanceSortFilterC distance(position.GetCRS(), position.GetCoords());
    // An inconsistent distance filter counts as no candidate, so the other search can still supply
    // the point.
    if (distance.CheckConsistency() != 0) {
        return {};
    }
    filters.AppendFilter(&distance);
    // Ascending spatial order puts the nearest point first. The loop below relies on this: the
    // first element that is not skipped is the answer, and no distance is computed here.
    ODM::DbTechnicalPointSortCriterionC sort(ODM::SO_Ascending, ODM::DbTechnicalPointC::SC_Spatial);
    ODM::DbTechnicalPointIteratorC iterator;
    ODM::DbTechnicalPointExtentC(m_database, true).Select(&filters, &sort, iterator, &abort);
    ODM::DbTechnicalPointRefC element;
    while (iterator.Next(element)) {
        // The status is tested as a bit mask, so other flags set on the point do not matter.
        if (element.IsNull() || (skipStaked && (element->GetStatus() & PointStatus::STAKED) != 0)) {
            continue;
        }
        if (skipCreator != nullptr) {
            const ODM::DbApplicationRefC creator = element->GetCreatorApplication();
            const ODM::DbApplicationC* made = creator.IsNull() ? nullptr : creator.Ptr();
            if (made != nullptr && sameApplication(*made, *skipCreator)) {
                continue; // one of the stake-out's own measurements, of this run or an earlier one
            }
        }
        return element;
    }
    // Reached when the selection is empty or every element in it was skipped.
    return {};
}

bool ClosestPointSearchC::chooseNearer(const SDI::PositionC& position, const ODM::DbTechnicalPointRefC& grid,
                                       const ODM::DbTechnicalPointRefC& wgs, bool& gridNearer) const
{
    // Index 0 is the grid candidate and index 1 the WGS84 one; the comparison at the end depends
    // on this order.
    SDI::PositionC candidates[2] = {grid->GetPosition(), wgs->GetPosition()};
    double distances[2] = {};
    const SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum = position.GetCRS().GetDatumKind();
    for (int i = 0; i < 2; ++i) {
        // For any other datum the candidates are measured as they are stored.
        if (datum == DATUM_LOCAL || datum == DATUM_WGS84) {
            const auto to = converted(candidates[i], datum == DATUM_LOCAL
                                                         ? &CVT::ConverterC::Convert2LocalGridPosition
                                                         : &CVT::ConverterC::Convert2WGS84EllipsoidalPosition);
            if (!to) {
                // gridNearer is left untouched here, so the caller may use it only after a true
                // result.
                return false;
            }
            candidates[i] = *to;
        }
        // WGS84 positions are compared on the ellipsoid: as grid positions
        // they would all be at distance 0.
        const bool ellipsoidal = datum == DATUM_WGS84;
        double bearing = 0.0, grade = 0.0, slope = 0.0, height = 0.0;
        // Only the distance is used; bearing, grade, slope and height merely satisfy the call.
        const long rc = MAT::Inverse(bearing, grade, slope, distances[i], height, position, candidates[i],
                                     ellipsoidal ? MAT::DIST_ELLIPSOID : MAT::DIST_GRID, 0.0, 0.0, ellipsoidal ? 1 : 0);
        if (rc != MAT::RC_PLANE && rc != MAT::RC_PLANE_AND_HEIGHT && rc != MAT::RC_SAME_POSITION) {
            distances[i] = std::numeric_limits<double>::infinity(); // not comparable: the other one is nearer
        }
    }
    // If the grid candidate is not comparable and the other lies at 12.5, infinity <= 12.5 is
    // false and the WGS84 point wins. Equal distances, two infinite ones included, give the grid
    // point.
    gridNearer = distances[0] <= distances[1];
    return true;
}

} // namespace STO
