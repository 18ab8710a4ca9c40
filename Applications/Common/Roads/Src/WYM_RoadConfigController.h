#pragma once
// The road settings screen (controller 2001): the General, Check and Info
// pages of the road configuration model (WYM_RoadConfigModel.h) and the
// framework's log page, stored in the record (10040, 9) by the framework's
// settings screen (ABL_AppConfigController.h: F1 CONT stores and closes,
// F5 DEFLT shows the defaults). F3 on the Info page, while the focus is on
// its set-out type line, opens the display mask editor of the chosen type
// (controller 2004, WYM_EditMaskController.h).
//
// Pages (line ids in screen order; platform = the instrument type):
// - General (14): orientation 1, orientation point 2 (platform 1; an empty
//   line elsewhere), stake mode 3, guidance 4, working corridor 5, slope
//   method 7 (only with a road configuration model, disabled while a slope
//   set-out runs), slope expand 8, angle update 6 (not on platform 1).
//   Orientation 7 forces stake mode 2 and offers it only then; orientation
//   3 makes the point editable. A corridor over 9999 m shows empty, an
//   empty one is stored as 10000 m (no limit).
// - Check (15): quality check 1, the chainage, offset, position and height
//   limits 2 to 5, which the check enables, the near-point beep 6 and the
//   near-point distance 7, enabled while the beep is on.
// - Info (16): the set-out type whose info page F3 edits 1 (preset to the
//   active method's), plot type 8, pole graphic 7, cross-section update 2,
//   vertical exaggeration 3. F3 shows on this page only; F5 (defaults) on
//   every page but this.
// Each page stores only the values that changed, marks the model modified
// and tells the model's subject the events of WYM_RoadConfigModel.h.
//
// Decisions:
// - F5 (defaults) puts every road setting to its default; the run-time
//   switch of the slope method stays as it is.
// - A record of another version handed to the screen is not read.
#include "WYM_RoadConfigModel.h"

#include "appframe/ABL_AppConfigController.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace ABL {
class DataManagementPointCtrlC;
}

namespace GUI {
class ComboLineCtrlC;
class TabbedDialogC;
}

namespace WYM {

// What both settings screens of the roads share: the framework's settings
// screen of application 10040 on a roads settings model, which loads
// itself (WYM_BaseConfigModel.h).
class BaseConfigControllerC : public ABL::AppConfigControllerC {
public:
    BaseConfigControllerC();
    [[nodiscard]] bool LoadConfigData() override;

protected:
    // Adds the tabbed dialog of the pages as dialog `id` and shows it.
    void ShowPages(long id, GUI::TabbedDialogC* tabs);
};

// A page of a roads settings screen on its model, line by line: the
// roads' texts, the title and help of panel `pageId` (none for 0), its
// lines found by id (null for a line the page did not build).
class SettingsPageC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    SettingsPageC(GUI::ModelC* model, long pageId);
    GUI::ComboLineCtrlC* GetLine(long lineId) const;

protected:
    // Adds the line under its id (null is skipped).
    void AddLine(GUI::ComboLineCtrlC* line);

private:
    std::vector<GUI::ComboLineCtrlC*> m_lines;
};

class RoadConfigPageC : public SettingsPageC {
public:
    RoadConfigPageC(RoadConfigModelC* model, long pageId) : SettingsPageC(model, pageId) {}
    RoadConfigModelC* GetRoadConfigModel() const;

protected:
    // Marks the model modified and tells its subject.
    void Changed(unsigned short event, unsigned long param, bool notify = true);
};

class GeneralPageDialogC : public RoadConfigPageC {
public:
    static constexpr long PAGE_ID = 14;
    enum LineT : long {
        LINE_ORIENTATE = 1, LINE_TO_POINT = 2, LINE_STAKE_MODE = 3, LINE_GUIDANCE = 4, LINE_CORRIDOR = 5,
        LINE_UPDATE_ANGLE = 6, LINE_SLOPE_METHOD = 7, LINE_SLOPE_EXPAND = 8
    };

    explicit GeneralPageDialogC(RoadConfigModelC* model);
    void RefreshControls() override;
    void UpdateData() override;

private:
    bool IsPlatform1() const;
    void OrientationRule();
    void OnOrientationChanged(unsigned short event, unsigned long param);
    void OnStakeModeChanged(unsigned short event, unsigned long param);
    void OnCorridorChanged(unsigned short event, unsigned long param);

    ABL::DataManagementPointCtrlC* m_toPoint = nullptr;
    OBS::ObserverC m_orientationObserver;
    OBS::ObserverC m_stakeModeObserver;
    OBS::ObserverC m_corridorObserver;
};

class CheckPageDialogC : public RoadConfigPageC {
public:
    static constexpr long PAGE_ID = 15;
    enum LineT : long {
        LINE_QUALITY_CHECK = 1, LINE_CHAIN_LIMIT = 2, LINE_OFFSET_LIMIT = 3, LINE_POS_LIMIT = 4,
        LINE_HEIGHT_LIMIT = 5, LINE_BEEP = 6, LINE_DIST_TO_PT = 7
    };

    explicit CheckPageDialogC(RoadConfigModelC* model);
    void RefreshControls() override;
    void UpdateData() override;

private:
    void QualityCheckRule();
    void BeepRule();
    void OnQualityCheckChanged(unsigned short event, unsigned long param);
    void OnBeepChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_qualityCheckObserver;
    OBS::ObserverC m_beepObserver;
};

class InfoPageDialogC : public RoadConfigPageC {
public:
    static constexpr long PAGE_ID = 16;
    enum LineT : long { LINE_SETOUT_TYPE = 1, LINE_UPDATE_XSEC = 2, LINE_EXAGGERATION = 3, LINE_POLE = 7, LINE_PLOT = 8 };

    explicit InfoPageDialogC(RoadConfigModelC* model);
    void RefreshControls() override;
    void UpdateData() override;
    // Tells EV_FOCUS_MOVED with 1 when the focus comes to the set-out type
    // line, with 0 when it goes to another line.
    OBS::SubjectC* GetSubject() { return &m_subject; }
    static constexpr unsigned short EV_FOCUS_MOVED = 0;
    void OnChildFocusGot(unsigned short id) override;

private:
    OBS::SubjectC m_subject;
};

class RoadConfigControllerC : public BaseConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 2001;
    static constexpr long TABS_ID = 13;
    static constexpr long EDIT_MASK_ID = 2004;

    RoadConfigControllerC();

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF3Pressed() override;
    // The tab at `tab` is shown: F3 is offered on the Info page only.
    void OnTabChange(unsigned char tab, unsigned char otherTab) override;
    void OnInfoDialogEdit(unsigned short event, unsigned long param);

    // Model 3 of the registry, or null.
    RoadConfigModelC* GetRoadConfigModel() const;
    // The page `pageId` (14, 15, 16) on the road configuration model; null
    // without the model or for another id.
    GUI::BaseDialogC* CreateDlg(long pageId) const;

protected:
    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

private:
    GUI::TabbedDialogC* Tabs() const;
    void SetF3(bool offered, bool enabled);

    OBS::ObserverC m_infoObserver;
    // The framework's F5 (defaults), offered on every page but the Info page.
    FKDef m_defaultsKey;
};

} // namespace WYM
