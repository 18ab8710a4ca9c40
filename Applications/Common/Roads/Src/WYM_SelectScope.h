#pragma once
// The scope list (child controller 2023 of the measuring screen, dialog
// 31): the scopes of the layer that hold the typed chainage, one row each
// (number, start, end, the equation's chainage), and F1 taking the chosen
// scope into the chainage. The list is left only through F1.
//
// Decisions:
// - A scope other than 0 whose equation chainage is not valid shows "----"
//   in that column.
// - F1 on an empty list closes with 2 (no choice) and leaves the chainage
//   as it was; with a row it writes the row's scope id and closes with 1.
// - The layer and the chainage belong to the caller and outlive the list.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class ChainageC;
class LayerC;

class SelectScopeDialogC : public GUI::TableDialogC {
public:
    static constexpr long DIALOG_ID = 31;
    enum ColumnT : long { COL_NUMBER = 0, COL_START = 1, COL_END = 2, COL_EQUATION = 3 };

    SelectScopeDialogC();

    [[nodiscard]] bool SetLayer(LayerC* layer);
    [[nodiscard]] bool SetChainage(ChainageC* chainage);

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void UpdateData() override;

private:
    GUI::ListMultiColCtrlC* m_list = nullptr;
    LayerC* m_layer = nullptr;
    ChainageC* m_chainage = nullptr;
};

class SelectScopeControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2023;

    SelectScopeControllerC();

    [[nodiscard]] bool SetLayer(LayerC* layer);
    [[nodiscard]] bool SetChainage(ChainageC* chainage);

    void OnInitController() override;
    bool ConfirmClose(bool ask) override { return !ask; }
    void OnF1Pressed() override;

private:
    SelectScopeDialogC* dialog() const;

    LayerC* m_layer = nullptr;
    ChainageC* m_chainage = nullptr;
};

} // namespace WYM
