#pragma once
// The segmentation of a line or an arc the line or arc calculation hands
// over (definitions 1 line by two points, 2 line by point, azimuth and
// length, 3 arc by three points, 4 arc by two points and a signed radius):
// equal segments by their number (method 0) or by their length (method 1,
// the remainder left at the end). F1 stores the division points under
// running ids (SegmentationPointIdGeneratorC) and opens the result screen
// (child 2).
//
// The store is one transaction: every point (class 35, sub-class 7,
// source 0, the settings' quality) and the run's
// "CogoSegmentationApplResults" record, or nothing. Points are computed on
// the local grid positions of the element's points; heights are
// interpolated between the ends when both have one. A run without its
// application record, an id sequence that would give an empty, a repeated
// or a longer id than 16 characters (5516), a point the arithmetic cannot
// place (5508) or a job error (5518) stores nothing and opens no result
// screen. For definition 2 the last point is the line's end and becomes
// its end point.
//
// Each activation makes an application record "COGO" of the calculation's
// type (10024 line, 10025 arc) whose generic result holds the task and the
// sub-task.
#include "COG_CogoModel.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

#include <memory>

namespace GUI {
class ComboLineCtrlC;
class EmptyLineCtrlC;
}

namespace COG {

class SegmentationModelC : public CogoModelC {
public:
    enum ElementKindT : long { ELEMENT_LINE = 1, ELEMENT_ARC = 2 };
    enum DefinitionT : long { DEF_LINE_TWO_POINTS = 1, DEF_LINE_AZIMUTH = 2, DEF_ARC_THREE_POINTS = 3, DEF_ARC_RADIUS = 4 };
    enum MethodT : unsigned short { METHOD_BY_NUMBER = 0, METHOD_BY_LENGTH = 1 };
    static constexpr long SEGMENTS_MIN = 2;
    static constexpr long SEGMENTS_MAX = 1000;
    static constexpr long SEGMENTS_DEFAULT = 5;

    const StringC& GetConfigSetName() const { return m_strConfigSetName; }
    void SetConfigSetName(const StringC& name) { m_strConfigSetName = name; }

    StringC m_strConfigSetName;
    long m_ulElementKind = 0;
    long m_ulDefinition = 0;
    unsigned short m_usMethod = METHOD_BY_NUMBER;
    long m_lNumberOfSegments = SEGMENTS_DEFAULT;
    long m_lPointCount = 0;
    double m_dSegmentLength = 0.0;
    double m_dRemainder = 0.0;
    StringC m_strFirstNewPointId;
    long m_lIdIncrement = 1;
    bool m_bLastIsEnd = false;
    StringC m_strStartPointId;
    StringC m_strSecondPointId;
    StringC m_strEndPointId;
    ODM::DbTechnicalPointRefC m_oStartPointRef;
    ODM::DbTechnicalPointRefC m_oSecondPointRef;
    ODM::DbTechnicalPointRefC m_oEndPointRef;
    // Definition 2: the line's end in the local grid (no height).
    SDI::PositionC m_oEndPos;
    double m_dElementLength = 0.0;
    double m_dLineAzimuth = 0.0;
    double m_dArcRadius = 0.0;
    ODM::DbApplicationRefC m_oApplicationRef;
};

class SegmentationPointIdGeneratorC {
public:
    static constexpr std::size_t ID_LENGTH_MAX = 16;

    virtual ~SegmentationPointIdGeneratorC() = default;

    // The prefix and start number of `id` (trimmed): its trailing decimal
    // digits are the number (leading zeros dropped), the rest the prefix;
    // without digits the whole id is the prefix and the number 0.
    void SetStartId(StringC id);
    void SetIncrement(int increment) { m_increment = increment; }
    void Reset();
    // The prefix and the counter (the counter left out when 0 or less);
    // each call after the first after a reset steps the counter.
    StringC GetNextId();
    // True when one of the next `count` ids would be empty, repeat an
    // earlier one or be longer than ID_LENGTH_MAX; the generator is reset
    // before and after.
    [[nodiscard]] bool IsGoingToFail(int count);

private:
    StringC m_prefix;
    long m_start = 0;
    long m_counter = 0;
    long m_increment = 0;
    bool m_first = true;
};

class DefineSegmentationDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        LINE_METHOD = 101, LINE_ELEMENT_LENGTH = 102, LINE_SEGMENTS = 103, LINE_SEGMENT_LENGTH = 104,
        LINE_REMAINDER = 105, LINE_FIRST_ID = 106, LINE_INCREMENT = 107
    };

    DefineSegmentationDialogC();
    ~DefineSegmentationDialogC() override;

    void BuildDialog();
    void RemoveControls();
    void RefreshControls() override;
    void UpdateData() override;
    void OnMethodChanged(unsigned short event, unsigned long parameter);
    OBS::SubjectC* GetMethodChangeSubject() const;
    OBS::SubjectC* GetSegmentsSubject() const;
    OBS::SubjectC* GetSegLengthSubject() const;
    GUI::ComboLineCtrlC* GetLine(long id) const;
    SegmentationModelC* GetSegmentationModel() const { return dynamic_cast<SegmentationModelC*>(GetModel()); }

protected:
    void OnShown(bool shown) override;

private:
    GUI::ComboLineCtrlC* m_method;
    GUI::ComboLineCtrlC* m_elementLength;
    GUI::ComboLineCtrlC* m_segments;
    GUI::ComboLineCtrlC* m_segmentLength;
    GUI::ComboLineCtrlC* m_remainder;
    GUI::ComboLineCtrlC* m_firstId;
    GUI::ComboLineCtrlC* m_increment;
    GUI::EmptyLineCtrlC* m_spacer = nullptr;
    GUI::EmptyLineCtrlC* m_gap = nullptr;
    GUI::EmptyLineCtrlC* m_halfGap = nullptr;
    OBS::ObserverC m_methodLine;
};

class DefineSegmentationControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_DEFINE = 22;
    static constexpr long RESULT_ID = 2;
    static constexpr long CONFIG_CONTROLLER_ID = 1;
    static constexpr unsigned long MSG_NO_FIRST_ID = 5517;
    static constexpr unsigned long MSG_BAD_IDS = 5516;
    static constexpr unsigned long MSG_NOT_PLACED = 5508;
    static constexpr unsigned long MSG_NOT_STORED = 5518;
    static constexpr unsigned long MSG_NO_RUN_RECORD = 5515;
    // A division within this of a whole number of segments is that number.
    static constexpr double WHOLE_TOLERANCE = 1e-9;

    explicit DefineSegmentationControllerC(SegmentationModelC* model);
    ~DefineSegmentationControllerC() override;

    SegmentationModelC* GetSegmentationModel() const { return dynamic_cast<SegmentationModelC*>(GetModel()); }
    ConfigModelC* GetConfigModel() const;
    DefineSegmentationDialogC* GetDialog() const { return m_dialog; }

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnSHF2Pressed() override;
    void OnDefineSegments(unsigned short event, unsigned long parameter);

    [[nodiscard]] bool CalculateSegments();
    // True when the points and the record reached the job (the user has
    // been told why not).
    [[nodiscard]] bool StorePoints();
    // The segments of `model` by its method (false, nothing changed, for 0
    // segments or a segment length of 0).
    [[nodiscard]] static bool CalculateSegments(SegmentationModelC& model);

private:
    [[nodiscard]] bool CreateApplicationRecord();

    DefineSegmentationDialogC* m_dialog;
    std::unique_ptr<SegmentationPointIdGeneratorC> m_generator;
    OBS::ObserverC m_methodLine;
    OBS::ObserverC m_segmentsLine;
    OBS::ObserverC m_lengthLine;
};

class SegmentationResultDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_CREATED = 101, LINE_SEGMENTS = 102, LINE_SEGMENT_LENGTH = 103, LINE_REMAINDER = 104 };

    SegmentationResultDialogC();
    ~SegmentationResultDialogC() override;
    void RefreshControls() override;

protected:
    void OnShown(bool shown) override;

private:
    GUI::ComboLineCtrlC* m_created;
    GUI::ComboLineCtrlC* m_segments;
    GUI::ComboLineCtrlC* m_segmentLength;
    GUI::ComboLineCtrlC* m_remainder;
};

class SegmentationResultControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 1;
    explicit SegmentationResultControllerC(SegmentationModelC* model);
    SegmentationResultDialogC* GetDialog() const { return m_dialog; }
    void OnControllerActivated() override;

private:
    SegmentationResultDialogC* m_dialog;
};

class SegmentationMapViewControllerC;

// The result page and the map of the segmented element (tab 99).
class SegmentationResultTabbedControllerC : public GUI::TabbedControllerC {
public:
    static constexpr int TAB_MAP = 1;

    explicit SegmentationResultTabbedControllerC(SegmentationModelC* model);
    SegmentationResultControllerC* GetResultPage() const { return m_page; }
    SegmentationMapViewControllerC* GetMapPage() const { return m_map; }
    void OnF1Pressed() override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

private:
    SegmentationResultControllerC* m_page;
    SegmentationMapViewControllerC* m_map = nullptr;
};

} // namespace COG
