#pragma once
// The framework's transfer screen: a line for the source device and one for
// the destination, over a transfer model. A screen for one object type
// derives from it and fills its object list (FillObjectList) whenever the
// source device is set: when the screen is first shown and each time the
// source line changes.
//
// Decisions of this stand-in:
// - The lines are "From device" and "To device", with ids the model's
//   first control id + 1 and + 2; each offers the model's devices by name.
// - UpdateData copies both lines into the model.
#include "appframe/ABL_UtiTransferModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class UtiTransferDialogC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    explicit UtiTransferDialogC(UtiTransferModelC* model);
    ~UtiTransferDialogC() override;

    void OnInitDialog() override;
    void UpdateData() override;

    UtiTransferModelC* GetTransferModel() const { return m_model; }
    GUI::ComboLineCtrlC* GetFromLine() const { return m_from; }
    GUI::ComboLineCtrlC* GetToLine() const { return m_to; }

protected:
    // The objects of `source` into the screen's object list.
    virtual void FillObjectList(CDT::DeviceType source) = 0;

private:
    void OnFromChanged(unsigned short event, unsigned long param);

    UtiTransferModelC* m_model;
    GUI::ComboLineCtrlC* m_from;
    GUI::ComboLineCtrlC* m_to;
    OBS::ObserverC m_fromObserver;
};

} // namespace ABL
