#pragma once
// The reference line application's settings in the configuration set
// (application 10010, key 1, version 1). Parts 0 and 1 of the record start
// with the reference line part: the display mask name (wide string), the
// height setting and the edit height (unsigned 16-bit each); the sensor's
// controller continues part 1 with its own values. Without an archive the
// reference line part is: no display mask, heights of the start point (1),
// design heights not edited (1, "no").
//
// Read values pass through the setters, so their events are raised. The
// stake-out part of the model, when there is one, follows the reference
// line part's display mask and edit height after every read.
#include "REF_ConfigModel.h"

#include "appframe/ABL_AppConfigController.h"

namespace REF {

class ConfigControllerC : public ABL::AppConfigControllerC {
public:
    static constexpr unsigned long APPLICATION_NUMBER = 10010;
    static constexpr unsigned long CONFIG_KEY = 1;
    static constexpr unsigned long CONFIG_VERSION = 1;
    static constexpr unsigned short APP_NAME_TOKEN = 38;

    // Without `withDefaults` the screen offers no F5 (defaults): so it is
    // when opened from a running step.
    explicit ConfigControllerC(bool withDefaults);

    // The reference line part of the model; null without a model.
    ConfigModelC* GetRefConfigModel() const;

    // Heights from the terrain model (height setting 2).
    bool IsDtmJobUsed() const override;

    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;
};

} // namespace REF
