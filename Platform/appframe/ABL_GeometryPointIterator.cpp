/*
 * Walks and edits the vertices of a multipoint that the caller supplies, keeping an index but no
 * copy of the points. Each vertex's ID holds the unique id of a technical point, which links the
 * geometry to the job. The database serves to turn that id into a reference and the reference into
 * a point name. Inserting, updating, enabling and deleting change the multipoint and leave the
 * job's records alone. GetCurrentIndex guards the methods that use the current vertex.
 */
#include "appframe/ABL_GeometryPointIterator.h"

#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"

#include <string>

namespace ABL {

namespace {

StringC decimal(int32_t id)
{
    // The id is shown as unsigned, so a stored -1 reads "4294967295". The digits are plain ASCII
    // and can be widened one by one.
    const std::string text = std::to_string(static_cast<uint32_t>(id));
    return StringC(std::u16string(text.begin(), text.end()));
}

// The unique id the reference names, without loading the point.
int32_t vertexIdOf(const ODM::DbTechnicalPointRefC& point)
{
    // Ids above the signed range turn negative here and are turned back in GetPointRefAt:
    // 3000000000 is stored as -1294967296.
    return static_cast<int32_t>(point.GetImpl()->get_object_id().get_unique_id());
}

} // namespace

GeometryPointIteratorC::GeometryPointIteratorC(GMP::MultipointC* points, ODM::DbDatabaseC* database)
    : m_points(points), m_database(database)
{
}

unsigned short GeometryPointIteratorC::GetItemCount() const
{
    return m_points == nullptr ? 0 : static_cast<unsigned short>(m_points->GetPointCount());
}

long GeometryPointIteratorC::GetCurrentIndex() const
{
    // Checked against the present count on each call, since the multipoint can shrink outside this
    // iterator; -1 means there is no current vertex.
    return m_at < GetItemCount() ? static_cast<long>(m_at) : -1;
}

const GMP::Point3DC* GeometryPointIteratorC::GetCurrentVertex() const
{
    return GetCurrentIndex() < 0 ? nullptr : m_points->GetPoint(m_at);
}

bool GeometryPointIteratorC::IsCurrentEnabled() const
{
    return GetCurrentIndex() >= 0 && m_points->IsEnabled(m_at);
}

ODM::DbTechnicalPointRefC GeometryPointIteratorC::GetPointRefAt(uint32_t index) const
{
    if (m_points == nullptr || m_database == nullptr || index >= m_points->GetPointCount()) {
        return {};
    }
    // Goes through uint32_t first, so that a negative ID is not sign-extended where unsigned long
    // has 64 bits.
    const auto id = static_cast<unsigned long>(static_cast<uint32_t>(m_points->GetPoint(index)->GetID()));
    return ODM::DbTechnicalPointExtentC(m_database, true).CreateRefForUniqueId(id);
}

ODM::DbTechnicalPointRefC GeometryPointIteratorC::GetCurrentPointRef() const
{
    return GetCurrentIndex() < 0 ? ODM::DbTechnicalPointRefC() : GetPointRefAt(m_at);
}

bool GeometryPointIteratorC::SetCurrentVertex(const GMP::Point3DC& point)
{
    if (GetCurrentIndex() < 0) {
        return false;
    }
    // The vertex takes the multipoint's reference; an update enables it.
    GMP::Point3DC vertex(m_points->GetSpatialReference());
    vertex.SetCoords(point.GetX(), point.GetY(), point.GetZ());
    vertex.SetID(point.GetID());
    // Must be read before UpdatePoint, which would lose a disabled state.
    const bool enabled = m_points->IsEnabled(m_at);
    // Negative results mean failure, and the flag is not touched if the update failed.
    return m_points->UpdatePoint(m_at, vertex) >= 0 && m_points->EnablePoint(enabled, m_at, 1) >= 0;
}

bool GeometryPointIteratorC::EnableCurrent(bool enable)
{
    return GetCurrentIndex() >= 0 && m_points->EnablePoint(enable, m_at, 1) >= 0;
}

// Appends a vertex that has an ID but no coordinates yet, and makes it current so that
// SetCurrentVertex can fill it. Duplicates are not refused here; call CheckIfPointAlreadyInList
// first where they matter.
bool GeometryPointIteratorC::InsertPoint(const ODM::DbTechnicalPointRefC& point)
{
    if (m_points == nullptr || point.IsNull()) {
        return false;
    }
    GMP::Point3DC vertex(m_points->GetSpatialReference());
    vertex.SetEmpty();
    vertex.SetID(vertexIdOf(point));
    if (m_points->AddPoints(1, &vertex) < 0) {
        return false;
    }
    // The new vertex is the last one: with three vertices before, it gets index 3.
    m_at = m_points->GetPointCount() - 1;
    return m_points->EnablePoint(true, m_at, 1) >= 0;
}

bool GeometryPointIteratorC::CheckIfPointAlreadyInList(const ODM::DbTechnicalPointRefC& point) const
{
    if (m_points == nullptr || point.IsNull()) {
        return false;
    }
    const int32_t id = vertexIdOf(point);
    for (uint32_t i = 0; i < m_points->GetPointCount(); ++i) {
        if (m_points->GetPoint(i)->GetID() == id) {
            return true;
        }
    }
    return false;
}

bool GeometryPointIteratorC::MoveTo(uint32_t index)
{
    if (index >= GetItemCount()) {
        return false;
    }
    m_at = index;
    return true;
}

bool GeometryPointIteratorC::Advance()
{
    return m_at + 1 < GetItemCount() && MoveTo(m_at + 1);
}

bool GeometryPointIteratorC::StepBack()
{
    return m_at > 0 && MoveTo(m_at - 1);
}

void GeometryPointIteratorC::Reset(bool toEnd)
{
    // An empty multipoint gives 0, as subtracting 1 from a zero count would wrap.
    m_at = toEnd && GetItemCount() > 0 ? GetItemCount() - 1u : 0u;
}

bool GeometryPointIteratorC::IsAtEnd() const
{
    return m_at + 1 >= GetItemCount();
}

StringC GeometryPointIteratorC::PointIdAt(uint32_t index) const
{
    const ODM::DbTechnicalPointRefC point = GetPointRefAt(index);
    if (point.IsNull()) {
        return {};
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        StringC id;
        // The reference was made from a bare number, so the record may not exist; this is tested
        // before the point is loaded.
        if (point.IsInDB()) {
            const ODM::DbAbstractPointRefC abstract = point->GetAbstractPoint();
            if (!abstract.IsNull()) {
                id = StringC(abstract->GetPointId());
            }
        }
        transaction.Commit();
        return id;
    } catch (const ODM::DbErrorC& error) {
        // No error box here, unlike the feature lists: a failed lookup just gives an empty name.
        transaction.HandleError(error, false);
        return {};
    }
}

// Looks up one name after another in the job, so the cost grows with the number of vertices. A
// vertex whose name cannot be read counts as having an empty one.
bool GeometryPointIteratorC::Search(const StringC& text, bool partial)
{
    for (uint32_t i = 0; i < GetItemCount(); ++i) {
        const StringC id = PointIdAt(i);
        const bool starts = id.GetLength() >= text.GetLength() &&
                            StringC(id.View().substr(0, text.GetLength())).Compare(text, false) == 0;
        if (partial ? starts : id == text) {
            m_at = i;
            return true;
        }
    }
    return false;
}

bool GeometryPointIteratorC::SearchUnique(const StringC& unique)
{
    for (uint32_t i = 0; i < GetItemCount(); ++i) {
        // Compares the decimal form that GetUniqueStr returns, and needs no database.
        if (decimal(m_points->GetPoint(i)->GetID()) == unique) {
            m_at = i;
            return true;
        }
    }
    return false;
}

const StringC& GeometryPointIteratorC::GetElementStr() const
{
    // Kept in a member because a reference is returned; the next call replaces the text.
    m_element = GetCurrentIndex() < 0 ? StringC() : PointIdAt(m_at);
    return m_element;
}

const StringC& GeometryPointIteratorC::GetUniqueStr() const
{
    m_unique = GetCurrentIndex() < 0
                   ? StringC()
                   : decimal(m_points->GetPoint(m_at)->GetID());
    return m_unique;
}

bool GeometryPointIteratorC::Delete()
{
    if (GetCurrentIndex() < 0 || m_points->RemovePoints(m_at, 1) < 0) {
        return false;
    }
    // The following vertex moves into the freed index and becomes current. With three vertices and
    // m_at 2, two remain and m_at drops to 1; after the sole vertex is removed it stays 0 and
    // GetCurrentIndex gives -1.
    if (m_at >= GetItemCount() && m_at > 0) {
        --m_at;
    }
    return true;
}

} // namespace ABL
