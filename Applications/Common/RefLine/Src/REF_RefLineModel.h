#pragma once
// The one reference of a reference line run: the task the user chose, how
// the reference was defined (new from points and values, or a stored line or
// arc of the job), the defined line or arc in the grid after its offsets,
// the offsets themselves and the grid converter of the reference. The
// definition screens fill it; the measuring and stake-out steps read it.
//
// The setters only assign; nothing is notified. The model holds a counted
// reference on the whole settings model whose reference line part it is
// given (null makes a scratch holder that no step may run on).
#include "REF_ConfigModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "appframe/ABL_GridConverter.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_SpatialReference.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <numbers>

namespace SDI {
class PositionC;
}

namespace REF {

class RefLineModelC : public GUI::ModelC {
public:
    // What the user does relative to the reference; 1 to 3 on a line, 4 to
    // 6 on an arc.
    enum TaskT : int32_t {
        TASK_MEASURE_LINE = 1,
        TASK_STAKE_LINE = 2,
        TASK_GRID_LINE = 3,
        TASK_MEASURE_ARC = 4,
        TASK_STAKE_ARC = 5,
        TASK_GRID_ARC = 6
    };
    enum DefinitionModeT : uint32_t { MODE_NEW = 0, MODE_STORED = 1 };
    // Lines: two points; a point, azimuth, distance and grade; a point,
    // azimuth, distance and height difference. Arcs: three points; two
    // points and a radius.
    enum LineMethodT : int32_t { LM_TWO_POINTS = 1, LM_GRADE = 2, LM_HEIGHT_DIFF = 3 };
    enum ArcMethodT : int32_t { AM_THREE_POINTS = 1, AM_RADIUS = 2 };

    // A point picked on the definition page: its text as shown without and
    // with the point-line flag, and the point.
    struct PointEntryT {
        StringC text;
        StringC textWithFlag;
        ODM::DbTechnicalPointRefC point;
    };

    explicit RefLineModelC(ConfigModelC* configuration);
    ~RefLineModelC() override;
    RefLineModelC(const RefLineModelC&) = delete;
    RefLineModelC& operator=(const RefLineModelC&) = delete;

    ConfigModelC* GetConfiguration() const { return m_configuration; }
    int32_t GetConfigSetNumber() const { return m_configSetNumber; }
    void SetConfigSetNumber(int32_t number) { m_configSetNumber = number; }
    ABL::GridConverterC* GetGridConverter() { return &m_gridConverter; }

    int32_t GetTask() const { return m_task; }
    void SetTask(int32_t task) { m_task = task; }
    bool IsLineTask() const { return m_task >= TASK_MEASURE_LINE && m_task <= TASK_GRID_LINE; }
    bool IsArcTask() const { return m_task >= TASK_MEASURE_ARC && m_task <= TASK_GRID_ARC; }
    uint32_t GetDefinitionMode() const { return m_definitionMode; }
    void SetDefinitionMode(uint32_t mode) { m_definitionMode = mode; }
    int32_t GetLineMethod() const { return m_lineMethod; }
    void SetLineMethod(int32_t method) { m_lineMethod = method; }
    int32_t GetArcMethod() const { return m_arcMethod; }
    void SetArcMethod(int32_t method) { m_arcMethod = method; }

    // The copying getters answer whether the copy is not empty.
    bool GetStoredLineName(StringC& name) const { return copyText(m_storedLineName, name); }
    void SetStoredLineName(const StringC& name) { m_storedLineName = name; }
    bool GetStoredArcName(StringC& name) const { return copyText(m_storedArcName, name); }
    void SetStoredArcName(const StringC& name) { m_storedArcName = name; }
    bool GetDefinedLine(GMP::LineC& line) const;
    void SetDefinedLine(const GMP::LineC& line) { m_definedLine = line; }
    bool GetDefinedArc(GMP::CircularArcC& arc) const;
    void SetDefinedArc(const GMP::CircularArcC& arc) { m_definedArc = arc; }
    bool GetUnshiftedArc(GMP::CircularArcC& arc) const;
    void SetUnshiftedArc(const GMP::CircularArcC& arc) { m_unshiftedArc = arc; }

    bool GetStoredStartText(StringC& text) const { return copyText(m_storedStartText, text); }
    void SetStoredStartText(const StringC& text) { m_storedStartText = text; }
    bool GetStoredSecondText(StringC& text) const { return copyText(m_storedSecondText, text); }
    void SetStoredSecondText(const StringC& text) { m_storedSecondText = text; }
    bool GetStoredSecondPoint(ODM::DbTechnicalPointRefC& point) const;
    void SetStoredSecondPoint(const ODM::DbTechnicalPointRefC& point) { m_storedSecondPoint = point; }
    bool GetStoredEndText(StringC& text) const { return copyText(m_storedEndText, text); }
    void SetStoredEndText(const StringC& text) { m_storedEndText = text; }
    // The entries answer whether the entry holds a point.
    bool GetStartEntry(PointEntryT& entry) const { return copyEntry(m_startEntry, entry); }
    void SetStartEntry(const PointEntryT& entry) { m_startEntry = entry; }
    bool GetSecondEntry(PointEntryT& entry) const { return copyEntry(m_secondEntry, entry); }
    void SetSecondEntry(const PointEntryT& entry) { m_secondEntry = entry; }
    bool GetEndEntry(PointEntryT& entry) const { return copyEntry(m_endEntry, entry); }
    void SetEndEntry(const PointEntryT& entry) { m_endEntry = entry; }

    // Radians (azimuth, grade: pi/2 is level) and metres.
    double GetAzimuth() const { return m_azimuth; }
    void SetAzimuth(double azimuth) { m_azimuth = azimuth; }
    double GetHorizontalDistance() const { return m_horizontalDistance; }
    void SetHorizontalDistance(double distance) { m_horizontalDistance = distance; }
    double GetGrade() const { return m_grade; }
    void SetGrade(double grade) { m_grade = grade; }
    double GetHeightDifference() const { return m_heightDifference; }
    void SetHeightDifference(double difference) { m_heightDifference = difference; }
    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }
    double GetLineOffset() const { return m_lineOffset; }
    void SetLineOffset(double offset) { m_lineOffset = offset; }
    double GetArcOffset() const { return m_arcOffset; }
    void SetArcOffset(double offset) { m_arcOffset = offset; }
    double GetShiftAlong() const { return m_shiftAlong; }
    void SetShiftAlong(double shift) { m_shiftAlong = shift; }
    double GetRotation() const { return m_rotation; }
    void SetRotation(double rotation) { m_rotation = rotation; }
    double GetHeightShift() const { return m_heightShift; }
    void SetHeightShift(double shift) { m_heightShift = shift; }

    // Relating a grid position to the reference of the task (the defined
    // line of a line task, the defined arc of an arc task); positions take
    // x = easting (ordinate 2), y = northing (ordinate 1), z = height.
    // Station and offset of the position: the distance along the reference
    // from its start (negative before it, beyond the length after its end)
    // and across it, positive to the right of the direction of travel.
    // False for a task of neither kind or a position the reference gives
    // none for.
    [[nodiscard]] bool GetStationOffset(const SDI::PositionC& position, double& station, double& offset) const;
    // The grid point at a station and offset; false as above.
    [[nodiscard]] bool GetPointAt(double station, double offset, GMP::Point3DC& point) const;
    // The length of the reference; 0 for a task of neither kind.
    [[nodiscard]] double GetReferenceLength() const;
    // The height of the reference at a station with the configured height
    // setting: between the heights of its ends (0) or the start's height
    // (1); an end without height gives none (NaN). The terrain model's
    // heights (2) are the caller's: NaN here, as without configuration.
    [[nodiscard]] double GetReferenceHeight(double station) const;

private:
    // The reference of the task; null for a task of neither kind.
    const GMP::SegmentC* Reference() const;
    static bool copyText(const StringC& from, StringC& to);
    static bool copyEntry(const PointEntryT& from, PointEntryT& to);

    ConfigModelC* m_configuration;
    int32_t m_configSetNumber = 0;
    ABL::GridConverterC m_gridConverter;
    int32_t m_task = TASK_MEASURE_LINE;
    uint32_t m_definitionMode = MODE_NEW;
    int32_t m_lineMethod = LM_TWO_POINTS;
    int32_t m_arcMethod = AM_RADIUS;
    StringC m_storedLineName;
    StringC m_storedArcName;
    GMP::LineC m_definedLine;
    GMP::CircularArcC m_definedArc;
    GMP::CircularArcC m_unshiftedArc;
    StringC m_storedStartText;
    PointEntryT m_startEntry;
    StringC m_storedSecondText;
    PointEntryT m_secondEntry;
    ODM::DbTechnicalPointRefC m_storedSecondPoint;
    StringC m_storedEndText;
    PointEntryT m_endEntry;
    double m_azimuth = 0.0;
    double m_horizontalDistance = 100.0;
    double m_grade = std::numbers::pi / 2;
    double m_heightDifference = 0.0;
    double m_radius = 0.0;
    double m_lineOffset = 0.0;
    double m_arcOffset = 0.0;
    double m_shiftAlong = 0.0;
    double m_rotation = 0.0;
    double m_heightShift = 0.0;
};

} // namespace REF
