#pragma once
// The stake-out's settings in the configuration set: the common part of
// the archive record (display mask, closest point, the checks with their
// limits, the near-point beep, design-height editing and terrain-model use)
// in that order, for the parts 0 and 1; higher parts carry nothing common.
// Values read pass through the model's setters, so a read raises their
// events. Without an archive the fixed defaults are set: closest point,
// the checks, the beep and height editing all 1 ("no"), with the limits
// 0.02 m, 0.02 m and the beep distance 0.5 m already filled in, no terrain
// model, no log file, "Stkout.txt" and "COGO.frt". The process-wide height
// offset is never archived.
#include "STO_ConfigModel.h"

#include "appframe/ABL_AppConfigController.h"

namespace STO {

class ConfigControllerC : public ABL::AppConfigControllerC {
public:
    static constexpr unsigned long APPLICATION_NUMBER = 10005;
    static constexpr unsigned long CONFIG_VERSION = 2;
    static constexpr unsigned long CONFIG_KEY = 1;
    static constexpr unsigned short APP_NAME_TOKEN = 74;

    // The model comes with SetModel (a STO::ConfigModelC only). Without
    // `withDefaults` the screen offers no F5 (defaults): so the running
    // stake-out opens it.
    explicit ConfigControllerC(bool withDefaults);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigModelC* GetStakeConfigModel() const { return static_cast<ConfigModelC*>(GetModel()); }

    bool IsDtmJobUsed() const override;

    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

    // The framework's defaults, run with the height offset at 0 and the
    // offset given back afterwards: the defaults never change it.
    void OnF5Pressed() override;

    // A wide string of the archive; a value of another tag keeps `current`.
    // The reference line application's settings read their values so too.
    static StringC ReadText(CPI::ArchiveC& archive, const StringC& current);
    // A yes/no choice (an unsigned short) and a double of the archive, read
    // the same way.
    static YesNoT ReadYesNo(CPI::ArchiveC& archive, YesNoT current);
    static double ReadDouble(CPI::ArchiveC& archive, double current);

protected:
    // Gives the model the stake-out's record coordinates and reads the
    // configuration when the model holds none yet.
    void PrepareModel();
};

} // namespace STO
