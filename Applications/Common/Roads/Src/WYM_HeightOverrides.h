#pragma once
// The two screens that replace the design height of a set-out: the manual
// height (typed, or the surface of a DTM of the DTM job) and the second DTM
// the set-out reports against as well. Each writes its result into the
// active set-out model and closes with 1 on F1.
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace WYM {

class ManualHeightEntryDlgC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr long DIALOG_ID = 26;

    ManualHeightEntryDlgC();
    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    // The height source changed.
    void OnSourceChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* GetSourceLine() const { return m_source; }
    GUI::ComboLineCtrlC* GetHeightLine() const { return m_height; }
    GUI::ComboLineCtrlC* GetDtmLine() const { return m_dtm; }

private:
    OBS::ObserverC m_sourceObserver;
    GUI::ComboLineCtrlC* m_source = nullptr;
    GUI::ComboLineCtrlC* m_height = nullptr;
    GUI::ComboLineCtrlC* m_dtm = nullptr;
};

class ManualHeightEntryControllerC : public GUI::ControllerC {
public:
    ManualHeightEntryControllerC();
    void OnF1Pressed() override;
};

class SecondDtmHeightDlgC : public GUI::StandardDialogC {
public:
    static constexpr long DIALOG_ID = 50;

    SecondDtmHeightDlgC();
    void OnInitDialog() override;
    void UpdateData() override;
    // Switches the second DTM off.
    void OnF2Pressed() override;

    GUI::ComboLineCtrlC* GetDtmLine() const { return m_dtm; }

private:
    GUI::ComboLineCtrlC* m_dtm = nullptr;
};

class SecondDtmHeightControllerC : public GUI::ControllerC {
public:
    SecondDtmHeightControllerC();
    void OnF1Pressed() override;
};

} // namespace WYM
