#pragma once
// The first screen of the hidden-point application: the method, the
// auxiliary points chosen from the measurement job, and the bearings,
// distances, height differences, chainage and offset the method needs. F1
// computes the point (GBL_HPntCalculation.h) and, when that succeeds, keeps
// the line side and chainage origin chosen here as the configured ones and
// closes with 1 for the results; SHIFT F6 quits with 3. F3 on a bearing
// line takes the sun's azimuth seen from the receiver's position. F5 on a
// point line measures the point with the survey screen
// (GBL_HPntPointSurvey.h). While a device is used its readings fill the
// set of the focused line (GBL_HPntDeviceData.h). Stored settings take
// over the screen as soon as they change.
#include "GBL_HPntDeviceData.h"
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <array>
#include <utility>

namespace ABL {
class DataManagementPointCtrlC;
}

namespace GBL {

class HPntMeasurementDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Line numbers: each line's id and its focus number.
    enum LineT : long {
        LINE_METHOD = 1, LINE_POINT_A, LINE_HEIGHT_DIFF_A, LINE_POINT_B, LINE_HEIGHT_DIFF_B, LINE_CHAINAGE,
        LINE_OFFSET, LINE_LINE_SIDE, LINE_CHAINAGE_ORIGIN, LINE_BEARING_A, LINE_BEARING_B, LINE_DISTANCE_A,
        LINE_DISTANCE_B, LINE_COUNT
    };
    static constexpr unsigned short TOK_TITLE = 5213;
    static constexpr unsigned short TOK_HELP = 5212;

    HPntMeasurementDlgC();
    ~HPntMeasurementDlgC() override;

    // Takes hidden-point models only (and null).
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    HiddenPtModelC* GetHiddenPtModel() const { return static_cast<HiddenPtModelC*>(GetModel()); }

    // The line of a number; null while the method has no such line.
    GUI::ComboLineCtrlC* GetLine(long line) const;
    // The number of the focused line; 0 when none is.
    long GetFocusedLine() const;
    void FocusLine(long line);

    // Destroys the lines and makes those of the model's method.
    void RebuildLines();
    void FillFromModel();
    // The lines into the model (and the line side and chainage origin into
    // its configuration); false when the job cannot be read.
    [[nodiscard]] bool StoreToModel();

    // The point selector of line 2 or 4; null while the method has none.
    ABL::DataManagementPointCtrlC* GetPointLine(long line) const;

    // Widens the height-difference line of set A (0) or B (1) to hold the
    // set's value with 1 m to spare, when it lies outside.
    void WidenRange(long set);
    void SetLineFocusUnable(long line);

    // While the configuration uses a device, its readings are taken, and
    // the device on the configured port is asked to measure.
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;
    // Listens to the device while the configuration uses one.
    void FollowDevice();
    [[nodiscard]] bool IsFollowingDevice() const { return m_device.IsListening(); }
    // Announces the focused line (event = its number, param = the method).
    OBS::SubjectC* GetFocusSubject() { return &m_focusSubject; }

private:
    void OnMethodChanged(unsigned short event, unsigned long param);
    // A device reading into the set of the focused line: the bearing (the
    // angle offset and, towards magnetic north, the declination added), the
    // horizontal distance and the height difference; with method 3 only
    // the focused chainage or offset line takes the distance. Lines whose
    // value came from a page are left as they are.
    void TakeReading(const QDV::QDV_DATA& reading);
    void showReading(long line, double value);
    void addLine(long line);

    std::array<GUI::ComboLineCtrlC*, LINE_COUNT> m_lines{};
    // The ranges of the two height-difference lines.
    std::array<std::pair<double, double>, 2> m_heightRanges;
    ABL::JobHelperC m_job;
    OBS::SubjectC m_focusSubject;
    OBS::ObserverC m_methodObserver;
    HPntDeviceDataC m_device;
};

class HPntMeasurementCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_MEASUREMENT = 0;
    static constexpr long CTRL_SLOPE_A = 4;
    static constexpr long CTRL_SLOPE_B = 5;
    static constexpr long CTRL_BEARING_1 = 6;
    static constexpr long CTRL_BEARING_2 = 7;
    static constexpr unsigned short TOK_BEARING_POINT = 5260;
    static constexpr long CTRL_CONFIG = 1;
    static constexpr unsigned short TOK_CONFIG = 5630;
    static constexpr unsigned short TOK_CONFIG_TITLE = 5331;
    static constexpr long CTRL_HEIGHTS = 8;
    static constexpr unsigned short TOK_HEIGHTS = 5217;
    static constexpr long CTRL_ANGLE_OFFSET = 9;
    static constexpr long CTRL_SURVEY_A = 2;
    static constexpr long CTRL_SURVEY_B = 3;
    static constexpr unsigned short TOK_MEASURE_POINT = 5289;
    static constexpr unsigned short TOK_ANGLE_OFFSET = 5215;
    static constexpr unsigned short TOK_SLOPE_DISTANCE = 6355;
    static constexpr unsigned short TOK_COMPUTE = 5150;
    static constexpr unsigned short TOK_SUN_AZIMUTH = 5194;
    static constexpr unsigned long MSG_NO_POSITION = 1651;
    static constexpr unsigned long MSG_SUN_AZIMUTH = 5185;
    static constexpr unsigned short TOK_SUN_KEEP = 5183;
    static constexpr unsigned short TOK_SUN_OPPOSITE = 5182;
    static constexpr unsigned short TOK_CHAINAGE_OFFSET = 5206;
    static constexpr unsigned long MSG_NO_LINE = 465;
    static constexpr unsigned long MSG_SAME_PLACE = 466;

    explicit HPntMeasurementCtrlC(HiddenPtModelC* model);

    HPntMeasurementDlgC* GetMeasurementDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF6Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

    // The sun's azimuth for bearing 1 (set 0) or 2 (set 1); refused with
    // message 1651 without a receiver position.
    [[nodiscard]] bool TakeSunAzimuth(long set);
    // F4 with method 3: chainage and offset of the receiver's position on
    // the line A-B into the screen, the line side taken from the offset's
    // sign; refused with message 1651 without a receiver position.
    [[nodiscard]] bool TakeChainageOffset();

private:
    // The receiver's last position; false without one.
    static bool receiverPosition(SDI::PositionC& position);
    // Adds the page in `slot` and shows it with its keys alone.
    void openPage(long slot, GUI::ControllerC* page);
    void OnFocusChanged(unsigned short event, unsigned long param);
    void UpdateFunctionKeys();
    // Whether F3 off the bearing lines opens the heights page: a device is
    // used, heights are computed and the height offset kind is not 0.
    bool HeightsPageOffered() const;
    // Whether F2 opens the angle-offset page: a device is used that sends
    // no azimuth of its own (kind not 1 or 2), the angle offset is not
    // switched off, and the method takes bearings (not 2 or 3).
    bool AngleOffsetPageOffered() const;
    // The stored configuration taken over: its method when the screen's
    // differs, the height lines it asks for and, unless the heights were
    // set on their page, its instrument and target heights; the device
    // followed as it says.
    void TakeConfiguration();

    HPntMeasurementDlgC* m_dialog;
    OBS::ObserverC m_focusObserver;
    HiddenPtConfigWatchC m_configWatch;
    bool m_heightsFollowConfig = true;
};

} // namespace GBL
