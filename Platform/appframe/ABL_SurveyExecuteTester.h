#pragma once
// The execute tester of the survey applications started by the framework
// (the wake-up survey among them).
//
// Decision of this stand-in: a survey does not start while a measuring
// screen holds the sensor (SystemStateC::IsSensorActivated): refused with
// message 955. Otherwise the default check decides.
#include "appframe/ABL_DefaultExecuteTester.h"

namespace ABL {

class SurveyExecuteTesterC : public DefaultExecuteTesterC {
public:
    bool CanExecute() override;
};

} // namespace ABL
