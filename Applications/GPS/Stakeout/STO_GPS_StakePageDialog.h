#pragma once
// The GNSS stake page: the design point, the antenna height, the
// differences in the layout of the stake mode (bearing and distance, or
// forward and across), the height difference, the design height and the
// accuracy line (PDOP while the position is of class 50 or 40, the quality
// otherwise), and, unless the stake-out runs on a terrain model only, the
// bull's-eye that draws the design point around the user, oriented as the
// settings choose. The page also works out the design point's offset from
// the orientation line and that line's bearing.
//
// The graphics can be turned by half a turn (F3): one choice for the whole
// process, which the direction of travel (orientation 7) ignores.
//
// The test mode's drawing (SHIFT F5): the design point walks out along the
// bull's-eye's axis to 700 m, growing by a fifteenth and a centimetre a
// tick, and back, while the drawing turns by 0.04 a tick; one walk for the
// whole process. The results do not move the bull's-eye meanwhile.
#include "STO_GPS_StakeoutModel.h"
#include "STO_StakePageDialog.h"

#include "GBL_BullsEyeDrawCtrl.h"

namespace STO::GPS {

class StakeoutControllerC;

struct StakePageDialogDataC {
    bool pdopActive = true;
    GBL::BullsEyeDrawCtrlC* bullsEye = nullptr;
    GUI::ComboLineCtrlC* haCtrl = nullptr;
    GUI::ComboLineCtrlC* pdopCtrl = nullptr;
    GUI::ComboLineCtrlC* qltyCtrl = nullptr;
};

class StakePageDialogC : public STO::StakePageDialogC {
public:
    // Combo lines of the framework's factories.
    static constexpr long LINE_MANUAL_POINT_ID = 150;
    static constexpr long LINE_QUALITY = 154;
    static constexpr long LINE_ANTENNA_HEIGHT = 200;
    static constexpr long LINE_PDOP = 206;
    static constexpr long LINE_HEIGHT = 215;
    // Text tokens.
    static constexpr unsigned short TOK_TITLE_DTM = 138;
    static constexpr unsigned short TOK_HELP_DTM = 143;
    static constexpr unsigned short TOK_HELP_POLAR = 107;
    static constexpr unsigned short TOK_HELP_ORTHOGONAL = 108;
    static constexpr unsigned short TOK_ANTENNA_HEIGHT = 114;
    static constexpr unsigned short TOK_DELTA_HZ = 97;
    static constexpr unsigned short TOK_DELTA_DISTANCE = 98;
    static constexpr unsigned short TOK_DELTA_LENGTH = 86;
    static constexpr unsigned short TOK_DELTA_CROSS = 90;
    static constexpr unsigned short TOK_HEIGHT = 26;
    static constexpr unsigned short TOK_DESIGN_HEIGHT = 153;
    static constexpr unsigned short TOK_QUALITY = 154;
    static constexpr unsigned short TOK_FORWARD = 85;
    static constexpr unsigned short TOK_BACK = 87;
    static constexpr unsigned short TOK_RIGHT = 89;
    static constexpr unsigned short TOK_LEFT = 91;
    static constexpr double HEIGHT_RANGE = 20000.0;

    StakePageDialogC(unsigned long textApplicationId, StakeoutControllerC* controller, StakeoutModelC* model);
    ~StakePageDialogC() override;

    void OnPointIdChanged(unsigned short event, unsigned long param) override;
    void OnStakeoutModelChanged(unsigned short event, unsigned long param) override;
    void OnTest(unsigned short event, unsigned long param) override;
    void BuildDialog() override;
    // F3: the graphics turned by half a turn, or back.
    virtual void ReverseGraphics();
    // The design point's offset from the orientation line and the line's
    // bearing, into the model.
    virtual void CalcOriLine() const;
    virtual void OnAntennaHeightChanged(unsigned short event, unsigned long param);
    virtual GBL::BullsEyeDrawCtrlC::OrientationT GetBullsEyeOri() const;

    void OnDialogActivated() override;
    void RefreshControls() override;

    GBL::BullsEyeDrawCtrlC* GetBullsEyeCtrl() const { return m_data.bullsEye; }
    bool IsGraphicsReverse() const;
    bool IsPdopActive() const { return m_data.pdopActive; }

protected:
    StakeoutControllerC* GetStakeController() const;
    StakeoutModelC* GetGpsModel() const { return dynamic_cast<StakeoutModelC*>(GetModel()); }
    void SetBullsEyeCtrl(GBL::BullsEyeDrawCtrlC* c) { m_data.bullsEye = c; }
    GUI::ComboLineCtrlC* GetHaCtrl() const { return m_data.haCtrl; }
    void SetHaCtrl(GUI::ComboLineCtrlC* c) { m_data.haCtrl = c; }
    GUI::ComboLineCtrlC* GetPdopCtrl() const { return m_data.pdopCtrl; }
    void SetPdopCtrl(GUI::ComboLineCtrlC* c) { m_data.pdopCtrl = c; }
    GUI::ComboLineCtrlC* GetQltyCtrl() const { return m_data.qltyCtrl; }
    void SetQltyCtrl(GUI::ComboLineCtrlC* c) { m_data.qltyCtrl = c; }

private:
    void DestroyLines();
    void MakeBullsEye(const ConfigModelC& config);
    // A combo line of the framework's factory on the survey part of the model; null when refused.
    GUI::ComboLineCtrlC* FactoryLine(long id) const;
    // The orientation point the bull's-eye names for the orientation.
    StringC OriPointId(OrientationT orientation) const;
    void SetBullsEyeOriLine();
    void Redraw();
    // Shows a forward/back or right/left difference: its size, its label by sign.
    void ShowSided(GUI::ComboLineCtrlC* line, const ValueC& value, unsigned short positive, unsigned short negative);
    void SwapAccuracyLine();

    StakePageDialogDataC m_data;
    OBS::ObserverC m_antennaHeightObserver;
};

} // namespace STO::GPS
