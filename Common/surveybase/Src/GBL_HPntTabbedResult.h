#pragma once
// The results of a computed hidden point as tabs: the result page (point
// id and check values) and, for a rover with real-time input, the plot
// page. F1 stores the point (GBL_HPntResultStore.h) and closes with 1, F5
// stores it and closes with 1001 for the next point; a refused store keeps
// the results open. SHIFT F6 goes back to the measurement with 2.
#include "GBL_HPntResultStore.h"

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

    explicit HPntTabbedResultCtrlC(HiddenPtModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnSHF6Pressed() override;

    [[nodiscard]] HPntResultCtrlC* GetResultPage() const { return m_result; }
    // Null without real-time input.
    [[nodiscard]] HPntMapPageControllerC* GetPlotPage() const { return m_plot; }
    HPntResultStoreC& GetStore() { return m_store; }

private:
    void storeAndClose(long result);

    HPntResultCtrlC* m_result = nullptr;
    HPntMapPageControllerC* m_plot = nullptr;
    HPntResultStoreC m_store;
};

} // namespace GBL
