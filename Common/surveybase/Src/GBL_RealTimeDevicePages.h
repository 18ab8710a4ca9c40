#pragma once
// The pages that open the settings of the device carrying the real-time
// corrections: the device active on the port of the rover input or of a
// reference output. The page knows no device kinds itself; the device on the
// port visits the page and so picks what opens, as dialog 0 or sub-page 0:
//
//   plain serial device            serial connection dialog
//   Satelline 3AS / PacCrest PDL   their radio dialogs
//   any other radio                radio channel dialog
//   internet gateway               its dialog, CONT allowed without an answer
//   GSM phone (proxy class 12)     GSM page
//   CDMA/TDMA phone                TDMA page
//
// Any other device (a terminal, a Bluetooth or plain connect device, a
// network port, the receiver's own sensors, a phone of another class) opens
// nothing; the page then offers CONT and QUIT only. QUIT closes the page
// over a dialog too.
//
// Four pages share the base: the menu commands for reference 1 (224),
// reference 2 (225) and the rover (226), which look at the current set and
// are refused (message 955) unless the set is in their mode, and the
// wizard's page 430, which looks at the set its model names and applies only
// when the set has real time and a device on its real-time port. Closing the
// dialog or sub-page closes the page with the same result.
#include "GBL_ConfigRealTimeModeModel.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_DefaultExecuteTester.h"

namespace GUI {
class BaseDialogC;
}

namespace GBL {

// The real-time slot a page looks at: the mode its set must be in and the
// reference number it reads the port with (the rover reads with the first).
struct RealTimeSlotT {
    ConfigRealTimeModeModelC::RealTimeModeT mode;
    ConfigRealTimeModeModelC::ReferenceNumberT reference;
};
constexpr RealTimeSlotT REFERENCE1_SLOT{ConfigRealTimeModeModelC::RTM_Reference, ConfigRealTimeModeModelC::RN_Reference1};
constexpr RealTimeSlotT REFERENCE2_SLOT{ConfigRealTimeModeModelC::RTM_Reference, ConfigRealTimeModeModelC::RN_Reference2};
constexpr RealTimeSlotT ROVER_SLOT{ConfigRealTimeModeModelC::RTM_Rover, ConfigRealTimeModeModelC::RN_Reference1};

// The real-time mode model of `set` (empty: the current one) for
// `reference`, loaded; a set that cannot be read leaves what the model
// holds (logged).
ConfigRealTimeModeModelC LoadRealTimeMode(const CCF::ConfigSetProxyPtrT& set,
                                          ConfigRealTimeModeModelC::ReferenceNumberT reference);

class ConfigBaseRTDeviceCtrlC : public ABL::ConfigControllerC, public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    // The slot of the dialog or of the sub-page the device opens.
    static constexpr long eConfigDlg = 0;
    static constexpr long eConfigCtrl = 0;
    static constexpr unsigned short GSM_PROXY_CLASS = 12;

    // A page that reads the real-time port with `reference`.
    explicit ConfigBaseRTDeviceCtrlC(ConfigRealTimeModeModelC::ReferenceNumberT reference);

    // Whether the page has something to show for its set.
    [[nodiscard]] virtual bool PageApplies() = 0;
    // Destroys dialog 0 when there is one.
    void DiscardDialog();

    // Opens the settings of the device on the page's real-time port, unless
    // it shows them already (the page shown again).
    void OnControllerActivated() override;
    // CONT of a page that opened nothing.
    void OnF1Pressed() override;
    // Sub-page 0 closed: it is destroyed and the page closes with its result.
    void OnActiveControllerClosed(long id, long code) override;

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy) override;
    void visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) override;
    // The kinds that would reach the serial dialog through the visitor's
    // more general visits open nothing here.
    void visitHazel(CCF::ITF::HazelProxyC* proxy) override;
    void visitCDDevice(CCF::ITF::CDDevProxyC* proxy) override;
    void visitHiddenPoint(QCF::ITF::HiddenPointProxyC* proxy) override;
    void visitMeteo(QCF::ITF::MeteoProxyC* proxy) override;
    void visitTilt(QCF::ITF::TiltProxyC* proxy) override;

protected:
    // The set the page looks at: the current one unless a model names another.
    virtual CCF::ConfigSetProxyPtrT PageSet() const { return {}; }
    // Whether the page opens the device of `model`'s real-time port.
    virtual bool OpensDeviceIn(const ConfigRealTimeModeModelC& model) const = 0;
    // The real-time mode model of the page's set for its reference, loaded.
    ConfigRealTimeModeModelC LoadPageMode() const { return LoadRealTimeMode(PageSet(), m_reference); }
    // The device active on the real-time port `model` names, in the page's
    // set; null when none is (or the set cannot be read).
    CCF::ITF::DeviceProxyPtrT DeviceOnRealTimePort(const ConfigRealTimeModeModelC& model) const;

private:
    void OpenDialog(GUI::BaseDialogC* dialog, const char* expression);
    void OpenController(GUI::ControllerC* controller, const char* expression);

    ConfigRealTimeModeModelC::ReferenceNumberT m_reference;
};

// A menu page: the device of one slot of the current set (commands 224,
// 225 and 226), whatever mode the set is in when the page opens.
template <RealTimeSlotT SLOT>
class ConfigSlotRTDeviceCtrlC : public ConfigBaseRTDeviceCtrlC {
public:
    ConfigSlotRTDeviceCtrlC() : ConfigBaseRTDeviceCtrlC(SLOT.reference) {}

    bool PageApplies() override { return LoadPageMode().GetRealTimeMode() == SLOT.mode; }

protected:
    bool OpensDeviceIn(const ConfigRealTimeModeModelC&) const override { return true; }
};

// The page of reference 1's device (command 224).
using ConfigRef1CtrlC = ConfigSlotRTDeviceCtrlC<REFERENCE1_SLOT>;
// The page of reference 2's device (command 225).
using ConfigRef2CtrlC = ConfigSlotRTDeviceCtrlC<REFERENCE2_SLOT>;
// The page of the rover's correction device (command 226).
using ConfigRoverCtrlC = ConfigSlotRTDeviceCtrlC<ROVER_SLOT>;

// The wizard's device page (controller 430), over the set its model names:
// the rover input's device or reference 1's.
class ConfigRTDeviceControllerC : public ConfigBaseRTDeviceCtrlC {
public:
    ConfigRTDeviceControllerC();

    bool PageApplies() override;

protected:
    CCF::ConfigSetProxyPtrT PageSet() const override;
    bool OpensDeviceIn(const ConfigRealTimeModeModelC& model) const override;
};

// Commands 224, 225 and 226 run only in the mode of their slot: the
// framework's check first; either refusal is said with message 955.
template <RealTimeSlotT SLOT>
class ConfigSlotExecuteTesterC : public ABL::DefaultExecuteTesterC {
public:
    bool CanExecute() override
    {
        return (DefaultExecuteTesterC::CanExecute() &&
                LoadRealTimeMode({}, SLOT.reference).GetRealTimeMode() == SLOT.mode) ||
               RefuseWithMessage();
    }
};

using ConfigRef1ExecuteTesterC = ConfigSlotExecuteTesterC<REFERENCE1_SLOT>;
using ConfigRef2ExecuteTesterC = ConfigSlotExecuteTesterC<REFERENCE2_SLOT>;
using ConfigRoverExecuteTesterC = ConfigSlotExecuteTesterC<ROVER_SLOT>;

} // namespace GBL
