#pragma once
// The results of a computed hidden point as tabs: the result page (point
// id and check values), the code page (the framework's, when the
// measurement job opens) and, for a rover with real-time input, the plot
// page. The codes are checked before the store (a refused value selects
// the code page) and stored with the point. F1 stores the point (GBL_HPntResultStore.h) and closes with 1, F5
// stores it and closes with 1001 for the next point; a refused store keeps
// the results open. SHIFT F6 goes back to the measurement with 2.
#include "GBL_HPntResultStore.h"

#include "appframe/ABL_CodesControllerConfig.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_TabbedDialog.h"

namespace GBL {

class HPntResultCtrlC;
class HPntMapPageControllerC;

class HPntTabbedResultCtrlC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    static constexpr long RESULT_NEXT_POINT = 1001;
    static constexpr unsigned short TOK_TITLE = 5167;
    static constexpr unsigned short TOK_STORE = 6497;
    static constexpr unsigned short TOK_NEXT_POINT = 6246;
    static constexpr unsigned short TOK_RESULT_PAGE = 5164;
    static constexpr unsigned short TOK_PLOT_PAGE = 5160;
    static constexpr unsigned short TOK_CODE_PAGE = 5162;

    explicit HPntTabbedResultCtrlC(HiddenPtModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnSHF6Pressed() override;

    [[nodiscard]] HPntResultCtrlC* GetResultPage() const { return m_result; }
    // Null without real-time input.
    [[nodiscard]] HPntMapPageControllerC* GetPlotPage() const { return m_plot; }
    HPntResultStoreC& GetStore() { return m_store; }
    ABL::CodesControllerConfigC& GetCodes() { return m_codes; }

private:
    void storeAndClose(long result);

    HPntResultCtrlC* m_result = nullptr;
    HPntMapPageControllerC* m_plot = nullptr;
    HPntResultStoreC m_store;
    ABL::CodesControllerConfigC m_codes;
};

} // namespace GBL
