#pragma once
// The arc calculations (controller 5012, command 10025 and Start10025): a
// new point from a circular arc of the job, through its start, a second
// and its end point (method 0) or from its start to its end point with a
// signed radius (method 1, positive: clockwise). Task 0 computes the
// centre, task 1 the point at a distance along the arc and an offset (with
// its base point on the arc), task 2 the base point of an offset point on
// the arc (its distance along the arc and offset); every task gives the
// radius and the arc's length, tasks 1 and 2 the bearing from the base
// point to the offset point. Task 3, offered last on the task line, hands
// the arc, computed from the inputs as they stand, to the segmentation
// (COG_Segmentation.h). F1 computes and opens the result screen (child
// 5013) or the segmentation (child 3). The second tab is the arc's map
// (COG_ArcCalcsMapView.h), computed from the inputs when it is shown.
//
// The arc is computed on the local grid positions of the active system.
// A distance along the arc beyond the full circle (2 pi |r|) is refused
// (5505), as are three points on one line with the second between the
// others (5506). The task and method are kept in the configuration set
// (10025, key 0, version 1: 16-bit task, 16-bit method; none kept: task
// 1, method 1).
//
// Each activation makes an application record "COGO" of type 10025 whose
// generic result "CogoArcCalcsApplResults" holds the task; the store of
// the result screen completes it.
#include "COG_ElementCalcs.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "mathkit/MAT_Survey.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

namespace COG {

class ArcCalcsInputControllerC;
class ArcCalcsMapViewControllerC;
class SegmentationModelC;

class ArcCalcsModelC : public ElementModelC {
public:
    enum TaskT : unsigned short { TASK_CENTER = 0, TASK_OFFSET_POINT = 1, TASK_BASE_POINT = 2, TASK_SEGMENTATION = 3 };
    enum MethodT : unsigned short { METHOD_THREE_POINTS = 0, METHOD_RADIUS = 1 };

    StringC m_strStartPointId;
    StringC m_strSecondPointId;
    StringC m_strEndPointId;
    StringC m_strBasePointId;
    StringC m_strOffsetPointId;
    StringC m_strCenterPointId;
    ODM::DbTechnicalPointRefC m_oStartPointRef;
    ODM::DbTechnicalPointRefC m_oSecondPointRef;
    ODM::DbTechnicalPointRefC m_oEndPointRef;
    ODM::DbTechnicalPointRefC m_oOffsetPointRef;
    bool m_bCalculated = false;
    unsigned short m_usTask = TASK_OFFSET_POINT;
    unsigned short m_usMethod = METHOD_RADIUS;
    double m_dArcLength = 0.0;
    double m_dOffsetBearing = 0.0;
    double m_dArcRadius = 0.0;
    double m_dDeltaArc = 0.0;
    double m_dDeltaOffset = 0.0;
    SDI::PositionC m_oBasePos;
    SDI::PositionC m_oOffsetPos;
    SDI::PositionC m_oCenterPos;
    SDI::PositionC m_oResultPos;
    // The local grid positions of the start, second and end point the last
    // calculation used.
    SDI::PositionC m_oStartPos;
    SDI::PositionC m_oSecondPos;
    SDI::PositionC m_oEndPos;
};

class ArcCalcsControllerC : public ElementCalcsControllerC {
public:
    static constexpr long CONTROLLER_ID = 5012;
    static constexpr unsigned long APPLICATION_TYPE = 10025;
    static constexpr long RESULT_ID = 5013;
    static constexpr unsigned long CONFIG_KEY = 0;
    static constexpr unsigned long CONFIG_VERSION = 1;
    static constexpr unsigned long MSG_BEYOND_CIRCLE = 5505;
    static constexpr unsigned long MSG_COLLINEAR = 5506;

    enum AC_ValidationErrors : long {
        AC_OK = 0, AC_NO_MODEL = 1, AC_SAME_POSITION = 2, AC_NO_START = 3, AC_NO_SECOND = 4, AC_NO_END = 5,
        AC_NO_OFFSET = 6, AC_START_NO_PLANE = 7, AC_SECOND_NO_PLANE = 8, AC_END_NO_PLANE = 9, AC_OFFSET_NO_PLANE = 10,
        AC_FAILED = 11, AC_CODE_17 = 12, AC_OUTSIDE_PROJECTION = 13, AC_OUTSIDE_GEOID = 14, AC_OUTSIDE_GRID_FILE = 15,
        AC_NOT_COMPUTABLE = 16, AC_CONVERSION_12 = 17, AC_BEYOND_CIRCLE = 18, AC_COLLINEAR = 19
    };

    ArcCalcsControllerC();
    ~ArcCalcsControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ArcCalcsModelC* GetArcCalcsModel() const { return dynamic_cast<ArcCalcsModelC*>(GetModel()); }
    ArcCalcsInputControllerC* GetInputPage() const;
    ArcCalcsMapViewControllerC* GetMapPage() const;

    void OnF1Pressed() override;

    [[nodiscard]] AC_ValidationErrors CalcArcPoint(bool refresh);
    void ShowErrorMessage(AC_ValidationErrors error) const;
    [[nodiscard]] bool LoadConfigData();
    [[nodiscard]] bool StoreConfigData() override;

    // The arc of the model's method through the local grid positions (the
    // second one unused by method 1) and the point of its task
    // (`offsetPoint` for task 2) into the model.
    [[nodiscard]] static AC_ValidationErrors Compute(ArcCalcsModelC& model, const SDI::PositionC& start,
                                                     const SDI::PositionC& second, const SDI::PositionC& end,
                                                     const SDI::PositionC& offsetPoint, MAT::DistanceKindT kind);
    static AC_ValidationErrors CodeOf(long arithmetic);
    static AC_ValidationErrors ConversionCodeOf(long kind);
    static unsigned long MessageOf(AC_ValidationErrors error);

protected:
    void InitRecord(ODM::DbApplicationC& application) const override;
    bool CalculateForMap() override;

private:
    void SetDefaultPoints();
    void OpenSegmentation();
    void OpenResults();

    GUI::ModelHandlerC m_segmentation;
};

} // namespace COG
