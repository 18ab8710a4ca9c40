#pragma once
// The GNSS stake-out's settings screen, under the application's name (on
// the tabbed dialog, so it shows on every page), and its settings in the
// configuration set: the common part
// (STO_ConfigController.h), then, for part 1 only, in the same record: stake
// mode, orientation and the orientation points and lines of the data and
// the measurement job. Without an archive part 1 sets stake mode 1
// (orthogonal), orientation 0 (north) and empty names.
#include "STO_ConfigController.h"
#include "STO_GPS_ConfigModel.h"

namespace STO::GPS {

class ConfigControllerC : public STO::ConfigControllerC {
public:
    // The tabbed pages: General, Checks, Heights and the framework's log page.
    static constexpr long DLG_PAGES = 0;

    // Without a model the controller makes one of its own.
    ConfigControllerC(STO::ConfigModelC* model, bool withDefaults);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigModelC* GetGpsConfigModel() const { return static_cast<ConfigModelC*>(GetModel()); }

    // CONT: an orientation to a point or line is stored only with one
    // chosen (message 5205 otherwise, the chooser takes the focus).
    void OnF1Pressed() override;

    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;
};

} // namespace STO::GPS
