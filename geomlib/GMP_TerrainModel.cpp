/*
 * Keeps triangles in a paged list and their plan envelopes in a quadtree, both in one data file,
 * and answers height queries by going from the index to the list. The link between the two is the
 * triangle's position in the list, which serves as the identifier of its index object. Position
 * queries collect candidates through VisitTrianglesNear and then test the triangles themselves;
 * DropPoint turns to a widening nearest search when the caller allows positions outside. A data
 * file must be bound before Store or Load, and Store writes the index and the triangle parts ahead
 * of the record that refers to them.
 */
#include "GMP_TerrainModel.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Polycurve.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_QuadTreeObject.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"
#include "GMP_StreamItemsPartManager.h"
#include "GMP_Triangle.h"

#include <algorithm>
#include <cmath>

namespace GMP {

namespace {

// Load uses this only to choose its error code once the record's header has been refused.
constexpr unsigned char kModelMajor = 1;
// Objects are added and queried under this one type, so AddTriangle, UpdateTriangle and
// VisitTrianglesNear have to agree on it.
constexpr QuadTreeObjectC::TypeT kTriangleType = QuadTreeObjectC::eTypeRect16;

} // namespace

TerrainModelC::TerrainModelC(DataFileC* file)
{
    // A constructor cannot answer: a file the model cannot take leaves it
    // unbound, which Store and Load report.
    (void)SetDataFile(file);
    // The collection is given its owner here; the copy constructor has to do the same with its own
    // address, or the copy's triangles would have no model set.
    m_triangles.SetTerrainModel(this);
}

// The copy is not bound to the source's data file either, so it needs SetDataFile before it can be
// stored.
TerrainModelC::TerrainModelC(const TerrainModelC&) : GeometryC()
{
    m_triangles.SetTerrainModel(this);
}

// The target keeps its own triangles, index and data file.
TerrainModelC& TerrainModelC::operator=(const TerrainModelC&)
{
    return *this;
}

TerrainModelC::~TerrainModelC() = default;

bool TerrainModelC::IsEmpty() const
{
    return m_triangles.IsEmpty();
}

// The index answers for the whole model, which holds because SetDataFile gives the index and the
// triangle list the same file or changes neither.
DataFileC* TerrainModelC::GetDataFile() const
{
    return m_index.GetDataFile();
}

int32_t TerrainModelC::SetDataFile(DataFileC* file)
{
    // The triangles refuse a new file while they hold any; asked first, so
    // that a refusal leaves the index in the file it was in.
    StreamItemsPartManagerC* triangles = m_triangles.GetStreamItemsPartManager();
    DataFileC* const previous = triangles->GetDataFile();
    // Without this shortcut, naming the current file again would be refused as soon as the model
    // holds triangles, and a Load with that same file would fail.
    if (file == previous && file == GetDataFile()) {
        return S_OK;  // the file it is in already: nothing moves
    }
    const int32_t result = triangles->SetDataFile(file);
    if (Failed(result)) {
        return result;
    }
    if (Failed(m_index.SetDataFile(file))) {
        (void)triangles->SetDataFile(previous);  // empty a moment ago: taken back
        return E_FAIL;
    }
    return S_OK;
}

DataFileC::SecurityLevel TerrainModelC::GetSecurityLevel() const
{
    return m_index.GetSecurityLevel();
}

int32_t TerrainModelC::SetSecurityLevel(DataFileC::SecurityLevel level)
{
    return m_index.SetSecurityLevel(level);
}

uint32_t TerrainModelC::GetTriangleCount() const
{
    return m_triangles.GetTriangleCount();
}

// The list comes first because the index object needs the triangle's position in it.
int32_t TerrainModelC::AddTriangle(const TriangleC& triangle)
{
    int32_t result = m_triangles.AddTriangle(triangle);
    if (Failed(result)) {
        return result;
    }
    QuadTreeRectC rect;
    if (Failed(result = rect.SetType(kTriangleType))) {
        return result;
    }
    // The triangle just appended is the last one: after the third the count is 3 and the
    // identifier 2. GetTriangle takes this same number when a query returns the object.
    rect.SetObjectID(m_triangles.GetTriangleCount() - 1);
    EnvelopeC envelope;
    if (Failed(result = triangle.GetEnvelope(envelope))) {
        return result;
    }
    rect.SetEnvelope(envelope);
    return m_index.AddObject(rect);
}

int32_t TerrainModelC::GetTriangle(uint32_t index, TriangleC& triangle) const
{
    return m_triangles.GetTriangle(index, triangle);
}

// Queries the index for a square around the position and hands each triangle found to the visitor,
// which returns true to stop. S_OK means that the visitor stopped the walk, S_FALSE that it never
// did. S_FALSE is a success code, so callers who need a hit must compare with S_OK rather than
// test for failure.
template <class Visit>
int32_t TerrainModelC::VisitTrianglesNear(double x, double y, double halfSide, Visit visit) const
{
    EnvelopeC box;
    box.SetXYCoords(x - halfSide, y - halfSide, x + halfSide, y + halfSide);
    QuadTreeIteratorC iterator;
    if (Failed(m_index.QueryObjects(kTriangleType, box, iterator))) {
        return E_FAIL;
    }
    RefCountPtrC<QuadTreeObjectC> object;
    TriangleC triangle;
    while (Succeeded(iterator.Next(object, nullptr, true))) {
        if (Failed(GetTriangle(object->GetObjectID(), triangle))) {
            return E_FAIL;
        }
        if (visit(triangle)) {
            return S_OK;
        }
    }
    return S_FALSE;
}

// A half side of zero shrinks the box to the position itself, so only envelopes touching it become
// candidates. Contains then decides, since an envelope also covers ground outside its triangle.
int32_t TerrainModelC::GetTriangleByPos(const Point3DC& position, TriangleC& triangle, bool planView) const
{
    if (!planView) {
        return E_NOTIMPL;
    }
    const int32_t result = VisitTrianglesNear(position.GetX(), position.GetY(), 0.0, [&](const TriangleC& candidate) {
        // Copied before the test, so after a miss the output may hold a triangle that does not
        // contain the position. It counts only when the result is S_OK.
        triangle = candidate;
        return candidate.Contains(position);
    });
    // Turns S_FALSE, every candidate visited without a hit, into the failure that DropPoint relies
    // on for its fallback.
    return result == S_OK ? S_OK : E_FAIL;
}

// Searches a box around the position and widens it until the best triangle found is proven
// nearest. The output may be overwritten several times on the way and is final only on S_OK.
int32_t TerrainModelC::GetNearestTriangle(const Point3DC& position, TriangleC& nearest) const
{
    EnvelopeC extent;
    if (IsEmpty() || Failed(m_index.GetEnvelope(extent))) {
        return E_FAIL;
    }
    const double x = position.GetX();
    const double y = position.GetY();
    // A box of this half side around the position holds the whole model.
    const double reach = std::max({std::fabs(x - extent.GetXMin()), std::fabs(x - extent.GetXMax()),
                                   std::fabs(y - extent.GetYMin()), std::fabs(y - extent.GetYMax())});
    // Starts at roughly the size of one triangle, were they spread evenly: an extent 100 wide with
    // 25 triangles gives 100 / 5 = 20. Too small a start costs further rounds, too large a one
    // visits more triangles.
    double halfSide = std::max(extent.GetDeltaX(), extent.GetDeltaY()) / std::sqrt(double(GetTriangleCount()));
    // Written as a negated comparison so that NaN is caught along with zero. A zero half side
    // could never grow by doubling.
    if (!(halfSide > 0.0)) {
        halfSide = 1.0;
    }
    for (;;) {
        // Any triangle nearer than the best one found meets the box whose
        // half side is that distance: once the best lies within the box
        // searched, it is the nearest.
        double best = -1.0;
        const int32_t result = VisitTrianglesNear(x, y, halfSide, [&](const TriangleC& candidate) {
            double distance = 0.0;
            // A negative best means that nothing has been found in this round. Distances are taken
            // in plan, matching the plan envelopes in the index.
            if (Succeeded(candidate.GetClosestDistance(position, distance, eDim2D)) && (best < 0.0 || distance < best)) {
                best = distance;
                nearest = candidate;
            }
            // Never stops the walk: the first candidate need not be the nearest, so the whole box
            // is compared.
            return false;
        });
        if (Failed(result)) {
            return result;
        }
        if (best >= 0.0 && best <= halfSide) {
            return S_OK;
        }
        // Suppose a half side of 40 finds a triangle at distance 45, through a corner of its
        // envelope. A nearer one might still lie just outside the box, so the next round searches
        // with 45, where that triangle is met again and the best can be at most 45. With nothing
        // found the box doubles, but no further than reach, so the last round covers the whole
        // model before the search gives up.
        if (best >= 0.0) {
            halfSide = best;
        } else if (halfSide >= reach) {
            return E_FAIL;
        } else {
            halfSide = std::min(2.0 * halfSide, reach);
        }
    }
}

int32_t TerrainModelC::DropPoint(const Point3DC& position, double& height, bool allowOutside,
                                 double* outsideDistance) const
{
    // A NaN x would make the reach in GetNearestTriangle NaN as well, and the comparison that ends
    // a fruitless search would never be true.
    if (IsNAN(position.GetX()) || IsNAN(position.GetY())) {
        return E_INVALIDARG;
    }
    TriangleC triangle;
    int32_t result = GetTriangleByPos(position, triangle, true);
    if (Failed(result) && allowOutside) {
        result = GetNearestTriangle(position, triangle);
    }
    if (Failed(result)) {
        return result;
    }
    // The flag is passed on because the nearest triangle does not contain the position; the
    // triangle's own DropPoint computes the height and the outside distance.
    return triangle.DropPoint(position, height, allowOutside, outsideDistance);
}

int32_t TerrainModelC::UpdateTriangle(uint32_t index, const TriangleC& triangle)
{
    TriangleC old;
    if (Failed(GetTriangle(index, old))) {
        return E_FAIL;
    }
    // The index object follows the triangle; the old one is named by its
    // identifier as well as its envelope. Both envelopes are known before
    // anything changes: an empty triangle has none and is refused.
    QuadTreeRectC from;
    QuadTreeRectC to;
    // The pairs hold pointers, so although each pair is copied into the loop, the settings reach
    // from and to themselves.
    for (auto [rect, source] : {std::pair<QuadTreeRectC*, const TriangleC*>{&from, &old}, {&to, &triangle}}) {
        EnvelopeC envelope;
        if (Failed(source->GetEnvelope(envelope)) || Failed(rect->SetType(kTriangleType))) {
            return E_FAIL;
        }
        // Both carry the same identifier, because an update keeps the triangle's position in the
        // list.
        rect->SetObjectID(index);
        rect->SetEnvelope(envelope);
    }
    if (Failed(m_triangles.UpdateTriangle(index, triangle))) {
        return E_FAIL;
    }
    if (Failed(m_index.UpdateObject(from, to))) {
        // The update is refused either way; the old triangle is put back as far as it goes.
        (void)m_triangles.UpdateTriangle(index, old);
        return E_FAIL;
    }
    return S_OK;
}

int32_t TerrainModelC::RemoveTriangle(uint32_t)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::RemoveTriangles(uint32_t, uint32_t)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::InsertPoint(const Point3DC&)
{
    return E_FAIL;
}

int32_t TerrainModelC::InsertBreakline(const Polyline2DC&)
{
    return E_FAIL;
}

int32_t TerrainModelC::InsertIsland(const Area2DC&)
{
    return E_FAIL;
}

// The conditions run left to right and stop at the first failure, so their order is the order of
// the work. An index with identifier 0 has no stored record and is passed over.
int32_t TerrainModelC::Delete()
{
    if (GetDataFile() == nullptr) {
        return E_FAIL;
    }
    // The triangle parts are checked first; the index finds all its records
    // before its first goes, and after it the triangles go.
    if (Failed(m_triangles.GetStreamItemsPartManager()->CheckParts()) ||
        (m_index.GetID() != 0 && Failed(m_index.Delete())) || Failed(m_triangles.Clear())) {
        return E_FAIL;
    }
    // The old record no longer describes the model, so the next Store with a stream appends a new
    // one.
    m_recordStored = false;
    SetDirty(true);
    return S_OK;
}

// Identifier 0 means not stored; without that test two models that were never stored would match
// each other. The files are compared by value, so two DataFileC objects may still count as the
// same file.
bool TerrainModelC::IsStoredAs(const TerrainModelC& other) const
{
    const DataFileC* file = GetDataFile();
    const DataFileC* otherFile = other.GetDataFile();
    return m_index.GetID() != 0 && m_index.GetID() == other.m_index.GetID() && file != nullptr &&
           otherFile != nullptr && *file == *otherFile;
}

// No distance is computed and the output is not written; the answer is a result code drawn from
// the state of the model, the point and the dimension.
int32_t TerrainModelC::GetClosestDistance(const Point3DC& point, double&, Dimension dimension) const
{
    return UncomputedDistanceQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point,
                                   dimension);
}

int32_t TerrainModelC::GetEnvelope(EnvelopeC&) const
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::Project(const RefCountPtrC<SpatialReferenceC>&, const GeoTransformationSetC&)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t TerrainModelC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

// The file argument does not choose a target: it may be null or must equal the model's own file.
// The index and the triangle parts are stored first because the record holds the index's
// identifier and the table of parts.
int32_t TerrainModelC::Store(DataFileC* file, StreamC* stream)
{
    DataFileC* own = GetDataFile();
    if (own == nullptr) {
        return E_FAIL;
    }
    if (file != nullptr && *file != *own) {
        return E_NOTIMPL;
    }
    if (Failed(m_index.Store(nullptr, nullptr)) ||
        Failed(m_triangles.SaveTriangles(m_triangles.GetStreamItemsPartManager()))) {
        return E_FAIL;
    }
    // Without a stream the record is neither written nor marked as written, so a later call with
    // one still appends it.
    if (stream == nullptr) {
        return S_OK;
    }
    // The index may have stored itself already (write-through levels), so
    // the model remembers whether its own record exists.
    const int32_t result = Save(*stream, !m_recordStored, true);
    if (Succeeded(result)) {
        m_recordStored = true;
    }
    return result;
}

int32_t TerrainModelC::Load(StreamC& stream, DataFileC* file)
{
    SetEmpty();
    if (file != nullptr) {
        if (const int32_t result = SetDataFile(file); Failed(result)) {
            return result;
        }
    }
    // The record holds only the index's identifier, which can be resolved only in a data file, so
    // one must be bound before reading starts.
    if (GetDataFile() == nullptr) {
        return E_FAIL;
    }
    return Load(stream);
}

// The 4 is the index's identifier. Save compares this size with the old slot, so the sum must
// cover what Save writes.
uint32_t TerrainModelC::GetStreamSize() const
{
    return GetStreamHeaderSize() + GeometryC::GetStreamSize() + 4 +
           m_triangles.GetStreamItemsPartManager()->GetStreamSize();
}

// Writes the base geometry, the index identifier and the table of parts, in the order in which
// Load reads them.
int32_t TerrainModelC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot that had to grow holds no old nested headers any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    // Two more parts add 2 * 8 bytes to the table, so a record that had filled a 200 byte slot now
    // needs 216. It is larger than what was stored, and its nested objects are written as new.
    if (Failed(result = GeometryC::Save(stream, nestedAsNew, clearChanged)) ||
        Failed(result = WriteI32(stream, m_index.GetID())) ||
        Failed(result = m_triangles.GetStreamItemsPartManager()->Save(stream, nestedAsNew, clearChanged))) {
        return result;
    }
    // A rewritten record may be shorter than its slot; moving on to the slot's end leaves the
    // stream where the following data begins.
    if (!asNew && Failed(SkipToSlotEnd(stream, slotStart, storedSize))) {
        return E_FAIL;
    }
    return S_OK;
}

// The index is loaded from the model's data file, not from the stream, so that file must be bound
// already. After a failure part-way the model may hold some of the new state, as the index is
// replaced before the table of parts is read.
int32_t TerrainModelC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return major != kModelMajor ? E_FAIL : result;
    }
    int32_t id = 0;
    if (Failed(result = GeometryC::Load(stream)) || Failed(result = ReadI32(stream, id))) {
        return result;
    }
    // Identifier 0 means that the record was saved with no stored index, so there is nothing to
    // load.
    if ((id != 0 && Failed(m_index.Load(id, GetDataFile()))) ||
        Failed(m_triangles.GetStreamItemsPartManager()->Load(stream))) {
        return E_FAIL;
    }
    // The table was replaced beneath the collection, which has to be told before its triangles are
    // used again.
    m_triangles.OnStreamItemsPartManagerChanged();
    // Makes the next Store rewrite this record in place instead of appending another.
    m_recordStored = true;
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
