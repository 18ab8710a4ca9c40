#pragma once
// A new antenna (made from a copy of the one chosen in the list) or an
// antenna of the list edited, on two tabs: General (name, offsets, phase
// centre offsets and, for a new one, whether the copy keeps the template's
// phase-centre variations) and IGS (antenna code, second text, number). A
// built-in antenna's General values are shown, not changed. F1 hands the
// antenna to the receiver's antenna list; what the list refuses is said and
// keeps the screen open.
#include "GBL_AntennaManagementModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

namespace GBL {

class AntennaMgtGeneralDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_HORIZONTAL = 2, LINE_VERTICAL = 3, LINE_L1 = 4, LINE_L2 = 5, LINE_TEXT = 6,
                        LINE_COPY = 7 };
    static constexpr long COPY_VARIATIONS = 1;
    static constexpr long NO_VARIATIONS = 0;

    explicit AntennaMgtGeneralDialogC(AntennaMgtModelC* model);

    void UpdateData() override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;
    // Null for a line the page does not have.
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    AntennaMgtModelC* Model() const { return static_cast<AntennaMgtModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_lines[LINE_COPY + 1] = {};
};

class AntennaMgtIgsDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_CODE_CAPTION = 1, LINE_CODE = 2, LINE_TEXT_CAPTION = 3, LINE_TEXT = 4, LINE_NUMBER = 5 };
    static constexpr unsigned long MSG_IGS_EXISTS = 971;

    explicit AntennaMgtIgsDialogC(AntennaMgtModelC* model);

    void UpdateData() override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    AntennaMgtModelC* Model() const { return static_cast<AntennaMgtModelC*>(GetModel()); }
    StringC Code() const;
    StringC Text() const;
    long Number() const;

    GUI::ComboLineCtrlC* m_lines[LINE_NUMBER + 1] = {};
};

class AntennaMgtNewEditControllerC : public GUI::ControllerC {
public:
    enum PageT : int { PAGE_GENERAL = 0, PAGE_IGS = 1 };
    static constexpr long TABBED_DIALOG = 0;

    explicit AntennaMgtNewEditControllerC(AntennaMgtModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    // The General page, then the IGS page; the refusing page is shown.
    [[nodiscard]] bool ValidateInput();

    AntennaMgtGeneralDialogC* GetGeneralPage() const { return m_poGeneral; }
    AntennaMgtIgsDialogC* GetIgsPage() const { return m_poIgs; }
    GUI::TabbedDialogC* GetTabbedDialog() const { return m_poTabbed; }

private:
    AntennaMgtModelC* Model() const { return static_cast<AntennaMgtModelC*>(GetModel()); }

    GUI::TabbedDialogC* m_poTabbed = nullptr;
    AntennaMgtGeneralDialogC* m_poGeneral = nullptr;
    AntennaMgtIgsDialogC* m_poIgs = nullptr;
};

} // namespace GBL
