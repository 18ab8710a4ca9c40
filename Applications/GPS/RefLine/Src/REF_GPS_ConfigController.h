#pragma once
// The GNSS reference line settings screen: General, Checks, Heights and the
// framework's log page, under the application's name (on the tabbed dialog,
// so it shows on every page). Part 1 of the record continues after the reference
// line part (REF_ConfigController.h) with: orientation, the orientation
// point of the measurement job (wide string), stake mode, position check,
// position limit, height check, height limit, beep near point and beep
// distance (unsigned 16-bit, doubles for the limits and the distance).
// Without an archive: orientation north, no point, stake mode 1, checks and
// beep off with 0.02 m, 0.02 m and 0.5 m, no log file, "RefLine.txt" and
// "REF.frt".
//
// The stake-out part's terrain-model use and the process-wide height
// offset do not apply here: both are set to 0 whenever a controller takes
// its model.
#include "REF_ConfigController.h"
#include "REF_GPS_ConfigModel.h"

namespace REF::GPS {

class GeneralPageDialogC;

class ConfigControllerC : public REF::ConfigControllerC {
public:
    static constexpr long DLG_PAGES = 0;
    // "Choose the orientation point".
    static constexpr unsigned long MSG_NO_POINT = 5403;

    // Without a model the controller makes one of its own.
    ConfigControllerC(ConfigModelC* model, bool withDefaults);

    ConfigModelC* GetGpsConfigModel() const { return dynamic_cast<ConfigModelC*>(GetModel()); }

    // CONT: orientation to a known point needs a point (message 5403, the
    // point line takes the focus).
    void OnF1Pressed() override;

    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

private:
    GeneralPageDialogC* GeneralPage() const;
};

} // namespace REF::GPS
