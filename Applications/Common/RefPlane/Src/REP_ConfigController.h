#pragma once
// The reference plane's settings: the display mask of the measuring
// screen, the distance limit of a definition point, a second limit (shown
// for instrument type 0 only, not used), and the slice width of the plane
// maps (mode 0: 100 m, mode 1: the width set here).
//
// Record: the configuration set's archive of (10035, key 0), version 1; the
// application's part holds the display mask (wide string), a flag (bool,
// kept and not used), the limit, the second limit (doubles), the slice
// width mode (long) and the slice width (double), then the framework's
// common tail (ABL_AppConfigController.h). Without a record: empty mask,
// flag false, both limits 0.3, mode 0, width 0.3. A mask is read into a
// buffer of the archive's string limit (512 bytes), so a stored mask of
// any length cannot overrun it; a longer one is not taken.
//
// The screen: the parameters page and the framework's log page. Other
// screens build a controller only to read the settings (GetConfigModel).
#include "appframe/ABL_AppConfigController.h"
#include "appframe/ABL_AppConfigModel.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {
class DisplayMaskCtrlC;
}

namespace GUI {
class ComboLineCtrlC;
}

namespace REP {

class ConfigModelC : public ABL::AppConfigModelC {
public:
    static constexpr unsigned long APPLICATION_NUMBER = 10035;
    static constexpr unsigned long CONFIG_KEY = 0;
    static constexpr unsigned long CONFIG_VERSION = 1;
    static constexpr unsigned short APP_NAME_TOKEN = 7;
    static constexpr double DEFAULT_LIMIT = 0.3;
    static constexpr double DEFAULT_SLICE_WIDTH = 0.3;
    static constexpr double STANDARD_SLICE_WIDTH = 100.0;

    ConfigModelC();

    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    double GetDistanceLimit() const { return m_limit; }
    void SetDistanceLimit(double limit) { m_limit = limit; }
    double GetSecondLimit() const { return m_secondLimit; }
    void SetSecondLimit(double limit) { m_secondLimit = limit; }
    long GetSliceWidthMode() const { return m_sliceMode; }
    void SetSliceWidthMode(long mode) { m_sliceMode = mode; }
    double GetSliceWidth() const { return m_sliceWidth; }
    void SetSliceWidth(double width) { m_sliceWidth = width; }

    // The six items from `archive`, or the defaults for a null one.
    void Read(CPI::ArchiveC* archive);
    void Write(CPI::ArchiveC& archive) const;

private:
    bool m_flag = false;
    double m_limit = 0.0;
    double m_secondLimit = 0.0;
    long m_sliceMode = 0;
    double m_sliceWidth = DEFAULT_SLICE_WIDTH;
};

class ParamsDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_MASK = 1, LINE_LIMIT = 2, LINE_SECOND_LIMIT = 3, LINE_SLICE_MODE = 4, LINE_SLICE_WIDTH = 5 };

    explicit ParamsDialogC(ConfigModelC* model);

    void RefreshControls() override;
    void UpdateData() override;
    // Null for the second limit where it is not shown.
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    void OnModeChanged(unsigned short event, unsigned long parameter);
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }

    OBS::ObserverC m_modeObserver;
    ABL::DisplayMaskCtrlC* m_mask;
    GUI::ComboLineCtrlC* m_limit;
    GUI::ComboLineCtrlC* m_secondLimit = nullptr;
    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_width;
};

class ConfigControllerC : public ABL::AppConfigControllerC {
public:
    static constexpr long DLG_PAGES = 0;

    // A new model, loaded from the current set.
    ConfigControllerC();

    // The settings model; null when the controller has none.
    ConfigModelC* GetConfigModel() const override { return dynamic_cast<ConfigModelC*>(GetModel()); }
    ParamsDialogC* GetParamsPage() const { return m_params; }

    void OnInitController() override;
    void OnControllerActivated() override;

protected:
    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

private:
    ParamsDialogC* m_params = nullptr;
};

} // namespace REP
