/*
 * Keeps a plane's definition points and settings between the database feature and a computed
 * PlaneC. LoadPlane copies both out of the feature, and StorePlane writes them back in one
 * transaction. In between, the editing methods work on the point list through one shared cursor
 * and notify the subject, while RefreshPoints brings the vertices in line with the job's points.
 * ComputePlane fits, orients and places a plane; ApplyOffset shifts that result along its normal,
 * so it has to run afterwards. The origin point is matched to the list by vertex id and is moved
 * to another point when its own vertex goes.
 */
#include "REP_PlaneNewEditModel.h"

#include "REP_Records.h"
#include "REP_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "SDI_Position.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_GeometryPointIterator.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"

#include <cmath>

namespace REP {

namespace {

constexpr unsigned long MSG_SIDE_POINT = 6313;
constexpr unsigned long MSG_IN_LIST = 6311;
constexpr unsigned short TOK_SIDE_POINT = 76;
constexpr unsigned short TOK_IN_LIST = 73;
// Three points fit a plane exactly, so their distances would say nothing about quality; a fourth
// is the first that can show a misfit.
constexpr uint32_t FIGURES_FROM = 4; // usable points from which RMS and maximum exist

// An enabled vertex can still lack coordinates, because RefreshPoints may keep the vertex of a
// point that does not convert.
bool usable(const GMP::MultipointC& points, uint32_t i)
{
    const GMP::Point3DC* point = points.GetPoint(i);
    return points.IsEnabled(i) && point != nullptr && GMP::HasAllCoordinates(*point);
}

// Keeps the low 32 bits and reads them as signed, so 3000000000 becomes -1294967296. Both sides of
// a comparison need this form: a raw unique id above 2147483647 would not equal its own vertex id.
int32_t vertexIdOf(unsigned long uniqueId)
{
    return static_cast<int32_t>(static_cast<uint32_t>(uniqueId));
}

} // namespace

PlaneNewEditModelC::PlaneNewEditModelC(ODM::DbDatabaseC* database) : m_job(database) {}

PlaneNewEditModelC::~PlaneNewEditModelC() = default;

uint32_t PlaneNewEditModelC::GetEnabledPointCount() const
{
    return m_points == nullptr ? 0 : m_points->GetEnabledPointCount();
}

// A cursor set from outside wins and stays the property of whoever set it. It is not checked
// against m_points here, so whoever exchanges the list has to see to that cursor too. Null comes
// back only when there is neither such a cursor nor a list.
ABL::GeometryPointIteratorC* PlaneNewEditModelC::Cursor()
{
    if (m_cursor != nullptr) {
        return m_cursor;
    }
    if (m_points == nullptr) {
        return nullptr;
    }
    // The model's own cursor is made on first need and is bound to one list; a list at another
    // address calls for a new cursor.
    if (m_ownCursor == nullptr || m_ownCursor->GetMultipoint() != m_points.get()) {
        m_ownCursor = std::make_unique<ABL::GeometryPointIteratorC>(m_points.get(), GetDatabase());
    }
    return m_ownCursor.get();
}

// A null ref leaves the model untouched. Otherwise the feature becomes the one StorePlane will
// update, and a feature without a settings block leaves the settings members at the values they
// had.
void PlaneNewEditModelC::LoadPlane(ODM::DbFeatureRefC feature)
{
    if (feature.IsNull()) {
        return;
    }
    m_feature = feature;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        m_name = StringC(feature->GetFeatureId());
        if (const ODM::DbGenericResultC* block = feature->PeekGenericResult()) {
            // The accessor takes a block it may write to, while the feature only lends a const
            // one, hence the copy.
            ODM::DbGenericResultC copy(*block);
            const PlaneSettingsAccessorC settings(&copy);
            m_sidePoint = settings.GetPositiveSidePointRef();
            m_coordType = settings.GetCoordType();
            m_originPoint = settings.GetOriginPointRef();
            m_originX = settings.GetOriginLocalX();
            m_originZ = settings.GetOriginLocalZ();
            m_offsetKind = settings.GetOffsetDefKind();
            m_offsetPoint = settings.GetOffsetPointRef();
            m_offsetValue = settings.GetOffsetVal();
        }
        const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = feature->GetGeometry();
        const auto* points = dynamic_cast<const GMP::MultipointC*>(geometry.Get());
        // The list is a deep copy of the multipoint object, so edits stay in the model until
        // StorePlane. The cast gives null for another kind of geometry and for none at all.
        m_points = points != nullptr ? std::make_unique<GMP::MultipointC>(*points) : nullptr;
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
    }
    // An offset point that cannot be read now would give no distance later, so the kind is settled
    // here, once the settings are in.
    if (m_offsetKind == OFFSET_POINT) {
        GMP::Point3DC offset;
        if (!ReadGridPoint(m_offsetPoint, offset)) {
            m_offsetKind = OFFSET_VALUE; // the stored value stands as typed
        }
    }
}

bool PlaneNewEditModelC::StorePlane()
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        // Taken once, so a new feature gets the same creation and modification time.
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        ODM::DbFeatureC* feature = nullptr;
        const bool created = m_feature.IsNull();
        if (created) {
            feature = ODM::DbFeatureC::CreateFeature(GetDatabase());
            feature->SetCreationTime(now);
        } else {
            feature = m_feature.Ptr();
        }
        feature->SetFeatureId(m_name.c_str());
        feature->SetModificationTime(now);
        feature->SetFeatureType(FEATURE_TYPE);
        feature->ModifyStatus(FEATURE_STATUS, 0);
        feature->SetGeometryType(GMP::GeometryBaseC::eMultipoint);
        // Without a list the geometry is not touched, so an existing feature keeps what it has.
        if (m_points != nullptr) {
            feature->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::MultipointC(*m_points)));
        }
        auto block = std::make_unique<ODM::DbGenericResultC>("", BLOCK_CAPACITY);
        {
            PlaneSettingsAccessorC settings(block.get());
            settings.SetPositiveSidePointRef(m_sidePoint);
            settings.SetCoordType(m_coordType);
            settings.SetOriginPointRef(m_originPoint);
            settings.SetOriginLocalX(m_originX);
            settings.SetOriginLocalZ(m_originZ);
            settings.SetOffsetDefKind(m_offsetKind);
            settings.SetOffsetPointRef(m_offsetPoint);
            settings.SetOffsetVal(m_offsetValue);
        }
        // The unique_ptr still owns the block during the call, so an exception from it does not
        // leak the block. Ownership is given up only after the call has returned, which prevents a
        // second deletion.
        feature->SetGenericResult(block.get());
        (void)block.release(); // the feature's now
        transaction.Checkpoint();
        // Held in a local first: if Commit throws, m_feature is still null for a new plane, and
        // the next attempt creates a feature again instead of updating one that was never
        // committed.
        const ODM::DbFeatureRefC stored(feature);
        transaction.Commit();
        m_feature = stored;
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// The chosen origin point needs no enabled flag, nor a place in the list; the fallback vertex must
// be usable.
bool PlaneNewEditModelC::OriginPoint(GMP::Point3DC& origin) const
{
    if (ReadGridPoint(m_originPoint, origin)) {
        return true;
    }
    for (uint32_t i = 0; m_points != nullptr && i < m_points->GetPointCount(); ++i) {
        if (usable(*m_points, i)) {
            origin = *m_points->GetPoint(i);
            return true;
        }
    }
    return false;
}

// Works in a fixed order: fit, side, origin, figures. A false result can leave the plane fitted
// but not oriented, so callers must not use it then. With report set, a failed fit requests the
// points page and a failed side the origin page; without it the page request stays PR_NONE.
bool PlaneNewEditModelC::ComputePlane(PlaneC& plane, bool report)
{
    if (m_points == nullptr) {
        return false;
    }
    m_rmsValid = m_maximumValid = false;
    m_pageRequest = PR_NONE;
    if (!plane.CalcBestFit(m_points.get(), report)) {
        if (report) {
            m_pageRequest = PR_POINTS;
        }
        return false;
    }
    GMP::Point3DC side;
    // A side point that cannot be read and one that cannot orient the plane end the same way, as
    // the sign of the distances depends on it.
    if (!ReadGridPoint(m_sidePoint, side) || !plane.OrientBySidePoint(side)) {
        if (report) {
            (void)ABL::ShowMessageBox(BOX::QUERY, MSG_SIDE_POINT, ABL::MsgInfoC(TXT::APP, TOK_SIDE_POINT),
                                      BOX::MASK_CONT); // acknowledged only
            m_pageRequest = PR_ORIGIN;
        }
        return false;
    }
    GMP::Point3DC origin;
    if (OriginPoint(origin)) {
        plane.SetOrigin(origin, m_originX, m_originZ);
    }
    // Below four usable points both figures stay 0.0 with their flags false, so the flags have to
    // be asked before the values.
    m_maximum = 0.0;
    m_rms = 0.0;
    const uint32_t n = UsablePointCount(*m_points);
    if (n >= FIGURES_FROM) {
        m_rmsValid = m_maximumValid = true;
        double sum = 0.0;
        for (uint32_t i = 0; i < m_points->GetPointCount(); ++i) {
            double d = 0.0;
            if (!usable(*m_points, i) ||
                plane.GetClosestDistance(*m_points->GetPoint(i), d, GMP::GeometryC::eDim3D) < 0) {
                continue;
            }
            // The maximum is chosen by size but keeps its sign. Distances 0.003, -0.004, 0 and 0
            // give a maximum of -0.004 and an RMS of sqrt(0.000025 / 4) = 0.0025. Of two equal
            // sizes the first stays.
            if (std::fabs(m_maximum) < std::fabs(d)) {
                m_maximum = d;
            }
            sum += d * d;
        }
        m_rms = std::sqrt(sum / n);
    }
    return true;
}

// Changes the model as well as the plane: an offset by point writes the measured distance to
// m_offsetValue, and a point that cannot be used turns the kind into OFFSET_VALUE with the last
// value kept.
void PlaneNewEditModelC::ApplyOffset(PlaneC& plane)
{
    if (m_offsetKind == OFFSET_NONE) {
        return;
    }
    if (m_offsetKind == OFFSET_POINT) {
        GMP::Point3DC offset;
        double d = 0.0;
        if (ReadGridPoint(m_offsetPoint, offset) &&
            plane.GetClosestDistance(offset, d, GMP::GeometryC::eDim3D) >= 0) {
            m_offsetValue = d;
        } else {
            m_offsetKind = OFFSET_VALUE;
        }
    }
    GMP::VectorC n;
    const GMP::Point3DC* from = plane.GetFromPoint();
    if (from == nullptr || plane.QueryNormal(n) < 0) {
        return; // an empty plane has nothing to shift
    }
    // The base point moves along the normal by the signed offset: from (10, 20, 5) with normal (0,
    // 0, 1) and offset 0.25 it goes to (10, 20, 5.25). A negative offset moves it to the other
    // side.
    GMP::Point3DC shifted(*from);
    shifted.SetCoords(from->GetX() + m_offsetValue * n.GetX(), from->GetY() + m_offsetValue * n.GetY(),
                      from->GetZ() + m_offsetValue * n.GetZ());
    (void)plane.Create(shifted, n); // a complete point, the plane's own normal
}

// Walks the whole list, removes vertices whose job point is gone and converts the others anew. An
// origin point that is no longer among the converted vertices is replaced by the first converted
// one, or by a null ref when there is none.
void PlaneNewEditModelC::RefreshPoints(bool report, bool disableUnconvertible)
{
    if (m_points == nullptr) {
        return;
    }
    m_pageRequest = PR_NONE;
    ABL::GeometryPointIteratorC* cursor = Cursor();
    if (cursor == nullptr || cursor->IsEmpty()) {
        return;
    }
    // Remembered by its text, since deletions in the loop shift the indexes.
    const StringC remembered = cursor->GetElementStr();
    ODM::DbTechnicalPointRefC firstValid;
    bool originFound = false;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        cursor->Reset(false);
        for (bool more = !cursor->IsEmpty(); more;) {
            const ODM::DbTechnicalPointRefC point = cursor->GetCurrentPointRef();
            if (point.IsNull() || !point.IsInDB() || (point->GetStatus() & 1u) != 0) {
                // Asked before Delete, which changes what the cursor stands on. The loop then goes
                // on without Advance, relying on the successor moving up: with B deleted from A,
                // B, C, the next pass handles C. After deleting the last vertex it stops instead
                // of visiting its predecessor again.
                const bool wasLast = cursor->IsAtEnd();
                (void)cursor->Delete(); // a vertex of the list: always removable
                more = !wasLast && !cursor->IsEmpty();
                continue;
            }
            SDI::PositionC position = point->GetPosition();
            const bool enabled = cursor->IsCurrentEnabled();
            StringC id;
            if (const ODM::DbAbstractPointRefC abstract = point->GetAbstractPoint(); !abstract.IsNull()) {
                id = StringC(abstract->GetPointId());
            }
            const int32_t vertexId = vertexIdOf(point->GetUniqueId());
            GMP::Point3DC vertex;
            // A point switched off by the user is converted without messages.
            if (ConvertPointToLocalGrid(id, report && enabled, position) &&
                ABL::DBCommonFunctionsC::MapGridPosition2Point3D(position, vertex)) {
                vertex.SetID(vertexId);
                if (m_points->GetSpatialReference()->GetType() == GMP::SpatialReferenceC::eUnknown) {
                    // The points are the job's grid: the maps place them there.
                    (void)m_points->SetSpatialReference(vertex.GetSpatialReference()); // a grid's reference
                }
                (void)cursor->SetCurrentVertex(vertex); // the cursor stands on it
                if (!m_originPoint.IsNull() && !originFound &&
                    m_originPoint.IsInDB() && vertexIdOf(m_originPoint->GetUniqueId()) == vertexId) {
                    originFound = true;
                }
                if (firstValid.IsNull()) {
                    firstValid = point;
                }
            } else {
                // Clears whatever a failed conversion left in the vertex but keeps the id, so the
                // vertex can still be matched to its point.
                vertex.SetEmpty();
                vertex.SetID(vertexId);
                (void)cursor->SetCurrentVertex(vertex);
                if (disableUnconvertible) {
                    (void)cursor->EnableCurrent(false);
                }
                if (report) {
                    m_pageRequest = PR_POINTS;
                }
            }
            more = cursor->Advance();
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
    }
    if (!cursor->Search(remembered, false)) {
        cursor->Reset(false);
    }
    if (!originFound) {
        m_originPoint = firstValid;
    }
}

// A null or removed point is ignored without notice. A point already in the list is not inserted
// twice; the user gets a message with its id.
void PlaneNewEditModelC::AddPoint(ODM::DbTechnicalPointRefC point)
{
    ABL::GeometryPointIteratorC* cursor = Cursor();
    if (cursor == nullptr) {
        return;
    }
    StringC id;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        if (point.IsNull() || !point.IsInDB()) {
            return;
        }
        if (const ODM::DbAbstractPointRefC abstract = point->GetAbstractPoint(); !abstract.IsNull()) {
            id = StringC(abstract->GetPointId());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return;
    }
    if (cursor->CheckIfPointAlreadyInList(point)) {
        StringC text;
        (void)text.Format(StringC(TXT::APP, TOK_IN_LIST), id); // the token's own format
        (void)ABL::ShowMessageBox(BOX::QUERY, MSG_IN_LIST, ABL::MsgInfoC(text), BOX::MASK_CONT); // acknowledged only
    } else {
        (void)cursor->InsertPoint(point); // a job point: appended
    }
    // Gives the inserted vertex its grid coordinates, or switches it off if it does not convert.
    // It also runs after a duplicate.
    RefreshPoints(true, true);
    m_subject.Notify(EV_CHANGED, 0);
}

void PlaneNewEditModelC::DeletePoint()
{
    ABL::GeometryPointIteratorC* cursor = Cursor();
    if (cursor == nullptr || cursor->GetCurrentIndex() < 0) {
        return;
    }
    const GMP::Point3DC* current = cursor->GetCurrentVertex();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // The origin moves before the vertex goes, while the indexes still fit. The first other
        // vertex with coordinates takes over, enabled or not: with the origin at 0, an empty
        // vertex at 1 and a filled one at 2, it goes to 2.
        if (!m_originPoint.IsNull() && m_originPoint.IsInDB() &&
            vertexIdOf(m_originPoint->GetUniqueId()) == current->GetID()) {
            const auto at = static_cast<uint32_t>(cursor->GetCurrentIndex());
            for (uint32_t i = 0; i < m_points->GetPointCount(); ++i) {
                const GMP::Point3DC* other = m_points->GetPoint(i);
                if (i != at && other != nullptr && !other->IsEmpty()) {
                    m_originPoint = cursor->GetPointRefAt(i);
                    break;
                }
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return; // the origin unknown: the vertex stays
    }
    (void)cursor->Delete(); // the vertex under the cursor
    m_subject.Notify(EV_CHANGED, 0);
}

void PlaneNewEditModelC::ToggleUse()
{
    ABL::GeometryPointIteratorC* cursor = Cursor();
    if (cursor == nullptr || cursor->GetCurrentIndex() < 0) {
        return;
    }
    // Three cases: an enabled vertex is switched off, an empty one stays off with the reason
    // shown, and one with coordinates is switched on. Observers are notified in each of them.
    if (cursor->IsCurrentEnabled()) {
        (void)cursor->EnableCurrent(false);
    } else if (cursor->GetCurrentVertex()->IsEmpty()) {
        // Tell the user why the point cannot be used; it stays off.
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            const ODM::DbTechnicalPointRefC point = cursor->GetCurrentPointRef();
            SDI::PositionC position = point->GetPosition();
            transaction.Commit();
            (void)ConvertPointToLocalGrid(cursor->GetElementStr(), true, position); // shown, not taken
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
        }
    } else {
        (void)cursor->EnableCurrent(true);
    }
    m_subject.Notify(EV_CHANGED, 0);
}

// Needs a vertex with coordinates but not an enabled one, since the origin does not take part in
// the fit.
void PlaneNewEditModelC::SetOriginToCurrent()
{
    ABL::GeometryPointIteratorC* cursor = Cursor();
    if (cursor == nullptr || cursor->GetCurrentVertex() == nullptr || cursor->GetCurrentVertex()->IsEmpty()) {
        return;
    }
    m_originPoint = cursor->GetCurrentPointRef();
    m_subject.Notify(EV_ORIGIN, 0);
}

} // namespace REP
