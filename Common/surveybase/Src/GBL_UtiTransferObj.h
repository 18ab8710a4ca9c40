#pragma once
// The antenna transfer (application 920): one antenna of the antenna list of
// one memory device copied into that of another. The framework's transfer
// screen chooses the devices; this screen adds the antennas of the source
// device, and F1 copies the chosen one, asking before it replaces an
// antenna of that name at the destination.
#include "appframe/ABL_UtiTransferDialog.h"
#include "appframe/ABL_UtiTransferModel.h"
#include "uikit/GUI_AppBase.h"

namespace CDT {
class TransferAntennaElementC;
}

namespace GBL {

class UtiTransferDialogC : public ABL::UtiTransferDialogC {
public:
    static constexpr unsigned short TOK_ANTENNA = 6488;
    static constexpr unsigned short TOK_NO_ANTENNA = 5927;

    explicit UtiTransferDialogC(ABL::UtiTransferModelC* model);

    void UpdateData() override;
    // The antennas of the source device; null before the list was first filled.
    GUI::ComboLineCtrlC* GetObjectLine() const { return m_objects; }

protected:
    void FillObjectList(CDT::DeviceType source) override;

private:
    GUI::ComboLineCtrlC* m_objects = nullptr;
};

class UtiTransferAntennaAppC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_TYPE = 920;
    static constexpr long DIALOG_TRANSFER = 0;
    static constexpr unsigned short TOK_TRANSFER_KEY = 6225;
    static constexpr unsigned short TOK_TRANSFERRED = 5926;
    static constexpr unsigned long MSG_SAME_DEVICE = 1086;
    static constexpr unsigned long MSG_OVERWRITE = 1060;
    static constexpr unsigned long MSG_NO_SPACE = 1093;
    static constexpr unsigned long MSG_NOT_TRANSFERRED = 1094;
    static constexpr unsigned long MSG_NOTHING_ON_CARD = 1089;
    static constexpr unsigned long MSG_NOTHING_IN_SYSTEM = 1092;
    static constexpr long RESULT_TRANSFERRED = 1;

    UtiTransferAntennaAppC();

    void OnInitApplication() override;
    void OnF1Pressed() override;

    ABL::UtiTransferModelC* GetTransferModel() const { return static_cast<ABL::UtiTransferModelC*>(GetModel()); }
    UtiTransferDialogC* GetTransferDialog() const;

private:
    // Copies `antenna` to the model's destination and says how it went;
    // true when it was copied.
    bool transfer(const CDT::TransferAntennaElementC& antenna, bool overwrite);
};

} // namespace GBL
