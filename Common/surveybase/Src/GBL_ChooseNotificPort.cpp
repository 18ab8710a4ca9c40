/*
 * Lets the user pick the port a notification is told on, and gives calling pages the functions to
 * open the chooser, collect its result and put a port into use. OpenNotificPortChooser fills the
 * model before the caller takes the controller, the dialog shows that model, and F1 writes the
 * port back before closing. TakeNotificPortChoice must then run on the close, because it reads the
 * port from the model and the device from the dialog's control before destroying both.
 * ActivateNotificPort is a separate, later step that works without the dialog.
 */
#include "GBL_ChooseNotificPort.h"

#include "GBL_Assert.h"
#include "appframe/ABL_CommonPortCheck.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr unsigned short CHOOSE_NOTIFIC_PORT_TOK_CAPTION = 7546;
constexpr unsigned short CHOOSE_NOTIFIC_PORT_TOK_TITLE = 4671;
constexpr unsigned short CHOOSE_NOTIFIC_PORT_TOK_HELP = 4670;
constexpr unsigned short TOK_SAVE = 6224;

} // namespace

// ----- dialog -----

ChooseNotificPortDlgC::ChooseNotificPortDlgC()
{
    SetCaptionTok(CHOOSE_NOTIFIC_PORT_TOK_CAPTION);
    SetTitleTok(CHOOSE_NOTIFIC_PORT_TOK_TITLE);
    SetHelpTok(CHOOSE_NOTIFIC_PORT_TOK_HELP);
    (void)InsertEmptyLine(GUI::DialogC::GetDefaultCtrlHeight()); // a plain line: never refused
    m_port.EnableF5OnParent(ABL::DevicesModelC::DMC_GENERAL_2, true);
    (void)Expect(m_port.AddToDialog(this), __FILE__, __LINE__, "m_oPortDeviceCtrl.AddToDialog( this )");
}

void ChooseNotificPortDlgC::RefreshControls()
{
    if (const ChooseNotificPortModelC* model = Model()) {
        (void)Expect(m_port.SetPort(model->GetPort()), __FILE__, __LINE__, "m_oPortDeviceCtrl.SetPort( port )");
        // The device goes in after the port it belongs to; with none in the model, the control
        // keeps what SetPort gave it.
        if (const CCF::ITF::DeviceProxyPtrT device = model->GetDevice()) {
            m_port.SetDevice(device);
        }
        m_port.SetInterfaceId(static_cast<unsigned short>(model->GetInterfaceConfigID()));
    }
    GUI::StandardDialogC::RefreshControls();
}

void ChooseNotificPortDlgC::UpdateData()
{
    ChooseNotificPortModelC* model = Model();
    // A negative value means that the control has no port: the model then keeps its former one and
    // is not marked modified. The device is not copied here; TakeNotificPortChoice fetches it from
    // the control.
    const long port = m_port.GetPort();
    if (model == nullptr || port < 0) {
        return;
    }
    model->SetPort(static_cast<uint16_t>(port));
    model->Modified(true);
}

bool ChooseNotificPortDlgC::ActivatePort()
{
    return m_port.Activate();
}

// ----- controller -----

ChooseNotificPortControllerC::ChooseNotificPortControllerC()
{
    (void)SetModel(new ChooseNotificPortModelC); // a configuration model: never refused
}

ABL::EditPortDeviceCtrlC* ChooseNotificPortControllerC::GetPortDeviceCtrl() const
{
    // Looked up by id, not as the active dialog; the cast passes a missing dialog through as null.
    auto* chooser = dynamic_cast<ChooseNotificPortDlgC*>(GetDialog(DLG_CHOOSER));
    return chooser != nullptr ? chooser->GetPortDeviceCtrl() : nullptr;
}

void ChooseNotificPortControllerC::OnInitController()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF1, FKDef(0, TOK_SAVE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
    auto* chooser = new ChooseNotificPortDlgC;
    (void)chooser->SetModel(GetModel()); // a page takes any model
    // The model already holds the caller's port, interface id and device here, so the lines are
    // right when the dialog is added.
    chooser->RefreshControls();
    (void)Expect(AddDialog(DLG_CHOOSER, chooser), __FILE__, __LINE__, "AddDialog( 0, poDialog )");
    (void)SetActiveDialog(DLG_CHOOSER, false); // added just above
    ABL::ConfigControllerC::OnInitController();
}

void ChooseNotificPortControllerC::OnF1Pressed()
{
    auto* chooser = dynamic_cast<ChooseNotificPortDlgC*>(GetActiveDialog());
    if (chooser == nullptr) {
        return;
    }
    // Has to come before Close, since the caller reads the port from the model once the chooser
    // has closed.
    chooser->UpdateData();
    (void)SaveChanges(true); // the chooser's model stores nothing: always true
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// ----- the callers' side -----

bool OpenNotificPortChooser(GUI::ControllerC& caller, long id, uint16_t port, uint32_t interfaceId,
                            const CCF::ITF::DeviceProxyPtrT& device)
{
    (void)caller.DestroyController(id); // an earlier chooser, when there is one
    auto* chooser = new ChooseNotificPortControllerC;
    ChooseNotificPortModelC* model = chooser->GetChooserModel();
    model->SetPort(port);
    model->SetInterfaceConfigID(interfaceId);
    if (device) {
        model->SetDevice(device);
    }
    if (!Expect(caller.AddController(id, chooser), __FILE__, __LINE__, "AddController( 0, poChooser )")) {
        // A refused chooser still belongs to this function, so it is freed here, and its model
        // must not be touched afterwards.
        delete chooser;
        return false;
    }
    (void)caller.SetActiveController(id, true); // added just above
    return true;
}

std::optional<NotificPortChoiceT> TakeNotificPortChoice(GUI::ControllerC& caller, long id, long code)
{
    std::optional<NotificPortChoiceT> choice;
    if (code == GUI::EC_KEY_CONT) {
        auto* chooser = dynamic_cast<ChooseNotificPortControllerC*>(caller.GetController(id));
        const std::optional<unsigned char> port =
            chooser != nullptr ? ABL::PortNumber(chooser->GetChooserModel()->GetPort()) : std::nullopt;
        // Both a missing chooser and a port that PortNumber can't express end up here as no
        // choice, so the caller keeps its old port and device.
        if (port) {
            choice.emplace();
            choice->port = *port;
            if (ABL::EditPortDeviceCtrlC* ports = chooser->GetPortDeviceCtrl()) {
                choice->device = ports->GetDevice();
            }
        }
    } else if (code == GUI::EC_KEY_QUIT) {
        (void)caller.Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
    }
    (void)caller.DestroyController(id); // there: it just closed
    return choice;
}

bool ActivateNotificPort(std::optional<ABL::EditPortDeviceCtrlC>& ports, GUI::ModelC* model, uint16_t interfaceId,
                         uint16_t port, const CCF::ITF::DeviceProxyPtrT& device)
{
    // Replaces a control left in the slot by an earlier call. The new one stays there on failure
    // too, so a filled slot alone does not mean that the port is in use.
    ABL::EditPortDeviceCtrlC& control = ports.emplace();
    (void)control.SetModel(model); // a configuration model: never refused
    control.EnableF5OnParent(ABL::DevicesModelC::DMC_GENERAL_2, false);
    control.SetInterfaceId(interfaceId);
    if (!control.SetPort(port)) {
        return false;
    }
    // Follows SetPort, as in the dialog: a known device overrides the one that came with the port.
    if (device) {
        control.SetDevice(device);
    }
    return control.Activate();
}

} // namespace GBL

