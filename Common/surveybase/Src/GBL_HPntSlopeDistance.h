#pragma once
// The slope-distance page of one measurement set of a hidden point: a slope
// distance and its elevation angle (or grade) reduced to the horizontal
// distance and the height difference. F1 keeps them in the set (distance
// kind 1) and closes with 1. The page starts empty. While a device is
// used its readings fill the page (GBL_HPntDeviceData.h).
#include "GBL_HPntDeviceData.h"
#include "GBL_HiddenPtModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class SlopeDistanceDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_SLOPE = 1, LINE_ELEVATION, LINE_GRADE, LINE_HORIZONTAL, LINE_HEIGHT_DIFF };
    static constexpr unsigned short TOK_TITLE = 5199;
    static constexpr unsigned short TOK_HELP = 5198;
    static constexpr short COLON_POS = 135;

    // Set A (index 0) or B (1) of `model`.
    SlopeDistanceDlgC(HiddenPtModelC* model, long set);
    ~SlopeDistanceDlgC() override;

    GUI::ComboLineCtrlC* GetLine(long line) const;
    // The reduced values into the set; true.
    bool Store();
    void OnDialogActivated() override;

private:
    // A device reading: its inclination as the elevation angle (and grade);
    // its distance, with the configured offset, as the horizontal distance
    // and, along the angle, as the slope distance; the height difference
    // along the angle. Without a distance the slope distance stays and the
    // horizontal distance follows the angle.
    void TakeReading(const QDV::QDV_DATA& reading);
    void OnSlopeChanged(unsigned short event, unsigned long param);
    void OnElevationChanged(unsigned short event, unsigned long param);
    void OnGradeChanged(unsigned short event, unsigned long param);
    void recompute();

    long m_set;
    GUI::ComboLineCtrlC* m_slope;
    GUI::ComboLineCtrlC* m_elevation;
    GUI::ComboLineCtrlC* m_grade;
    GUI::ComboLineCtrlC* m_horizontal;
    GUI::ComboLineCtrlC* m_heightDiff;
    OBS::ObserverC m_slopeObserver;
    OBS::ObserverC m_elevationObserver;
    OBS::ObserverC m_gradeObserver;
    HPntDeviceDataC m_device;
};

class SlopeDistanceCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_SLOPE = 0;
    static constexpr unsigned short TOK_STORE = 6225;

    SlopeDistanceCtrlC(HiddenPtModelC* model, long set);

    SlopeDistanceDlgC* GetSlopeDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;
    // No key is labelled F2: it only says that the device is not served.
    void OnF2Pressed() override;

private:
    SlopeDistanceDlgC* m_dialog;
};

} // namespace GBL
