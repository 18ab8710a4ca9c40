#pragma once
// The working set of one hidden-point computation: the method, the
// auxiliary points A and B taken from the job, the bearing points, the two
// measurement sets (bearing, distances, height difference, heights of
// instrument and target), chainage and offset, the computed hidden point
// with its check values, and a local grid for coordinate systems without a
// projection. Every screen of the hidden-point application is a view on one
// instance; distances are metres, angles radians.
//
// The point-id generator and the survey model come from the survey screen
// of the survey application (slot 3 of application 10000). That screen owns
// both and may close while this model lives on, so they are looked up on
// every call and never kept: a closed screen leaves nothing dangling here.
#include "GBL_HPntConfigModel.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <array>
#include <memory>

namespace ABL {
class IdGeneratorC;
}
namespace CVT {
class ConverterC;
}

namespace GBL {

class SurveyModelC;
class SurveyControllerC;

// One point of the computation: id and position, read and written together,
// and the job's reference to it (null when the point was typed or measured
// without being stored).
struct HiddenPtPointT {
    StringC id;
    SDI::PositionC position;
    ODM::DbTechnicalPointRefC ref;
};

// What was measured from one auxiliary point (set A: index 0, set B: 1).
struct HiddenPtSetT {
    long bearingKind = 0;      // 0 typed or from the device, 1 from a job point, 3 from a job point reversed
    long bearingDirection = 0; // the bearing-point dialog's choice: 0 towards, 1 reversed
    long distanceKind = 0;     // 0 horizontal distance, 1 reduced from slope distance and elevation angle
    double bearing = 0.0;
    double horizDistance = 0.0;
    double slopeDistance = 0.0;
    double elevationAngle = 0.0;
    double heightDiff = 0.0; // from the auxiliary point to the hidden point
    bool heightDiffValid = false;
    bool useHeight = false; // decided by the computation
    double instrumentHeight = 0.0;
    double targetHeight = 0.0;
};

// Whether a method measures from the second auxiliary point B as well as
// from A: double bearing, double distance, chainage and offset.
constexpr bool UsesPointB(HiddenPtMethodT method)
{
    return method == HPM_DoubleBearing || method == HPM_DoubleDistance || method == HPM_ChainageOffset;
}

// Check values of the computation, by method.
struct HiddenPtChecksT {
    double distanceAB = 0.0;
    double distanceA = 0.0;
    double distanceB = 0.0;
    double angle = 0.0; // double bearing, in [0, 2*pi) when the convergence is known
    double chainageA = 0.0;
    double chainageB = 0.0;
    double offset = 0.0;
};

class HiddenPtModelC : public GUI::ModelC {
public:
    // The survey application and the slot of its survey screen.
    static constexpr long APPL_SURVEY = 10000;
    static constexpr long SLOT_SURVEY_SCREEN = 3;

    enum PointT : std::size_t { PT_AuxA = 0, PT_AuxB = 1, PT_Bearing1 = 2, PT_Bearing2 = 3 };

    // Shares `config` (null: a fresh configuration model).
    explicit HiddenPtModelC(HiddenPtConfigModelC* config);
    ~HiddenPtModelC() override;
    HiddenPtModelC(const HiddenPtModelC&) = delete;
    HiddenPtModelC& operator=(const HiddenPtModelC&) = delete;

    HiddenPtConfigModelC* GetConfigModel() const { return m_config; }

    HiddenPtMethodT GetMethod() const { return m_method; }
    void SetMethod(HiddenPtMethodT method) { m_method = method; }

    const SDI::PositionC& GetHiddenPoint() const { return m_hiddenPoint; }
    void SetHiddenPoint(const SDI::PositionC& point) { m_hiddenPoint = point; }
    const SDI::PositionC& GetBasePoint() const { return m_basePoint; }
    void SetBasePoint(const SDI::PositionC& point) { m_basePoint = point; }

    void GetPoint(PointT which, StringC& id, SDI::PositionC& position) const;
    void SetPoint(PointT which, const StringC& id, const SDI::PositionC& position);
    const ODM::DbTechnicalPointRefC& GetPointRef(PointT which) const { return m_points[which].ref; }
    void SetPointRef(PointT which, const ODM::DbTechnicalPointRefC& ref) { m_points[which].ref = ref; }
    const StringC& GetPointId(PointT which) const { return m_points[which].id; }

    // Set A is index 0, set B index 1.
    HiddenPtSetT& GetSet(long index) { return m_sets[index == 0 ? 0 : 1]; }
    const HiddenPtSetT& GetSet(long index) const { return m_sets[index == 0 ? 0 : 1]; }

    double GetChainage() const { return m_chainage; }
    void SetChainage(double chainage) { m_chainage = chainage; }
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetAngleOffset() const { return m_angleOffset; }
    void SetAngleOffset(double offset) { m_angleOffset = offset; }

    HiddenPtChecksT& GetChecks() { return m_checks; }
    const HiddenPtChecksT& GetChecks() const { return m_checks; }

    // The local grid converter; null when none was built.
    CVT::ConverterC* GetLocalConverter() const { return m_localConverter.get(); }
    // Replaces the local converter by one initialised from `conv`'s
    // transformation set; null leaves none.
    void SetLocalConverter(const CVT::ConverterC* conv);

    // The point-id generator handed in, else the survey screen's; null
    // while neither exists.
    ABL::IdGeneratorC* GetIdGenerator() const;
    // Hands in a generator the caller owns and keeps alive while this
    // model uses it; null returns to the survey screen's.
    void SetIdGenerator(ABL::IdGeneratorC* generator) { m_idGenerator = generator; }
    // The survey screen's model; null while the survey screen does not run.
    SurveyModelC* GetSurveyModel() const;

private:
    static SurveyControllerC* surveyScreen();

    HiddenPtConfigModelC* m_config;
    HiddenPtMethodT m_method = HPM_BearingDistance;
    SDI::PositionC m_hiddenPoint;
    SDI::PositionC m_basePoint;
    std::array<HiddenPtPointT, 4> m_points;
    std::array<HiddenPtSetT, 2> m_sets;
    double m_chainage = 0.0;
    double m_offset = 0.0;
    double m_angleOffset = 0.0;
    HiddenPtChecksT m_checks;
    std::unique_ptr<CVT::ConverterC> m_localConverter;
    ABL::IdGeneratorC* m_idGenerator = nullptr; // borrowed
};

// Builds the local grid of a hidden-point model: a transverse Mercator
// projection on WGS84 laid at the receiver's last position.
class HiddenPtUtilitiesC {
public:
    explicit HiddenPtUtilitiesC(HiddenPtModelC* model) : m_model(model) {}
    // Without a receiver position the model is left without a converter.
    void CreateLocalConverter();

private:
    HiddenPtModelC* m_model;
};

// The next id a point measured from a sub-screen would get (a generator of
// template category 2 without point-id model or database) and its cursor
// position; false when none is handed out.
[[nodiscard]] bool GetNextPointId(StringC& id, unsigned char& cursor);

} // namespace GBL
