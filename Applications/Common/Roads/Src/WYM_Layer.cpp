/*
 * Holds the stringlines of a road layer and answers two kinds of question: where a chainage lies
 * along the centreline, and where a line square to the centreline cuts each string. A position is
 * projected on the centreline, the distance becomes a chainage through the station equations, and
 * the cut leaves an offset and a height in each StringlineC. Sorting, neighbour search and the
 * cross section read those stored values, so a cut has to come before them. The station stepping
 * at the end works on the active set-out model and tells its method about the new chainage.
 */
#include "WYM_Layer.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Polyline3D.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace WYM {

namespace {

// A cut line reaches this far to each side, so it is 20000 long with the centreline at its middle.
// CutLayerStrings takes half of the line's own length instead of this constant, so the centre
// point must stay the midpoint.
constexpr double CUT_HALF_LENGTH = 10000.0;

} // namespace

struct LayerC::DataC {
    // Not owned: SetCenterline only stores the pointer. The centreline must also be among the
    // stringlines, or it is neither found by its id, nor cut, nor drawn.
    StringlineC* centreline = nullptr;
    StationEquationC equations;
    ODM::DbDatabaseC* database = nullptr; // none: the active job's
    // Owned here. SortStringlines changes the order, so an index holds only until the next sort;
    // keep the unique id or the pointer to remember a string.
    std::vector<std::unique_ptr<StringlineC>> stringlines;
    std::u16string featureId;
    unsigned long uniqueId = 0;
    ChainageC lastCutChainage;
    double distanceBetweenCuts = 1.0;
    double lastCutTime = 0.0;
    double timeBetweenCuts = 1.0;
    // Filled on the first request and then kept, so the strings and their numbers have to be
    // complete by then. 0 means not computed yet, or that no string has a number.
    unsigned long highestSequence = 0;
    bool geometryLoaded = false;
    // Once the user has agreed to work beyond the ends, this stays set, and it also turns off the
    // check against the task's chainage range.
    bool extensionAccepted = false;
    // Keeps the question from coming back with every new position while the point stays beyond the
    // ends. A projection that succeeds without extension clears it, so leaving the centreline
    // again can ask again.
    bool extensionAsked = false;
    std::uint8_t sequenceValid = 0; // 0 not known, 1 valid, 2 not valid
};

LayerC::LayerC() : m_data(std::make_unique<DataC>()) {}
LayerC::~LayerC() = default;

// The layer takes ownership and deletes the string at its own end, so the caller must not delete
// it or add the same pointer twice.
void LayerC::AddStringline(StringlineC* stringline) { m_data->stringlines.emplace_back(stringline); }

// Null is ignored: the centreline can be replaced but not taken away.
void LayerC::SetCenterline(StringlineC* centreline)
{
    if (centreline != nullptr) {
        m_data->centreline = centreline;
    }
}

StringlineC* LayerC::GetCenterline() const { return m_data->centreline; }

unsigned long LayerC::GetCenterlineId() const
{
    return m_data->centreline != nullptr ? m_data->centreline->GetUniqueId() : 0xFFFFFFFFul;
}

// Null counts as empty text. Longer ids are cut to FEATURE_ID_CHARS - 1 characters, which leaves
// room for the terminator in the buffer that GetFeatureID fills.
void LayerC::SetFeatureID(const char16_t* id)
{
    const std::u16string_view text(id != nullptr ? id : u"");
    m_data->featureId = std::u16string(text.substr(0, FEATURE_ID_CHARS - 1));
}

StringC LayerC::GetFeatureID() const { return StringC(m_data->featureId); }

// No size is passed, so the buffer must have room for FEATURE_ID_CHARS characters, terminator
// included.
void LayerC::GetFeatureID(char16_t* out) const
{
    std::copy(m_data->featureId.begin(), m_data->featureId.end(), out);
    out[m_data->featureId.size()] = u'\0';
}
void LayerC::SetUniqueId(unsigned long id) { m_data->uniqueId = id; }
unsigned long LayerC::GetUniqueId() const { return m_data->uniqueId; }
void LayerC::SetDistanceBetweenCuts(double metres) { m_data->distanceBetweenCuts = metres; }
double LayerC::GetDistanceBetweenCuts() const { return m_data->distanceBetweenCuts; }
void LayerC::SetTimeBetweenCuts(double seconds) { m_data->timeBetweenCuts = seconds; }
double LayerC::GetTimeBetweenCuts() const { return m_data->timeBetweenCuts; }
bool LayerC::IsGeometryLoaded() const { return m_data->geometryLoaded; }

// Reaches only the strings present now; one added later does not get the database from here. The
// layer does not own it.
void LayerC::SetDatabase(ODM::DbDatabaseC* database)
{
    m_data->database = database;
    m_data->equations.SetDatabase(database);
    for (const std::unique_ptr<StringlineC>& stringline : m_data->stringlines) {
        stringline->SetDatabase(database);
    }
}

void LayerC::ClearStringlineLayerStationing()
{
    for (const std::unique_ptr<StringlineC>& stringline : m_data->stringlines) {
        stringline->InitLayerStatoning();
    }
}

unsigned short LayerC::GetEquationCount() const { return m_data->equations.GetEquationCount(); }

// Gives each string its polyline from the database, once. Every string must have its feature: the
// first one missing ends the load with false, and as the flag is set only after the whole loop,
// the next call starts again with the first string. The early exits commit too, so that the
// transaction does not stay open.
bool LayerC::LoadGeometry()
{
    if (m_data->geometryLoaded) {
        return true;
    }
    ODM::DbDatabaseC* database =
        m_data->database != nullptr ? m_data->database : ConfigContainerC::Instance()->GetActiveJobDatabase();
    if (database == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbFeatureExtentC features(database, true);
        if (features.IsEmpty()) {
            transaction.Commit();
            return false;
        }
        for (const std::unique_ptr<StringlineC>& stringline : m_data->stringlines) {
            const ODM::DbFeatureRefC feature = features.CreateRefForUniqueId(stringline->GetUniqueId());
            if (feature.IsNull()) {
                transaction.Commit();
                return false;
            }
            GMP::RefCountPtrC<GMP::Polyline3DC> polyline;
            polyline.AssignChecked(feature->GetGeometry().Get());
            stringline->SetPolyline(polyline);
        }
        // Set before the commit: should the commit throw, the polylines are already in place and
        // the handler below still answers true.
        m_data->geometryLoaded = true;
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        return m_data->geometryLoaded;
    }
}

// The two conditions add up: with both set, a string must be in the layer surface and have 3D
// geometry to be counted.
unsigned short LayerC::GetStringlineCount(bool only3D, bool onlyInSurface) const
{
    if (!only3D && !onlyInSurface) {
        return static_cast<unsigned short>(m_data->stringlines.size());
    }
    unsigned short count = 0;
    for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
        if ((!onlyInSurface || s->GetInLayerSurface()) && (!only3D || s->Has3DGeometry())) {
            ++count;
        }
    }
    return count;
}

StringlineC* LayerC::GetStringline(unsigned short index) const
{
    return index < m_data->stringlines.size() ? m_data->stringlines[index].get() : nullptr;
}

StringlineC* LayerC::GetStringlineById(unsigned long uniqueId) const
{
    for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
        if (s->GetUniqueId() == uniqueId) {
            return s.get();
        }
    }
    return nullptr;
}

// Numbers may have gaps, so callers must expect nullptr for one inside the range. With duplicates,
// the first string in the present order is returned.
StringlineC* LayerC::GetStringlineBySequenceNo(unsigned long number) const
{
    for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
        if (s->GetSequenceNumber() == number) {
            return s.get();
        }
    }
    return nullptr;
}

unsigned long LayerC::GetHighestSequenceNumber()
{
    if (m_data->highestSequence == 0) {
        for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
            m_data->highestSequence = std::max(m_data->highestSequence, s->GetSequenceNumber());
        }
    }
    return m_data->highestSequence;
}

// Valid means that no string of the layer surface has the number 0; strings off the surface do not
// matter and duplicates are not looked for. The answer is kept after the first call. It decides
// how the layer is ordered: by number when valid, else by cut offset.
bool LayerC::AreSequenceNumbersValid()
{
    if (m_data->sequenceValid == 0) {
        m_data->sequenceValid = 1;
        for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
            if (s->GetInLayerSurface() && s->GetSequenceNumber() == 0) {
                m_data->sequenceValid = 2;
            }
        }
    }
    return m_data->sequenceValid == 1;
}

// Measures in the plane of the cross section, with offset and height as the two coordinates. A
// string without a valid distance is passed over, the first of two equally near ones wins, and 0
// means that none was found.
unsigned long LayerC::GetClosestCutString(const DoubleC& offset, const DoubleC& height, bool onlyInSurface) const
{
    double best = 1e100;
    unsigned long id = 0;
    for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
        if (onlyInSurface && !s->GetInLayerSurface()) {
            continue;
        }
        const DoubleC distance = WYM_RectToPolar(s->GetCutOff(), s->GetCutHgt(), offset, height, nullptr, nullptr);
        if (distance.IsValid() && distance.GetDbl() < best) {
            best = distance.GetDbl();
            id = s->GetUniqueId();
        }
    }
    return id;
}

// Allows neighbours to be out of order by up to 0.0015, so that strings almost on top of each
// other do not swap places with each cut. Offsets 2.000 then 1.999 pass, as 1.999 + 0.0015 is not
// below 2.000; 2.000 then 1.998 do not.
bool LayerC::AreStringlinesSortedCorrectly() const
{
    for (std::size_t i = 1; i < m_data->stringlines.size(); ++i) {
        if (m_data->stringlines[i]->GetCutOff().GetDbl() + 0.0015 < m_data->stringlines[i - 1]->GetCutOff().GetDbl()) {
            return false;
        }
    }
    return true;
}

// Sequence numbers win over offsets when they are valid. Otherwise the order comes from the last
// cut, and the strings move only when they are out of order by more than the tolerance.
void LayerC::SortStringlines()
{
    auto& lines = m_data->stringlines;
    if (AreSequenceNumbersValid()) {
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a->GetSequenceNumber() < b->GetSequenceNumber(); });
    } else if (!AreStringlinesSortedCorrectly()) {
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a->GetCutOff().GetDbl() < b->GetCutOff().GetDbl(); });
    }
}

// Both steps must succeed. The range query gets no outputs, because only its answer counts here.
bool LayerC::InitialiseStationing()
{
    if (m_data->centreline == nullptr) {
        return false;
    }
    const bool loaded = m_data->equations.Load(m_data->centreline->GetUniqueId());
    return m_data->centreline->GetMaxAndMinStations(nullptr, nullptr, nullptr, nullptr) && loaded;
}

// The four outputs are written even when the centreline does not know its stations, so use them
// only after true. Without a centreline they are left alone.
bool LayerC::GetStationingInfo(double& start, double& end, double& smallest, double& largest) const
{
    if (m_data->centreline == nullptr) {
        return false;
    }
    DoubleC s, e, lo, hi;
    const bool known = m_data->centreline->GetMaxAndMinStations(&s, &e, &lo, &hi);
    start = s.GetDbl();
    end = e.GetDbl();
    smallest = lo.GetDbl();
    largest = hi.GetDbl();
    return known;
}

// Turns a distance from the start of the centreline into a chainage and its scope. With a start
// station of 1000 and no equations, distance 250 gives chainage 1250 in scope 0; that branch
// checks no end, so the caller has to keep the distance in range.
bool LayerC::GetChainage(ChainageC& chainage, double distance) const
{
    chainage.Init();
    chainage.SetDistance(distance);
    double start = 0, end = 0, smallest = 0, largest = 0;
    if (!GetStationingInfo(start, end, smallest, largest)) {
        return false;
    }
    const double v = start + distance;
    if (m_data->equations.HasNoEquations()) {
        chainage.SetChainage(v);
        chainage.SetScopeId(0);
        return true;
    }
    // The equations are asked with the start station included, 1250 in the example, so the
    // distance is exchanged for the lookup and put back after it succeeds.
    chainage.SetDistance(v);
    if (m_data->equations.GetChainage(chainage) && chainage.IsChainageValid() && chainage.IsScopeIdValid() &&
        chainage.GetChainage().GetDbl() <= end) {
        // The distance stays the one along the centreline.
        chainage.SetDistance(distance);
        return true;
    }
    // Clears what the lookup may have filled in, so a caller that stores the result after a
    // failure stores an invalid chainage and not half of one.
    chainage.Init();
    return false;
}

namespace {

// Pulls a chainage within 0.0005 of the stationing's ends inside; false
// when it lies farther outside.
bool pullInside(ChainageC& chainage, double smallest, double largest)
{
    const double c = chainage.GetChainage().GetDbl();
    if (c >= smallest && c <= largest) {
        return true;
    }
    // The new value lies a little inside the end, so rounding cannot push it out again. With
    // stations from 0 to 500, 500.0003 becomes 499.99995, while 500.001 is refused.
    if (std::fabs(c - largest) < 0.0005) {
        chainage.SetChainage(largest - 0.00005);
        return true;
    }
    if (std::fabs(smallest - c) < 0.0005) {
        chainage.SetChainage(smallest + 0.00005);
        return true;
    }
    return false;
}

} // namespace

// The reverse of GetChainage. It needs a scope, since with equations the same chainage can occur
// in more than one section. The argument is changed: its distance is filled in, and a chainage
// just outside the ends is pulled inside.
bool LayerC::GetDistance(ChainageC& chainage, double* out) const
{
    double start = 0, end = 0, smallest = 0, largest = 0;
    if (!chainage.IsChainageValid() || !chainage.IsScopeIdValid() ||
        !GetStationingInfo(start, end, smallest, largest)) {
        return false;
    }
    if (!pullInside(chainage, smallest, largest)) {
        // Outside the stationing an older distance in the chainage must not pass for the answer.
        chainage.GetDistance().SetValid(false);
        return false;
    }
    // The plain difference to the start goes in first, 250 for chainage 1250 with start 1000, and
    // the equations then work on the chainage with that distance in it.
    chainage.SetDistance(chainage.GetChainage().GetDbl() - start);
    const bool ok = m_data->equations.GetDistance(chainage);
    if (out != nullptr) {
        *out = chainage.GetDistance().GetDbl();
    }
    return ok;
}

// False means that the question could not be answered; true with an empty list means that the
// chainage lies outside. The ends are not widened here as in CheckChainage, which pulls the
// chainage inside before it calls this.
bool LayerC::GetScopes(std::vector<ScopeT>& scopes, const ChainageC& chainage) const
{
    scopes.clear();
    double start = 0, end = 0, smallest = 0, largest = 0;
    if (!chainage.IsChainageValid() || !GetStationingInfo(start, end, smallest, largest)) {
        return false;
    }
    const double c = chainage.GetChainage().GetDbl();
    if (c < smallest || c > largest) {
        return true;
    }
    if (m_data->equations.HasNoEquations()) {
        // Without equations the whole stationing is one section with scope 0, the same scope that
        // GetChainage and CheckChainage give.
        scopes.push_back({0, DoubleC(), DoubleC(), smallest, largest});
        return true;
    }
    return m_data->equations.GetScopes(scopes, chainage, smallest, largest);
}

// Decides whether an entered chainage can be used and settles its scope where that needs no
// choice. A chainage that cannot be used at all leaves with NO_SCOPE, which keeps an old scope
// from being combined with it.
CheckChainageResultT LayerC::CheckChainage(ChainageC& chainage) const
{
    double start = 0, end = 0, smallest = 0, largest = 0;
    if (!chainage.IsChainageValid() || !GetStationingInfo(start, end, smallest, largest)) {
        chainage.SetScopeId(ChainageC::NO_SCOPE);
        return CC_NOT_CHECKABLE;
    }
    if (!pullInside(chainage, smallest, largest)) {
        chainage.SetScopeId(ChainageC::NO_SCOPE);
        return CC_OUTSIDE;
    }
    if (m_data->equations.HasNoEquations()) {
        chainage.SetScopeId(0);
        return CC_USABLE;
    }
    std::vector<ScopeT> scopes;
    (void)GetScopes(scopes, chainage);
    // The chainage is between the smallest and the largest station, yet no section contains it, as
    // can happen where an equation leaves a gap.
    if (scopes.empty()) {
        RoadMessageT message;
        message.titleToken = 6612;
        message.text = StringC(ROADS_TEXT_APP, 547);
        (void)RunRoadMessage(message);
        chainage.SetScopeId(ChainageC::NO_SCOPE);
        return CC_NO_SECTION;
    }
    if (scopes.size() == 1) {
        chainage.SetScopeId(scopes.front().scopeId);
        return CC_USABLE;
    }
    // Several sections contain the chainage, so the scope it came with matters. If it is one of
    // them, the user may keep it, choose another or decline; if not, there is nothing to keep and
    // the answer is to choose.
    const bool current = std::any_of(scopes.begin(), scopes.end(),
                                     [&](const ScopeT& s) { return s.scopeId == chainage.GetScopeId(); });
    RoadMessageT message;
    message.messageType = 2;
    message.titleToken = 6613;
    if (!current) {
        (void)message.text.Format(StringC(ROADS_TEXT_APP, 84), static_cast<long>(scopes.size()));
        (void)RunRoadMessage(message);
        return CC_CHOOSE_SECTION;
    }
    (void)message.text.Format(StringC(ROADS_TEXT_APP, 79), static_cast<long>(scopes.size()));
    message.keys = {{0, 0, 5581}, {3, ROADS_TEXT_APP, 80}, {5, 0, 6344}};
    const int key = RunRoadMessage(message).functionKey;
    // Key 0 keeps the present scope and key 3 asks for a choice; any other way out of the message
    // counts as declined.
    return key == 0 ? CC_USABLE : key == 3 ? CC_CHOOSE_SECTION : CC_DECLINED;
}

// The point comes from the centreline itself; the tangent is worked out only on request and needs
// the polyline, so LoadGeometry must have run for it.
long LayerC::CoordsFromCentreline(Pt3DC& point, ChainageC& chainage, const DoubleC& offset, GMP::LineC* tangent,
                                  GMP::CurveC::SegmentExtension extension)
{
    StringlineC* centreline = m_data->centreline;
    if (centreline == nullptr) {
        return LR_NO_CENTRELINE;
    }
    double d = 0;
    const long code = centreline->ComputePointAlongCurve(chainage, offset, point, extension, false, &d);
    if (code != LR_OK) {
        return code;
    }
    if (tangent != nullptr) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        std::uint32_t index = 0;
        double s = 0;
        const GMP::RefCountPtrC<GMP::Polyline3DC> polyline = centreline->GetPolyline();
        // d counts from the start of the centreline and the tangent query from the start of the
        // segment, so the segment's start s is taken off: d 130 in a segment starting at 100 asks
        // at 30.
        if (!polyline || polyline->GetSegmentAtDistance(d, segment, index, s) != GMP::S_OK || !segment ||
            segment->QueryTangent(d - s, 10, *tangent, GMP::CurveC::eExtNone) != GMP::S_OK) {
            return LR_GEOMETRY_FAILED;
        }
    }
    return LR_OK;
}

// Runs from left to right across the direction theta. The order of the two ends gives offsets
// their sign: a string met 10003.5 along the line lies at 10003.5 - 10000 = +3.5, to the right.
// Swapping the ends would mirror each cut.
GMP::LineC LayerC::CutLineAt(const GMP::Point3DC& point, double theta)
{
    const Pt3DC origin(point.GetX(), point.GetY(), nullptr);
    Pt3DC left = origin, right = origin;
    MovePoint(left, origin, theta, 0, -CUT_HALF_LENGTH);
    MovePoint(right, origin, theta, 0, CUT_HALF_LENGTH);
    return GMP::LineC(left, right);
}

// Cuts the whole layer at a chainage whatever the update setting says. True means that the cut
// line could be placed; how many strings got a height is in cutCount, which may be 0.
bool LayerC::CutSquareAt(ChainageC& chainage, unsigned short& cutCount)
{
    // Cleared here as well, because CutLayerStrings leaves without touching the count when there
    // is no road model or configuration.
    cutCount = 0;
    Pt3DC point;
    GMP::LineC tangent;
    if (CoordsFromCentreline(point, chainage, DoubleC(0.0, true), &tangent, GMP::CurveC::eExtNone) != LR_OK) {
        return false;
    }
    CutLayerStrings(CutLineAt(point, tangent.GetDirection()), chainage, 0, true, &cutCount);
    return true;
}

// Finds the string's offset by cutting it at the chainage, then moves out from the centreline by
// that offset plus the given one: a string at 3.5 and an offset of 0.5 give a point 4.0 to the
// right. The height is the string's own. The cut replaces the values stored in the string.
long LayerC::CoordsFromStringline(Pt3DC& point, ChainageC& chainage, const DoubleC& offset, unsigned long uniqueId,
                                  GMP::CurveC::SegmentExtension extension)
{
    GMP::LineC tangent;
    const long code = CoordsFromCentreline(point, chainage, DoubleC(0.0, true), &tangent, extension);
    if (code != LR_OK) {
        return code;
    }
    if (!point.GetE().IsValid() || !point.GetN().IsValid()) {
        return LR_POINT_FAILED;
    }
    CutLayerStrings(CutLineAt(point, tangent.GetDirection()), chainage, uniqueId, true, nullptr);
    StringlineC* stringline = GetStringlineById(uniqueId);
    if (stringline == nullptr) {
        return LR_NO_STRINGLINE;
    }
    point.SetH(stringline->GetCutHgt());
    GMP::Point3DC moved;
    if (tangent.ComputePointAlongCurve(0, (stringline->GetCutOff() + offset).GetDbl(), moved,
                                       GMP::CurveC::eProjAlongCurve, GMP::CurveC::eExtNone) != GMP::S_OK) {
        return LR_POINT_FAILED;
    }
    point.SetX(moved.GetX());
    point.SetY(moved.GetY());
    return LR_OK;
}

// Builds a short line through the string's cut point, parallel to the centreline there. The
// string's own direction is not used.
long LayerC::StringlineFromCentreline(ChainageC& chainage, unsigned long uniqueId, GMP::LineC& line, double* offset)
{
    Pt3DC point;
    GMP::LineC tangent;
    const long code = CoordsFromCentreline(point, chainage, DoubleC(0.0, true), &tangent, GMP::CurveC::eExtNone);
    if (code != LR_OK) {
        return code;
    }
    if (!point.GetE().IsValid() || !point.GetN().IsValid()) {
        return LR_POINT_FAILED;
    }
    const double theta = tangent.GetDirection();
    // The centreline needs no cut against itself: its offset is 0 and its height is that of the
    // point just computed. Both are stored, so the rest can treat it like any other string.
    if (uniqueId == GetCenterlineId()) {
        m_data->centreline->SetCutOff(DoubleC(0.0, true));
        m_data->centreline->SetCutHgt(point.GetH());
    } else {
        CutLayerStrings(CutLineAt(point, theta), chainage, uniqueId, true, nullptr);
    }
    StringlineC* stringline = GetStringlineById(uniqueId);
    if (stringline == nullptr) {
        return LR_OBJECT_MISSING;
    }
    // The cut line may miss the string, for instance where the string does not reach this
    // chainage.
    if (!stringline->GetCutOff().IsValid()) {
        return LR_NOT_CUT;
    }
    GMP::Point3DC moved;
    if (tangent.ComputePointAlongCurve(0, stringline->GetCutOff().GetDbl(), moved, GMP::CurveC::eProjAlongCurve,
                                       GMP::CurveC::eExtNone) != GMP::S_OK) {
        return LR_POINT_FAILED;
    }
    // NaN marks a string without a height here; 0 would pass for a real elevation.
    moved.SetZ(stringline->GetCutHgt().IsValid() ? stringline->GetCutHgt().GetDbl() : std::nan(""));
    if (line.Create(moved, theta, 10, 0) != GMP::S_OK) {
        return LR_GEOMETRY_FAILED;
    }
    if (offset != nullptr) {
        *offset = stringline->GetCutOff().GetDbl();
    }
    return LR_OK;
}

// The block carries both input and output: the point is read from SV_PROJ_POINT, and the chainage,
// foot point, offset, tangent and grade are written back. The code returned tells whether they can
// be used.
long LayerC::ProjectPointToCentreline(SetoutCentrelineDataC& block, bool checkWizardRange, bool skipCurrentSegment,
                                      bool askBeyondEnds)
{
    StringlineC* centreline = m_data->centreline;
    if (centreline == nullptr) {
        return LR_NO_CENTRELINE;
    }
    // Stores its results whether or not the projection succeeded, so the second, extended run
    // replaces what the first one left.
    const auto project = [&](bool extend) {
        Pt3DC point, projected;
        (void)block.GetPt3D(SV_PROJ_POINT, point);
        ChainageC chainage;
        DoubleC offset, direction, grade;
        const long code = centreline->ProjectPointToCurve(point, projected, block.GetProjectionCorridor(), &chainage,
                                                          &offset, &direction, &grade, extend, skipCurrentSegment);
        (void)block.SetChainage(SV_CUR_CHAINAGE, chainage);
        (void)block.SetPt3D(SV_CTL_POINT, projected);
        (void)block.SetDouble(SV_CTL_OFFSET, offset);
        (void)block.SetDouble(SV_CTL_TANGENT, direction);
        (void)block.SetGrade(SV_CTL_GRADE, GradeC(grade));
        return code;
    };
    long code = project(false);
    // A point beside the centreline but outside the corridor has still been projected, so it
    // counts as having come back from beyond the ends.
    if (!askBeyondEnds || code == LR_OK || code == LR_OUTSIDE_CORRIDOR) {
        m_data->extensionAsked = false;
    } else {
        bool accepted = m_data->extensionAccepted;
        // After a No, the flag is set and accepted is false, so later positions beyond the ends
        // fail without a message. After a Yes, extensionAccepted carries the answer on and the
        // message is not needed again.
        if (!m_data->extensionAsked) {
            m_data->extensionAsked = true;
            if (!accepted) {
                RoadMessageT message;
                message.titleToken = 6601;
                message.text = StringC(ROADS_TEXT_APP, 135);
                message.resultMask = 12;
                accepted = RunRoadMessage(message).result == GUI::MessageDialogC::MBR_YES;
            }
        }
        if (accepted) {
            // The extended projection needs the end segments. If they cannot be had, the code of
            // the first projection stands.
            if (centreline->GetStartAndEndSegments() == LR_OK) {
                code = project(true);
            }
            m_data->extensionAccepted = true;
        }
    }
    if (code == LR_OK || code == LR_OUTSIDE_CORRIDOR) {
        ChainageC current;
        (void)block.GetChainage(SV_CUR_CHAINAGE, current);
        ChainageC recomputed;
        // The projection supplies the distance; the chainage is derived from it again so that the
        // station equations count. A failed lookup stores the cleared chainage, which replaces the
        // one from the projection.
        if (!GetChainage(recomputed, current.GetDistance().GetDbl())) {
            (void)block.SetChainage(SV_CUR_CHAINAGE, recomputed);
            return LR_OUTSIDE_STATIONING;
        }
        (void)block.SetChainage(SV_CUR_CHAINAGE, recomputed);
        if (code == LR_OK && checkWizardRange && !m_data->extensionAccepted) {
            const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
            if (wizard == nullptr) {
                return LR_OBJECT_MISSING;
            }
            const double c = recomputed.GetChainage().GetDbl();
            // The limits belong to the range: a chainage equal to the minimum or the maximum is
            // accepted.
            if (wizard->IsMinMaxUsed() && (c < wizard->GetChainageMin()->GetChainage().GetDbl() ||
                                           c > wizard->GetChainageMax()->GetChainage().GetDbl())) {
                return LR_OUTSIDE_TASK_RANGE;
            }
        }
    }
    return code;
}

namespace {

// The distance and time of the cut throttle for a cross-section update
// setting; false: nothing is cut while a cross section is plotted.
bool throttleOf(long setting, double& metres, double& seconds)
{
    switch (setting) {
    case 0: metres = 0.5; seconds = 2; return true;
    case 1: metres = 0.5; seconds = 10; return true;
    case 2: metres = 1; seconds = 30; return true;
    case 3: metres = 5; seconds = 60; return true;
    default: return false;
    }
}

// Offset and height go together. A valid offset is how the other methods tell that the last cut
// met a string, so a stale one would put the string in the wrong place.
void invalidateCut(StringlineC& stringline)
{
    stringline.GetCutOff().Init();
    stringline.GetCutHgt().Init();
}

// The cut height from the stringline's profile at `distance`, counted; an
// invalid one when the profile has no height there.
void cutHeightAt(StringlineC& stringline, const DoubleC& distance, unsigned short* cutCount)
{
    // The offset is left alone when there is no height: the string still takes part in the search
    // for neighbours but not in the cross section. Only strings with a height are counted.
    DoubleC height;
    if (stringline.ComputePointAlongVerticalCurve(distance, DoubleC(0.0, true), height, GMP::CurveC::eExtNone) != LR_OK) {
        stringline.GetCutHgt().Init();
        return;
    }
    stringline.SetCutHgt(height);
    if (cutCount != nullptr) {
        ++*cutCount;
    }
}

} // namespace

// Stores in each string where the cut line meets it. With uniqueId 0 the whole layer is cut,
// otherwise that string alone; force skips the throttle. The line must have the centreline at its
// midpoint, as CutLineAt makes it. On an early return the strings keep their earlier values.
void LayerC::CutLayerStrings(GMP::LineC cutLine, const ChainageC& chainage, unsigned long uniqueId, bool force,
                             unsigned short* cutCount)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    if (cutLine.IsEmpty() || road == nullptr || config == nullptr) {
        return;
    }
    if (cutCount != nullptr) {
        *cutCount = 0;
    }
    const SetoutModelC* model = configs->GetActiveSetoutModel();
    // Only a full, unforced cut is throttled. Cutting one string runs at once and leaves the noted
    // time and chainage as they are.
    if (uniqueId == 0 && !force) {
        const double now = GetClockSeconds();
        // An empty cross section is filled without waiting; the throttle matters only once there
        // is something to show.
        if (!road->GetCrossSection()->GetIsEmpty()) {
            double metres = 0, seconds = 0;
            if (!throttleOf(config->GetUpdateXSec(), metres, seconds)) {
                return;
            }
            const double moved =
                model != nullptr
                    ? std::fabs(model->GetChainage(SV_CUR_CHAINAGE).GetChainage().GetDbl() -
                                m_data->lastCutChainage.GetChainage().GetDbl())
                    : 0.0;
            // Either enough movement or enough time brings a new cut. With 1 and 30 from setting
            // 2, 0.4 moved after 10 seconds is skipped, while 0.4 after 31 seconds or 1.2 after 3
            // seconds is cut. Without a set-out model the movement is 0 and time alone decides.
            if (moved < metres && now - m_data->lastCutTime < seconds) {
                return;
            }
        }
        m_data->lastCutTime = now;
        if (model != nullptr) {
            m_data->lastCutChainage = model->GetChainage(SV_CUR_CHAINAGE);
        }
    }
    // Held by the pointer so that it goes away on each return below.
    std::unique_ptr<GUI::HourGlasC> busy(uniqueId == 0 ? new GUI::HourGlasC(true) : nullptr);
    const double range = config->GetOffsetRange();
    const double halfLength = cutLine.GetLength() / 2;
    const bool individual = IsIndivStringlineSetout();
    auto& lines = m_data->stringlines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        StringlineC& stringline = *lines[i];
        if (uniqueId != 0 && stringline.GetUniqueId() != uniqueId) {
            continue;
        }
        if (!stringline.IsLayerStationingUsed()) {
            // A string with stationing of its own is cut on the segment its
            // records give for the chainage.
            StationingT stationing{};
            if (stringline.GetSegmentFromStation(stationing, chainage) != STN_OK) {
                invalidateCut(stringline);
            } else if (stringline.GetHzSegment(stationing.segment) != LR_OK) {
                // Without its segment the cut stops; what it did not reach
                // keeps no value of an earlier cut.
                for (std::size_t j = i; j < lines.size(); ++j) {
                    if (uniqueId == 0 || lines[j]->GetUniqueId() == uniqueId) {
                        invalidateCut(*lines[j]);
                    }
                }
                return;
            } else {
                GMP::Point3DCollectionC points;
                double along = 0;
                if (cutLine.Intersect(*stringline.GetSegmentPtr(), points, GMP::CurveC::eExtNone, &along) !=
                        GMP::S_OK ||
                    points.GetPointCount() == 0) {
                    invalidateCut(stringline);
                } else {
                    double offset = along - halfLength;
                    // A segment of this type can be met more than once, so the crossing nearest
                    // the centreline is taken. best keeps its sign: crossings at -12 and +4 give
                    // +4.
                    if (points.GetPointCount() > 1 &&
                        stringline.GetSegmentPtr()->GetGeometryType() == GMP::GeometryBaseC::eMultipointCurve) {
                        double best = 1e30;
                        for (std::uint32_t k = 0; k < points.GetPointCount(); ++k) {
                            double distance = 0;
                            (void)WYM_RectToPolar(points.GetPoint(k), cutLine.GetFromPoint(), nullptr, &distance);
                            if (std::fabs(distance - halfLength) < std::fabs(best)) {
                                best = distance - halfLength;
                            }
                        }
                        offset = best;
                    }
                    stringline.SetCutOff(DoubleC(offset, true));
                    GMP::Point3DC foot;
                    double e = 0;
                    if (stringline.GetSegmentPtr()->ProjectPointToCurve(*points.GetPoint(0), GMP::CurveC::eProjAlongCurve,
                                                                        foot, GMP::CurveC::eExtNone, &e, nullptr,
                                                                        nullptr) != GMP::S_OK) {
                        stringline.GetCutHgt().Init();
                    } else {
                        // The profile is read by distance along the whole string, so the place
                        // within the segment is added to the segment's start: 100 + 30 reads the
                        // height at 130.
                        cutHeightAt(stringline, DoubleC(stringline.GetDistanceToSegment() + e, true), cutCount);
                    }
                }
            }
        } else {
            bool cut = true;
            // A string set out by itself is cut regardless of its station range and gaps.
            if (!individual) {
                ChainageC start = stringline.GetLayerStationStart();
                ChainageC end = stringline.GetLayerStationEnd();
                if (start.IsChainageValid() && end.IsChainageValid()) {
                    // Both ends of the range belong to it, and a gap inside it excludes the
                    // string. A range that does not run upwards is reset, and the string is then
                    // cut as if it had none.
                    if (start.GetChainage() < end.GetChainage()) {
                        cut = !(chainage.GetChainage() < start.GetChainage()) &&
                              !(chainage.GetChainage() > end.GetChainage()) && !stringline.IsInChainageGap(chainage);
                    } else {
                        stringline.InitLayerStatoning();
                    }
                }
            }
            if (!cut) {
                invalidateCut(stringline);
            } else {
                // An approximate distance along the string tells the intersection where to look.
                // It is passed only when the string has a layer start station and the estimate
                // succeeds; otherwise the intersection gets none.
                DoubleC hint;
                const bool hinted = stringline.GetLayerStationStart().IsChainageValid() &&
                                    stringline.GetApxDistance(chainage, hint);
                GMP::Point3DCollectionC points;
                DoubleC o;
                if (stringline.Intersect(cutLine, points, GMP::CurveC::eExtNone, hinted ? &hint : nullptr, nullptr,
                                         &o) != LR_OK ||
                    points.GetPointCount() == 0) {
                    invalidateCut(stringline);
                } else {
                    GMP::Point3DC foot;
                    double p = 0;
                    (void)cutLine.ProjectPointToCurve(*points.GetPoint(0), GMP::CurveC::eProjAlongCurve, foot,
                                                      GMP::CurveC::eExtCurveBoth, &p, nullptr, nullptr);
                    // p runs from the left end of the cut line, so taking off half its length
                    // gives the signed offset from the centreline.
                    const double offset = p - halfLength;
                    // A crossing beyond the configured offset range is treated as no crossing,
                    // which matters as the cut line reaches 10000 to each side. The string's
                    // segment is dropped along with it.
                    if (std::fabs(offset) > range) {
                        invalidateCut(stringline);
                        stringline.InitSegment();
                    } else {
                        stringline.SetCutOff(DoubleC(offset, true));
                        cutHeightAt(stringline, o, cutCount);
                    }
                }
            }
        }
        // Ids are taken as unique, so a cut of one string ends with the first match.
        if (uniqueId != 0) {
            break;
        }
    }
}

// Adds the cut strings in their sorted order, from the left when they are ordered by offset. A
// string needs both offset and height to appear, so the layer must have been cut first.
void LayerC::CrossSectionFill(CrossSectionC* section)
{
    if (section == nullptr) {
        return;
    }
    SortStringlines();
    CrossSectionPointC* previousOnSurface = nullptr;
    for (const std::unique_ptr<StringlineC>& s : m_data->stringlines) {
        if (!s->GetCutHgt().IsValid() || !s->GetCutOff().IsValid()) {
            continue;
        }
        section->AddEnd(s->GetCutOff(), s->GetCutHgt(), CrossSectionPointC::SYM_STRINGLINE, CrossSectionPointC::LW_NONE,
                        s->GetUniqueId(), s->GetInLayerSurface());
        // Set right after the point was added, while it is the current one. A centreline without a
        // valid cut was passed over above, and the section then gets no centreline from here.
        if (s.get() == m_data->centreline) {
            section->SetCenterline(section->GetCurr());
        }
        if (s->GetInLayerSurface()) {
            // The weight is given to a surface point once another one follows, so the last keeps
            // LW_NONE. Of three surface points the first two become thin; strings off the surface
            // in between do not change this.
            if (previousOnSurface != nullptr) {
                previousOnSurface->SetLineWeight(CrossSectionPointC::LW_THIN);
            }
            previousOnSurface = section->GetCurr();
        }
    }
}

// The point belongs to no string of the layer, hence the id 0. An invalid offset or height adds
// nothing.
void LayerC::CrossSectionAddSetoutStringline(CrossSectionC* section, const DoubleC& offset, const DoubleC& height)
{
    if (section != nullptr && IsValidValue(&offset, &height)) {
        section->AddEnd(offset, height, CrossSectionPointC::SYM_SETOUT_STRINGLINE, CrossSectionPointC::LW_NONE, 0, true);
    }
}

void LayerC::CrossSectionAddReferencePoint(CrossSectionC* section, const DoubleC& offset, const DoubleC& height)
{
    if (section != nullptr && IsValidValue(&offset, &height)) {
        section->AddEnd(offset, height, CrossSectionPointC::SYM_REFERENCE, CrossSectionPointC::LW_NONE, 0, true);
    }
}

} // namespace WYM

namespace WYM {

// Looks behind index, so -1 starts with the first string. Without a find, out is left as it was.
// Do not sort between two calls, since the index follows the present order.
bool LayerC::GetNextValidCutString(long index, long& out) const
{
    const long count = static_cast<long>(m_data->stringlines.size());
    for (long i = index + 1; i < count; ++i) {
        if (m_data->stringlines[static_cast<std::size_t>(i)]->GetCutOff().IsValid()) {
            out = i;
            return true;
        }
    }
    return false;
}

// n counts from 1 and only over strings that were cut. With offsets -6, -2, none and 4, number 2
// from the right is the one at -2. For a layer with valid sequence numbers the answer is nullptr,
// because there the order is not that of the offsets.
StringlineC* LayerC::GetStringByNumberFromEdge(unsigned long n, bool fromLeft)
{
    if (n == 0 || AreSequenceNumbersValid()) {
        return nullptr;
    }
    SortStringlines();
    unsigned long counted = 0;
    const auto& lines = m_data->stringlines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        StringlineC* s = lines[fromLeft ? i : lines.size() - 1 - i].get();
        if (s->GetCutOff().IsValid() && ++counted == n) {
            return s;
        }
    }
    return nullptr;
}

StringlineC* LayerC::GetAdjacentStringline(const StringlineC* stringline, bool toLeft)
{
    if (stringline == nullptr || AreSequenceNumbersValid()) {
        return nullptr;
    }
    SortStringlines();
    // GetCutOff is not const, hence the cast; the string is only read.
    const double offset = const_cast<StringlineC*>(stringline)->GetCutOff().GetDbl();
    const auto& lines = m_data->stringlines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The search starts at the far end on the other side, so the first match is the nearest
        // neighbour. With -6, -2 and 4, going left from 4 tests 4, then stops at -2. Strings at
        // the same offset are not neighbours.
        StringlineC* s = lines[toLeft ? lines.size() - 1 - i : i].get();
        if (!s->GetCutOff().IsValid()) {
            continue;
        }
        if (toLeft ? s->GetCutOff().GetDbl() < offset : s->GetCutOff().GetDbl() > offset) {
            return s;
        }
    }
    return nullptr;
}

// Numbers count from the left. The answer is the outermost string that exists at the current
// chainage; without one it is the number just past the far side, highest + 1 from the left or 0
// from the right. LR_OBJECT_MISSING comes back through the same value.
long LayerC::GetEdgeStringSequenceNo(bool left)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return LR_OBJECT_MISSING;
    }
    if (!AreSequenceNumbersValid()) {
        return 0;
    }
    const unsigned long highest = GetHighestSequenceNumber();
    if (highest == 0) {
        return left ? 1 : 0;
    }
    const ChainageC current = model->GetChainage(SV_CUR_CHAINAGE);
    StringlineC* lastTried = nullptr;
    for (unsigned long i = 0; i < highest; ++i) {
        // With 5 as the highest number, the left edge tries 1, 2, 3 and so on, the right edge 5,
        // 4, 3; gaps in the numbering are skipped.
        const unsigned long number = left ? i + 1 : highest - i;
        StringlineC* s = GetStringlineBySequenceNo(number);
        if (s == nullptr) {
            continue;
        }
        lastTried = s;
        if (s->ExistsAtChainage(current)) {
            // Brings the edge string's offset and height up to date with the current cut line. As
            // an id is given, the throttle does not hold this back.
            CutLayerStrings(model->GetLine(SV_CUT_LINE), current, s->GetUniqueId(), false, nullptr);
            return static_cast<long>(number);
        }
    }
    // No string exists here, but the innermost one tried is cut all the same, so that its values
    // belong to the present line and not to an earlier one.
    if (lastTried != nullptr) {
        CutLayerStrings(model->GetLine(SV_CUT_LINE), current, lastTried->GetUniqueId(), false, nullptr);
    }
    return left ? static_cast<long>(highest + 1) : 0;
}

// Strings count as consecutive when nothing between them matters at the current chainage. For 3
// and 6, numbers 4 and 5 may be unused, off the surface or absent here. Only a direct successor is
// accepted without a set-out model.
bool LayerC::StringsAreConsectutive(const StringlineC* first, const StringlineC* second)
{
    if (first == nullptr || second == nullptr) {
        return false;
    }
    const unsigned long a = first->GetSequenceNumber(), b = second->GetSequenceNumber();
    if (b == a + 1) {
        return true;
    }
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return false;
    }
    const ChainageC current = model->GetChainage(SV_CUR_CHAINAGE);
    for (unsigned long n = std::min(a, b) + 1; n < std::max(a, b); ++n) {
        StringlineC* between = GetStringlineBySequenceNo(n);
        if (between != nullptr && between->GetInLayerSurface() && between->ExistsAtChainage(current)) {
            return false;
        }
    }
    return true;
}

void LayerC::ShowOutOfRange() const
{
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    StringlineC* centreline = m_data->centreline;
    if (project == nullptr || centreline == nullptr) {
        return;
    }
    const long format = project->GetChainFormat();
    ShowTextMessage(6603, 435,
                    GUI::EditDistanceCtrlC::Value2String(centreline->GetStartStation().GetChainage().GetDbl(), true, format),
                    GUI::EditDistanceCtrlC::Value2String(centreline->GetEndStation().GetChainage().GetDbl(), true, format),
                    2);
}

// Moves to the next station of the grid, not simply by the increment, and offers a stop at a
// tangent point on the way. An increment of 0 succeeds without a change. After a failed final
// lookup the chainage is cleared, so the caller must have the old one.
bool LayerC::IncrementStation(ChainageC& chainage, const DoubleC& increment)
{
    StringlineC* centreline = m_data->centreline;
    if (!chainage.IsValid() || centreline == nullptr || !increment.IsValid()) {
        return false;
    }
    const double inc = increment.GetDbl();
    if (inc == 0.0) {
        return true;
    }
    const double a = chainage.GetDistance().GetDbl();
    const double length = centreline->GetLength().GetDbl();
    // Within 0.0001 of the end it is moving towards, the station counts as being at the end and no
    // step is left.
    if ((inc < 0 && a < 0.0001) || (inc > 0 && length - a < 0.0001)) {
        return false;
    }
    const DoubleC t = centreline->GetDistToTangent(inc > 0 ? StringlineC::DT_AHEAD : StringlineC::DT_BEHIND, a);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (!t.IsValid() || model == nullptr) {
        return false;
    }
    ChainageC start = model->GetChainage(SV_START_CHAINAGE);
    // The grid starts at the set-out's start chainage. GetDistance can change the chainage it is
    // given, so the start is stored back.
    const double g = centreline->GetDistance(start).GetDbl();
    model->SetChainage(SV_START_CHAINAGE, start);
    double f = GetNextGridStation(a, g, inc);
    // Going back, the grid station can come out more than one increment away, and is then moved
    // one increment nearer: from 105 with -10, a result of 90 is 15 away and becomes 100.
    if (inc < 0 && a - f > std::fabs(inc)) {
        f += std::fabs(inc);
    }
    double target = f;
    const double tangentPoint = a + t.GetDbl();
    // The tangent point comes before the grid station in the direction of travel, so the step
    // would pass over it.
    if ((inc > 0 && tangentPoint < f) || (inc < 0 && tangentPoint > f)) {
        const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
        if (project == nullptr) {
            return false;
        }
        ChainageC atTangent;
        (void)GetChainage(atTangent, tangentPoint);
        RoadMessageT message;
        message.messageType = 3;
        message.titleToken = 6609;
        (void)message.text.Format(StringC(ROADS_TEXT_APP, 546),
                                  GUI::EditDistanceCtrlC::Value2String(atTangent.GetChainage().GetDbl(), true,
                                                                       project->GetChainFormat()));
        message.resultMask = 12;
        if (RunRoadMessage(message).result == GUI::MessageDialogC::MBR_YES) {
            // Stops just short of the tangent point, on the side the step comes from: from 120
            // with +20 and a tangent point at 133.2, Yes gives 133.1999 and any other answer 140.
            target = inc > 0 ? tangentPoint - 0.0001 : tangentPoint + 0.0001;
        }
    }
    return GetChainage(chainage, target);
}

// Adds the increment as it is, without the grid and tangent points of IncrementStation. The sum is
// formed on the distance along the centreline, so a step across a station equation has its true
// length.
bool LayerC::IncrementChainage(ChainageC& chainage, const DoubleC& increment, bool showMessage)
{
    StringlineC* centreline = m_data->centreline;
    if (centreline == nullptr || !increment.IsValid() || !chainage.IsChainageValid() || !chainage.IsScopeIdValid()) {
        return false;
    }
    const double inc = increment.GetDbl();
    if (inc == 0.0) {
        return true;
    }
    const DoubleC d = centreline->GetDistance(chainage);
    if (!d.IsValid()) {
        return false;
    }
    const double length = centreline->GetLength().GetDbl();
    // A step that ends exactly at the start or the end is allowed. With a length of 500, +10 from
    // 490 is taken, while from 495 only 5 is left and the step is refused.
    const bool leaves = (inc < 0 && d.GetDbl() < std::fabs(inc)) || (inc > 0 && std::fabs(length - d.GetDbl()) < inc);
    if (!leaves) {
        return GetChainage(chainage, d.GetDbl() + inc);
    }
    if (showMessage) {
        ShowOutOfRange();
    }
    return false;
}

// Steps the defined chainage and has the set-out method recompute its coordinates. While a check
// set-out is active nothing moves, and that is reported as success.
long LayerC::IncrementDefinedStation()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    if (configs->IsCheckSetoutActive()) {
        return LR_OK;
    }
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (model == nullptr || GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG) == nullptr ||
        m_data->centreline == nullptr) {
        return LR_OBJECT_MISSING;
    }
    ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    // When no step is possible the last good chainage takes its place, and the method below runs
    // with that one.
    if (!IncrementStation(defined, model->GetDouble(SV_CHAINAGE_INC))) {
        ShowOutOfRange();
        defined = model->GetChainage(SV_LAST_DEF_CHAINAGE);
    }
    model->SetChainage(SV_DEF_CHAINAGE, defined);
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    if (method == nullptr) {
        return LR_OBJECT_MISSING;
    }
    // The method takes the chainage from the model, so it has to be stored before this call.
    const long code = method->SetDefCoordsToDefChainage();
    if (code != LR_OK) {
        ShowOutOfRange();
        model->SetChainage(SV_DEF_CHAINAGE, model->GetChainage(SV_LAST_DEF_CHAINAGE));
        return code;
    }
    // Observers hear of the chainage only after its coordinates are in place. It becomes the one
    // to fall back on for the same reason: a failed step returned above without touching it.
    model->GetSubject()->Notify(SV_DEF_CHAINAGE, 0);
    model->SetChainage(SV_LAST_DEF_CHAINAGE, defined);
    return LR_OK;
}

long LayerC::DecrementDefinedStation()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    if (GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr) {
        return LR_OBJECT_MISSING;
    }
    if (configs->IsCheckSetoutActive()) {
        return LR_OK;
    }
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (model == nullptr) {
        return LR_OBJECT_MISSING;
    }
    // Stepping back is stepping forward with the sign turned. The increment is turned back after
    // the call whatever the code was, so the user's setting keeps its sign.
    model->SetDouble(SV_CHAINAGE_INC, -model->GetDouble(SV_CHAINAGE_INC));
    const long code = IncrementDefinedStation();
    model->SetDouble(SV_CHAINAGE_INC, -model->GetDouble(SV_CHAINAGE_INC));
    return code;
}

// Sets the defined chainage to the one the measured position lies at. Its checks and the
// projection come before the model is changed, so a position that is invalid or outside the task's
// range leaves the defined chainage as it was.
long LayerC::EqualiseDefinedStation()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr) {
        return LR_OBJECT_MISSING;
    }
    if (configs->IsCheckSetoutActive()) {
        return LR_OK;
    }
    if (model == nullptr) {
        return LR_OBJECT_MISSING;
    }
    const Pt3DC measured = model->GetPt3D(SV_MEAS_POS);
    if (!measured.IsValid()) {
        return LR_POSITION_INVALID;
    }
    // A block of its own, so that the projection does not overwrite the set-out data in the model.
    SetoutCentrelineDataC block;
    (void)block.SetPt3D(SV_PROJ_POINT, measured);
    // The task's range is checked, but no question about going beyond the ends is asked: such a
    // position just returns its code.
    const long projected = ProjectPointToCentreline(block, true, false, false);
    if (projected != LR_OK) {
        return projected;
    }
    ChainageC current;
    (void)block.GetChainage(SV_CUR_CHAINAGE, current);
    model->SetChainage(SV_DEF_CHAINAGE, current);
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    if (method == nullptr) {
        return LR_OBJECT_MISSING;
    }
    const long code = method->SetDefCoordsToDefChainage();
    if (code == LR_OK) {
        // The changed chainage is announced first; the method then handles the present position
        // again, now against the new coordinates.
        model->GetSubject()->Notify(SV_DEF_CHAINAGE, 0);
        method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
    return code;
}

} // namespace WYM
