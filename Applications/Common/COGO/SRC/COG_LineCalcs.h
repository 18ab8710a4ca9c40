#pragma once
// The line calculations (controller 5010, command 10024 and Start10024): a
// new point from a line of the job, given by its start and end point
// (method 0) or by its start point, azimuth and length (method 1). Task 0
// computes the base point of an offset point (the foot on the line, its
// station and offset), task 1 the point at a station and offset; task 2,
// offered last on the task line, hands the line to the segmentation
// (COG_Segmentation.h). F1 computes and opens the result screen (child
// 5011) or the segmentation (child 3). The second tab is the line's map
// (COG_LineCalcsMapView.h), computed from the inputs when it is shown.
//
// The line is computed on the local grid positions of the active system
// (the points' job positions converted); a point the system cannot convert
// is refused with the conversion's message. The task, the method and the
// segmentation's number of segments are kept in the configuration set
// (10024, key 0, version 1: 16-bit task, 16-bit method, 32-bit count; a
// count outside 2 to 1000 reads as 5; none kept: task 1, method 0).
//
// Each activation makes an application record "COGO" of type 10024 whose
// generic result "CogoLineCalcsApplResults" holds the task; the store of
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

class LineCalcsInputControllerC;
class LineCalcsMapViewControllerC;
class SegmentationModelC;

class LineCalcsModelC : public ElementModelC {
public:
    enum TaskT : unsigned short { TASK_BASE_POINT = 0, TASK_OFFSET_POINT = 1, TASK_SEGMENTATION = 2 };
    enum MethodT : unsigned short { METHOD_TWO_POINTS = 0, METHOD_AZIMUTH_DISTANCE = 1 };

    StringC m_strStartPointId;
    StringC m_strEndPointId;
    StringC m_strBasePointId;
    StringC m_strOffsetPointId;
    ODM::DbTechnicalPointRefC m_oStartPointRef;
    ODM::DbTechnicalPointRefC m_oEndPointRef;
    ODM::DbTechnicalPointRefC m_oOffsetPointRef;
    unsigned short m_usTask = TASK_BASE_POINT;
    unsigned short m_usMethod = METHOD_TWO_POINTS;
    double m_dLineAzimuth = 0.0;
    double m_dOffsetBearing = 0.0;
    double m_dLineLength = 0.0;
    double m_dDeltaLine = 0.0;
    double m_dDeltaOffset = 0.0;
    SDI::PositionC m_oResultPos;
    // The end of the line in the local grid: the end point's (method 0) or
    // the traversed end (method 1, without height).
    SDI::PositionC m_oEndPos;
    // The local grid positions of the start and offset point the last
    // calculation used.
    SDI::PositionC m_oStartPos;
    SDI::PositionC m_oOffsetPos;
};

class LineCalcsControllerC : public ElementCalcsControllerC {
public:
    static constexpr long CONTROLLER_ID = 5010;
    static constexpr unsigned long APPLICATION_TYPE = 10024;
    static constexpr long RESULT_ID = 5011;
    static constexpr unsigned long CONFIG_KEY = 0;
    static constexpr unsigned long CONFIG_VERSION = 1;

    enum LC_ValidationErrors : long {
        LC_OK = 0, LC_NO_MODEL = 1, LC_SAME_POSITION = 2, LC_NO_START = 3, LC_NO_END = 4, LC_NO_OFFSET = 5,
        LC_START_NO_PLANE = 6, LC_END_NO_PLANE = 7, LC_OFFSET_NO_PLANE = 8, LC_FAILED = 9, LC_CODE_17 = 10,
        LC_OUTSIDE_PROJECTION = 11, LC_OUTSIDE_GEOID = 12, LC_OUTSIDE_GRID_FILE = 13, LC_NOT_COMPUTABLE = 14,
        LC_CONVERSION_12 = 15
    };

    LineCalcsControllerC();
    ~LineCalcsControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    LineCalcsModelC* GetLineCalcsModel() const { return dynamic_cast<LineCalcsModelC*>(GetModel()); }
    SegmentationModelC* GetSegmentationModel() const;
    LineCalcsInputControllerC* GetInputPage() const;
    LineCalcsMapViewControllerC* GetMapPage() const;

    void OnF1Pressed() override;

    [[nodiscard]] LC_ValidationErrors CalcLinePoint(bool refresh);
    void ShowErrorMessage(LC_ValidationErrors error) const;
    [[nodiscard]] bool LoadConfigData();
    [[nodiscard]] bool StoreConfigData() override;

    // The line of `method` through the local grid positions and the point
    // of `task` into the model's results (class 35, sub-class 7, source 36
    // for a base point, 35 otherwise).
    [[nodiscard]] static LC_ValidationErrors Compute(LineCalcsModelC& model, const SDI::PositionC& start,
                                                     const SDI::PositionC& end, const SDI::PositionC& offset,
                                                     MAT::DistanceKindT kind);
    static LC_ValidationErrors CodeOf(long arithmetic);
    static LC_ValidationErrors ConversionCodeOf(long kind);
    static unsigned long MessageOf(LC_ValidationErrors error);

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
