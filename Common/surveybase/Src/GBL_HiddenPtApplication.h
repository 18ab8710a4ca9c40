#pragma once
// The hidden-point application (command 10060): it owns the hidden-point
// model and its configuration while it runs, opens the measurement screen
// in slot 0 and, after a computation, the results in slot 2. "Next point"
// from the results starts over on the configured method and heights and
// keeps the auxiliary points and measurements of the point before.
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_DefaultExecuteTester.h"
#include "uikit/GUI_AppBase.h"

namespace GBL {

class HPntMeasurementCtrlC;
class HPntTabbedResultCtrlC;

// Runs only on an activated sensor; otherwise message 955.
class HiddenPtExecuteTesterC : public ABL::DefaultExecuteTesterC {
public:
    bool CanExecute() override;
};

class HiddenPtApplicationC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_TYPE = 10060;
    static constexpr long CTRL_MEASUREMENT = 0;
    static constexpr long CTRL_RESULTS = 2;
    static constexpr unsigned short TOK_CAPTION = 5333;
    // Close results of the screens.
    static constexpr long RESULT_DONE = 1;
    static constexpr long RESULT_BACK = 2;
    static constexpr long RESULT_QUIT = 3;
    static constexpr long RESULT_NEXT_POINT = 1001;

    HiddenPtApplicationC();

    HiddenPtModelC* GetHiddenPtModel() const { return static_cast<HiddenPtModelC*>(GetModel()); }
    HPntMeasurementCtrlC* GetMeasurement() const;
    HPntTabbedResultCtrlC* GetResults() const;

    void OnActiveControllerClosed(long id, long code) override;

private:
    void openMeasurement();
    // Instrument and target heights of both sets as configured.
    void takeConfiguredHeights();
};

} // namespace GBL
