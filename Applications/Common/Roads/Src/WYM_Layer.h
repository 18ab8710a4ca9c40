#pragma once
// One road layer in memory: its stringlines (owned), which of them is the
// centreline, the centreline's station equations, and the road geometry
// every set-out method needs: chainage and distance with scopes, the point
// and tangent at a chainage and offset, the projection of a position onto
// the centreline, and the cut of the stringlines square to the centreline,
// which gives each stringline an offset and a height at the chainage.
//
// Decisions:
// - Not copyable: it owns its stringlines and data.
// - A cut leaves no stale value: a stringline whose height cannot be
//   computed gets an invalid cut height beside its new cut offset, and a
//   cut that stops because a stationed segment is missing invalidates the
//   stringlines it did not reach.
// - SetFeatureID keeps at most 17 characters (the stored id's capacity).
// - No second object is made to refer to a stringline of the layer: the
//   layer hands out pointers to the stringlines it owns.
// - The cut throttle reads the time through GetClockSeconds.
// - A stringline with stationing of its own (not the layer's) is cut on
//   the segment its stationing records give; one on the layer's stationing
//   within its layer station range.
// - The question whether to project beyond the centreline's ends (message
//   135) is a yes/no box; yes accepts.
// - The geometry, stationing and equations are read from the database the
//   layer was given (SetDatabase), the active job's when it has none: a
//   road job that is not the active one can be read as well.
#include "WYM_CrossSection.h"
#include "WYM_RoadValues.h"
#include "WYM_StationEquation.h"

#include "GMP_Curve.h"
#include "GMP_Line.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace WYM {

class SetoutCentrelineDataC;
class StringlineC;

enum LayerResultT : long {
    LR_OK = 0,
    LR_OUTSIDE_STATIONING = 2,
    LR_NO_STRINGLINE = 3,
    LR_POINT_FAILED = 6,
    LR_NOT_CUT = 13,
    LR_OUTSIDE_CORRIDOR = 14,
    LR_OUTSIDE_TASK_RANGE = 15,
    LR_POSITION_INVALID = 22,
    LR_OBJECT_MISSING = 41,
    LR_GEOMETRY_FAILED = 43,
    LR_NO_CENTRELINE = 44,
};

enum CheckChainageResultT : long {
    CC_OUTSIDE = 0,
    CC_NO_SECTION = 1,
    CC_USABLE = 2,
    CC_DECLINED = 3,
    CC_CHOOSE_SECTION = 4,
    CC_NOT_CHECKABLE = 5,
};

class LayerC {
public:
    static constexpr int FEATURE_ID_CHARS = 18; // with the terminator

    LayerC();
    virtual ~LayerC();
    LayerC(const LayerC&) = delete;
    LayerC& operator=(const LayerC&) = delete;

    void AddStringline(StringlineC* stringline);
    void SetCenterline(StringlineC* centreline);
    StringlineC* GetCenterline() const;
    bool IsCenterlineValid() const { return GetCenterline() != nullptr; }
    unsigned long GetCenterlineId() const;
    void SetFeatureID(const char16_t* id);
    // Copies the id into `out`, which holds FEATURE_ID_CHARS characters.
    void GetFeatureID(char16_t* out) const;
    StringC GetFeatureID() const;
    void SetUniqueId(unsigned long id);
    unsigned long GetUniqueId() const;
    void SetDistanceBetweenCuts(double metres);
    double GetDistanceBetweenCuts() const;
    void SetTimeBetweenCuts(double seconds);
    double GetTimeBetweenCuts() const;
    bool IsGeometryLoaded() const;
    [[nodiscard]] bool LoadGeometry();
    void SetDatabase(ODM::DbDatabaseC* database);
    void ClearStringlineLayerStationing();
    unsigned short GetEquationCount() const;

    unsigned short GetStringlineCount(bool only3D, bool onlyInSurface) const;
    StringlineC* GetStringline(unsigned short index) const;
    StringlineC* GetStringlineById(unsigned long uniqueId) const;
    StringlineC* GetStringlineBySequenceNo(unsigned long number) const;
    unsigned long GetHighestSequenceNumber();
    bool AreSequenceNumbersValid();
    unsigned long GetClosestCutString(const DoubleC& offset, const DoubleC& height, bool onlyInSurface) const;
    // These four work on the offset order, so only without valid sequence
    // numbers (null otherwise).
    StringlineC* GetStringByNumberFromEdge(unsigned long n, bool fromLeft);
    StringlineC* GetAdjacentStringline(const StringlineC* stringline, bool toLeft);
    // The outermost stringline by sequence number that exists at the current
    // chainage (cut with the set-out model's cut line); without valid
    // sequence numbers the answer is 0 and its caller counts from the edge.
    long GetEdgeStringSequenceNo(bool left);
    bool StringsAreConsectutive(const StringlineC* first, const StringlineC* second);

    [[nodiscard]] bool InitialiseStationing();
    [[nodiscard]] bool GetStationingInfo(double& start, double& end, double& smallest, double& largest) const;
    [[nodiscard]] bool GetChainage(ChainageC& chainage, double distance) const;
    [[nodiscard]] bool GetDistance(ChainageC& chainage, double* out) const;
    [[nodiscard]] bool GetScopes(std::vector<ScopeT>& scopes, const ChainageC& chainage) const;
    CheckChainageResultT CheckChainage(ChainageC& chainage) const;
    // To the next station of the grid of step `increment` from the set-out
    // model's start chainage, asking whether to stop at a tangent point
    // that comes first.
    [[nodiscard]] bool IncrementStation(ChainageC& chainage, const DoubleC& increment);
    [[nodiscard]] bool IncrementChainage(ChainageC& chainage, const DoubleC& increment, bool showMessage);
    [[nodiscard]] long IncrementDefinedStation();
    [[nodiscard]] long DecrementDefinedStation();
    [[nodiscard]] long EqualiseDefinedStation();

    [[nodiscard]] long CoordsFromCentreline(Pt3DC& point, ChainageC& chainage, const DoubleC& offset,
                                            GMP::LineC* tangent, GMP::CurveC::SegmentExtension extension);
    [[nodiscard]] long CoordsFromStringline(Pt3DC& point, ChainageC& chainage, const DoubleC& offset,
                                            unsigned long uniqueId, GMP::CurveC::SegmentExtension extension);
    [[nodiscard]] long StringlineFromCentreline(ChainageC& chainage, unsigned long uniqueId, GMP::LineC& line,
                                                double* offset);
    [[nodiscard]] long ProjectPointToCentreline(SetoutCentrelineDataC& block, bool checkWizardRange,
                                                bool skipCurrentSegment, bool askBeyondEnds);
    void CutLayerStrings(GMP::LineC cutLine, const ChainageC& chainage, unsigned long uniqueId, bool force,
                         unsigned short* cutCount);
    // The line square to the centreline through `point` (direction `theta`
    // of the centreline), 10 km to either side, running left to right.
    static GMP::LineC CutLineAt(const GMP::Point3DC& point, double theta);
    // Every stringline cut on the line square to the centreline at
    // `chainage`, `cutCount` the lines cut; false (nothing cut, the count 0)
    // when the centreline gives no point there.
    [[nodiscard]] bool CutSquareAt(ChainageC& chainage, unsigned short& cutCount);

    void CrossSectionFill(CrossSectionC* section);
    void CrossSectionAddSetoutStringline(CrossSectionC* section, const DoubleC& offset, const DoubleC& height);
    void CrossSectionAddReferencePoint(CrossSectionC* section, const DoubleC& offset, const DoubleC& height);

protected:
    void SortStringlines();
    bool AreStringlinesSortedCorrectly() const;
    [[nodiscard]] bool GetNextValidCutString(long index, long& out) const;

private:
    void ShowOutOfRange() const;
    struct DataC;
    std::unique_ptr<DataC> m_data;
};

} // namespace WYM
