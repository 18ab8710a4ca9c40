#pragma once
// The pages of the roads measuring screen: a page is a list of lines by
// index (GetCtrlId: 0 ends the page, 1 an empty line, 2 a half-height one),
// each line made by its control id (CreateCtrl). The General page holds the
// defined chainage, its increment, the stake offsets and the antenna height;
// the Stake page the actual chainage and offset, the deltas to stake and
// the bull's eye. The road classes fix which lines a set-out type shows.
//
// Decisions:
// - Without a task wizard model or a road configuration the General page is
//   built empty.
// - Graphic guidance is the road configuration's guidance 2 or 3; without
//   a road configuration it is off.
// - The antenna height line and the stake page's height line are the
//   framework's value lines (150, 200 or 321, 154) when it offers them.
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace GUI {
class BaseCtrlC;
class ComboLineCtrlC;
} // namespace GUI

namespace OBS {
class SubjectC;
}

namespace WYM {

class BullsEyeC;
class RoadComboLineC;

class BaseMeasDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Line codes of GetCtrlId.
    static constexpr long END_OF_PAGE = 0, EMPTY_LINE = 1, HALF_LINE = 2;

    BaseMeasDialogC();
    ~BaseMeasDialogC() override;

    virtual long GetCtrlId(unsigned short index) const = 0;
    virtual GUI::BaseCtrlC* CreateCtrl(long controlId) = 0;
    // The catalogue's value line of that id, or null.
    virtual GUI::ComboLineCtrlC* CreateComboLine(long lineId) const;
    virtual void SetFunctionKeys() {}
    virtual void OnRoadConfigChanged(unsigned short, unsigned long) {}
    virtual void OnProjectConfigChanged(unsigned short, unsigned long) {}
    virtual void OnSetoutModelChanged(unsigned short, unsigned long) {}

    void OnInitDialog() override;
    GUI::ComboLineCtrlC* GetComboLineCtrl(long id) const;
    RoadComboLineC* GetRoadLine(long id) const;

private:
    OBS::ObserverC m_roadConfigObserver;
    OBS::ObserverC m_projectConfigObserver;
    OBS::ObserverC m_setoutObserver;
};

class GeneralMeasDialogC : public BaseMeasDialogC {
public:
    static constexpr long DIALOG_ID = 45;

    GeneralMeasDialogC();

    GUI::BaseCtrlC* CreateCtrl(long controlId) override;
    void OnInitDialog() override;
    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
    void RefreshControls() override;
    virtual void OnPoleHeightChanged(unsigned short event, unsigned long param);
    bool GreyOutDefinedChainage(bool grey) const;
    OBS::SubjectC* GetDefStaSubject() const;

private:
    OBS::ObserverC m_poleHeightObserver;
};

class RoadGeneralMeasDialogC : public GeneralMeasDialogC {
public:
    long GetCtrlId(unsigned short index) const override;
};

class StakeMeasDialogC : public BaseMeasDialogC {
public:
    static constexpr long DIALOG_ID = 46;

    StakeMeasDialogC();

    GUI::BaseCtrlC* CreateCtrl(long controlId) override;
    void OnInitDialog() override;
    void OnRoadConfigChanged(unsigned short event, unsigned long param) override;
    void OnProjectConfigChanged(unsigned short event, unsigned long param) override;
    void RefreshControls() override;
    BullsEyeC* GetBullsEye() const { return m_bullsEye; }

protected:
    void OnShown(bool shown) override;

private:
    // The label column fitted to the widest caption; the chainage line
    // keeps its own value position.
    void FitLabelColumn();

    BullsEyeC* m_bullsEye = nullptr; // the page's map: the page owns it
};

class RoadStakeMeasDialogC : public StakeMeasDialogC {
public:
    long GetCtrlId(unsigned short index) const override;
};

} // namespace WYM
