#pragma once
// Averaging of the positions measured for one point id. The technical points
// of the id (coordinate class 35) are gathered newest first into a list; one
// target reference system is chosen for the list, the one into which the
// fewest points are lost, ties going to the system that ranks first for the
// preferred datum kind; every entry is converted into it; the weighted mean
// is iterated: mean, keep the entries within the horizontal and vertical
// limits around it, mean again, until the kept set no longer changes.
// Distances are measured in a local grid: the target grid itself, or for an
// ellipsoidal target a transverse Mercator frame (scale 1) laid through one
// of the points. The result is stored as the id's average point, a technical
// point of coordinate class 30, made from a prototype when there is none.
//
// The manager is transient and holds no lock: it keeps working state in its
// calculators and local grid converter and in the entries of the lists it
// is given. The database, list, filter, prototype and converter it is given
// stay the caller's, who keeps them alive while the manager uses them. It
// is made by its exported handle, which GetApiBase answers.
//
// Decided here where the rules are silent:
// - When two or more entries are eligible but none offers a target candidate
//   (all cartesian or refused by the constraint filter), the target is the
//   reference system of the first eligible entry, as for a single eligible
//   entry; the calculation then refuses a cartesian target (20000).
// - When no entry is left in the selection after the always-use fallback
//   (the mean was asked for, but nothing lies within the limits of it), the
//   result is the best single entry (best quality, else the newest) rather
//   than a position read from an empty selection.
// - When the quality of a mean is taken from the one entry that gave a
//   value but the selection holds no such entry, that quality is 0.
// - The local grid of a position of a datum kind above 2 is laid on the
//   WGS84 ellipsoid: the converter's ellipsoid belongs to datum kinds 1
//   and 2 only.
//
// Mended faults:
// - A mean of exactly one point carries that point's variance m0^2 * q (the
//   quality of a mean of several points is a variance too), not m0 * q.
// - Storing the average point looks the average point of the id up again in
//   the writing transaction, which holds the transaction mutex: two tasks
//   maintaining one point id at once leave one average point, not two.
// - Any failure of the computation or of either transaction, a database
//   error or another exception, leaves the working list empty.
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculator.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "CVT_Converter.h"
#include "CVT_Ellipsoid.h"
#include "ODM_Position.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {

class AveragePointListEntryC;
class AveragePointListI;
class TechPointCoordinateSystemFilterC;
class TechnicalPointC;
class d_DatabaseC;

class AverageManagerC : public API::ImplObjectC {
public:
    using SystemKindT = CoordinateReferenceSystemC::CoordSystemKindT;
    using DatumKindT = CoordinateReferenceSystemC::GeodeticDatumKindT;
    using HeightKindT = CoordinateReferenceSystemC::HeightKindT;

    // The report of an iterated calculation.
    struct CalcInfoT {
        uint32_t ulNumEntries = 0;
        uint32_t ulNumUsed = 0;
        uint32_t ulNumWithinLimits = 0;
        uint32_t ulNumDatumKinds = 0;
        uint32_t ulNumSystemKinds = 0;
        uint32_t ulNumIterations = 0;
    };

    // Coordinate classes: an average point and what averaging makes; what
    // every point taking part carries.
    static constexpr int32_t c_averageClass = 30;
    static constexpr int32_t c_averagedClass = 35;

    AverageManagerC();
    AverageManagerC(const AverageManagerC&) = delete;
    AverageManagerC& operator=(const AverageManagerC&) = delete;
    ~AverageManagerC() override;

    void setDoHomogenousAveraging(bool on) { m_bDoHomogenousAveraging = on; }
    bool getDoHomogenousAveraging() const { return m_bDoHomogenousAveraging; }
    void setUseFixedWeights(bool on) { m_bUseFixedWeights = on; }
    bool getUseFixedWeights() const { return m_bUseFixedWeights; }
    void setAvgLimitHorDist(double limit) { m_dAvgLimitHorDist = limit; }
    double getAvgLimitHorDist() const { return m_dAvgLimitHorDist; }
    void setAvgLimitVertDist(double limit) { m_dAvgLimitVertDist = limit; }
    double getAvgLimitVertDist() const { return m_dAvgLimitVertDist; }
    void setConverter(CVT::ConverterC* converter) { m_poConverter = converter; }
    CVT::ConverterC* getConverter() const { return m_poConverter; }
    void setDatabase(d_DatabaseC* database) { m_poDatabase = database; }
    d_DatabaseC* getDatabase() const { return m_poDatabase; }
    void setAveragePointPrototype(TechnicalPointC* prototype) { m_poAveragePointPrototype = prototype; }
    TechnicalPointC* getAveragePointPrototype() const { return m_poAveragePointPrototype; }
    void setTargetCRSConstraints(TechPointCoordinateSystemFilterC* filter) { m_poTargetCrsConstraints = filter; }
    TechPointCoordinateSystemFilterC* getTargetCrsConstraints() const { return m_poTargetCrsConstraints; }
    void setAveragePointList(AveragePointListI* list) { m_poAveragePointList = list; }
    AveragePointListI* getAveragePointList() const { return m_poAveragePointList; }
    // 0, 1 and 2 switch the priority list; another kind is stored and keeps it.
    void setPreferredDatum(DatumKindT datum);
    DatumKindT getPreferredDatum() const { return m_ePreferredDatum; }

    // The id's average point (class 30, not deleted; with homogenous
    // averaging in the point's reference system), or null. 20003 for null
    // arguments, 20014 for a point without abstract point.
    [[nodiscard]] d_RefC<TechnicalPointC> getAveragePoint(d_DatabaseC* database, const TechnicalPointC* point);
    [[nodiscard]] d_RefC<TechnicalPointC> getAveragePoint(d_DatabaseC* database, const char16_t* pointId,
                                                          const CoordinateReferenceSystemC& crs);
    // Appends the id's points of class 35, newest first, to `list` (not
    // emptied first) and answers its size. Without `includeExcluded` points
    // excluded by status are left out; `markOnly` marks points of another
    // reference system (internal bit 2) instead of leaving them out.
    uint32_t buildAvrgPointList(d_DatabaseC* database, const TechnicalPointC* point, AveragePointListI* list,
                                bool includeExcluded, const TechPointCoordinateSystemFilterC* crsFilter,
                                bool markOnly);
    // The target reference system of the list (20003 null list or no
    // converter, 20004 empty list or no eligible entry).
    [[nodiscard]] CoordinateReferenceSystemC autoDetermineTargetCRS(AveragePointListI* list,
                                                                    const TechPointCoordinateSystemFilterC* filter);
    // Converts every entry into `target`; answers the number that failed.
    uint32_t homogenizeAvrgPointList(AveragePointListI* list, const CoordinateReferenceSystemC& target);
    // The average of a homogenised list into `position`; false, position
    // untouched, for a target of no kind the calculation knows.
    [[nodiscard]] bool calculateAveragePosition(AveragePointListI* list, PositionC* position, CalcInfoT* report);
    [[nodiscard]] uint32_t countEntriesWithModifiedStatus(AveragePointListI* list);
    // Writes changed temporary statuses to the points (in the caller's
    // transaction); answers the number of points changed.
    uint32_t transferTempStatusToTechPoints(AveragePointListI* list);
    // Recomputes and stores the id's average point; null when averaging does
    // not take place.
    [[nodiscard]] d_RefC<TechnicalPointC> maintainAveragePoint(const d_RefC<TechnicalPointC>& point);
    // Only computes the position; nothing is stored.
    void recalcAveragePosition(const TechnicalPointC* point, PositionC* position, CalcInfoT* report);

    // The local grid frame of the last calculation.
    const CVT::ConverterC& getLocalGridConverter() const { return m_oLocalGridConverter; }

private:
    using CrsListT = std::vector<CoordinateReferenceSystemC>;
    using SelectionT = std::vector<AveragePointListEntryC*>;

    // Target system and homogenisation.
    bool convertPosition(const PositionC& source, const CoordinateReferenceSystemC& target, PositionC& destination,
                         CVT::ConverterC& converter) const;
    bool convertCartesianPosition(const PositionC& source, const CoordinateReferenceSystemC& target,
                                  PositionC& destination, CVT::ConverterC& converter) const;
    bool convertEntryHorizontally(AveragePointListEntryC& entry, const CoordinateReferenceSystemC& target);
    bool convertEntryWithHeight(AveragePointListEntryC& entry, const CoordinateReferenceSystemC& target);
    CoordinateReferenceSystemC determineSystemAndDatum(AveragePointListI& list,
                                                      const TechPointCoordinateSystemFilterC* filter);
    void determineHeightKind(AveragePointListI& list, CoordinateReferenceSystemC& target,
                             const TechPointCoordinateSystemFilterC* filter);
    // The entries lost to a candidate, compared and converted by system and
    // datum kind only, or with the height kind too.
    uint32_t countLoss(AveragePointListI& list, const CoordinateReferenceSystemC& candidate, bool wholeSystem);
    uint32_t countLossForSystemAndDatum(AveragePointListI& list, const CoordinateReferenceSystemC& candidate);
    uint32_t countLossForReferenceSystem(AveragePointListI& list, const CoordinateReferenceSystemC& candidate);
    size_t priorityOfSystemAndDatum(const CoordinateReferenceSystemC& crs) const;
    size_t priorityOfReferenceSystem(const CoordinateReferenceSystemC& crs) const;
    static void saveHomogenizedPositions(AveragePointListI& list);
    static void saveHomogenizedHeights(AveragePointListI& list);
    static void clearUnconvertedFlags(AveragePointListI& list);
    static void markUnconvertedEntries(AveragePointListI& list);
    // Whether the entry's point passes `filter` (no filter: passes).
    static bool passesConstraint(const AveragePointListEntryC& entry, const TechPointCoordinateSystemFilterC* filter);

    // Calculation.
    static bool isEntryUsed(const AveragePointListEntryC& entry, const SelectionT* selection, bool restrict);
    static bool isEntryUsable(const AveragePointListEntryC& entry);
    void checkQualityWeights(AveragePointListI& list, std::array<bool, 3>& weights) const;
    void computeMean(AveragePointListI& list, PositionC& mean, const std::array<bool, 3>& weights,
                     const SelectionT* selection, bool restrict);
    void computeMeanQuality(PositionC& mean, const SelectionT& selection);
    static void normalizeQuality(PositionC& position, uint32_t horizontalCount, uint32_t heightCount);
    void setupLocalGrid(const PositionC& origin);
    bool findLocalGridOrigin(AveragePointListI& list);
    uint32_t convertEntriesToLocalGrid(AveragePointListI& list);
    bool convertToLocalGrid(const PositionC& source, PositionC& destination);
    uint32_t selectWithinLimits(const PositionC& centre, AveragePointListI& list, SelectionT& selection,
                                bool keepAlwaysUse);
    AveragePointListEntryC* findBestCentre(AveragePointListI& list);
    static AveragePointListEntryC* selectBestEntry(AveragePointListI& list);
    void computeDeviations(const PositionC& result, AveragePointListI& list);
    static void fillCalcInfo(AveragePointListI& list, CalcInfoT& report);
    bool exceedsLimit(double limitTerm, double value) const;

    // Maintenance: the list built for `point`, and whether averaging takes place.
    bool gatherForAverage(const TechnicalPointC& point, bool averagePointExists);
    CoordinateReferenceSystemC targetFor(const TechnicalPointC& point);
    // The reading, computing and writing of maintainAveragePoint; leaves the
    // working list to the caller.
    d_RefC<TechnicalPointC> refreshAveragePoint(const d_RefC<TechnicalPointC>& point);

    bool m_bDoHomogenousAveraging = false;
    CVT::ConverterC* m_poConverter = nullptr;
    double m_dAvgLimitHorDist = 0.1;
    double m_dAvgLimitVertDist = 0.1;
    bool m_bUseFixedWeights = false;
    d_DatabaseC* m_poDatabase = nullptr;
    AveragePointListI* m_poAveragePointList = nullptr;
    TechPointCoordinateSystemFilterC* m_poTargetCrsConstraints = nullptr;
    TechnicalPointC* m_poAveragePointPrototype = nullptr;
    std::unique_ptr<AvrgOrdCalculatorC> m_poOrd1Calculator;
    std::unique_ptr<AvrgOrdCalculatorC> m_poOrd2Calculator;
    std::unique_ptr<AvrgOrdCalculatorC> m_poHgtCalculator;
    DatumKindT m_ePreferredDatum{1};
    std::array<CrsListT, 3> m_aoCrsPriority;
    const CrsListT* m_poCrsPriority = nullptr;
    CVT::ConverterC m_oLocalGridConverter;
    CoordinateReferenceSystemC m_oLocalGridCrs;
    CVT::EllipsoidC m_oWgs84Ellipsoid;
};

}  // namespace ODM
