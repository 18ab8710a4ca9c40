/*
 * Carries one sensor's settings between its stored item, a model and the lines of a page.
 * LoadConfigData fills the model, RefreshControls shows it, UpdateData takes the lines back and
 * StoreConfigData writes the model into the set. A change of the on or message line reaches the
 * controller through the page's subject, and the controller updates the model before it decides on
 * F4. CONT takes the notification port, then the sensor's port, then saves, and puts back the
 * ports taken when a later step is refused.
 */
#include "GBL_ConfTiltMeteo.h"

#include "GBL_Assert.h"
#include "GBL_ChooseNotificPort.h"
#include "GBL_Firmware.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonPortCheck.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace GBL {

namespace {

constexpr unsigned short CONF_TILT_METEO_TOK_CAPTION = 7546;
constexpr unsigned short TOK_TILT_TITLE = 5441;
constexpr unsigned short TOK_TILT_HELP = 5635;
constexpr unsigned short TOK_METEO_TITLE = 5442;
constexpr unsigned short TOK_METEO_HELP = 5443;
constexpr unsigned short CONF_TILT_METEO_TOK_ON = 5637;
constexpr unsigned short CONF_TILT_METEO_TOK_RATE = 5638;
constexpr unsigned short TOK_FURTHER = 5636;
constexpr unsigned short CONF_TILT_METEO_TOK_NOTIFY = 5530;
constexpr unsigned short CONF_TILT_METEO_TOK_PORT_KEY = 5517;
constexpr long ID_YES = 1;
constexpr long ID_NO = 0;

constexpr ABL::ChoiceItemsT CONF_TILT_METEO_YES_NO = {{ABL::OnOffLineCtrlC::TOK_YES, ID_YES}, {ABL::OnOffLineCtrlC::TOK_NO, ID_NO}};
constexpr ABL::ChoiceItemsT CONF_TILT_METEO_NOTIFICATIONS = {{6637, ConfigTiltAndMeteoModelC::NOTIFY_NONE},
                                             {5525, ConfigTiltAndMeteoModelC::NOTIFY_BINARY}};

// The rates offered, by their ids; the tilt sensor is offered all, the
// meteo sensor those from FIRST_METEO_RATE on.
struct TiltMeteoRateT {
    // RefreshControls goes from ms to id and UpdateData from id back to ms, so both must be unique
    // in the table.
    long id;
    uint32_t ms;
    const char16_t* text;
};
constexpr TiltMeteoRateT CONF_TILT_METEO_RATES[] = {
    {1, 50, u"0.05s"},        {2, 100, u"0.1s"},        {3, 200, u"0.2s"},        {4, 500, u"0.5s"},
    {5, 1000, u"1.0s"},       {6, 2000, u"2.0s"},       {7, 3000, u"3.0s"},       {8, 4000, u"4.0s"},
    {9, 5000, u"5.0s"},       {10, 6000, u"6.0s"},      {11, 10000, u"10.0s"},    {12, 12000, u"12.0s"},
    {13, 15000, u"15.0s"},    {14, 20000, u"20.0s"},    {15, 30000, u"30.0s"},    {16, 60000, u"60.0s"},
    {17, 120000, u"120.0s"},  {18, 180000, u"180.0s"},  {19, 240000, u"240.0s"},  {20, 300000, u"300.0s"},
    {21, 360000, u"360.0s"},  {22, 600000, u"600.0s"},  {23, 720000, u"720.0s"},  {24, 900000, u"900.0s"},
    {25, 1200000, u"1200.0s"}, {26, 1800000, u"1800.0s"}, {27, 3600000, u"3600.0s"},
};
// Id 8 is 4000 ms, so the meteo sensor is offered the 20 rates from 4.0 s to 3600.0 s. The bound
// works only while the ids rise with the intervals.
constexpr long FIRST_METEO_RATE = 8;

// The sensor's item of a set, by variant.
template <class ItemT>
struct SensorItemT {
    // Fills the model from entry 0. The item is fetched before any field is assigned, so a failed
    // get leaves the model untouched.
    static bool Read(ConfigTiltAndMeteoModelC& model)
    {
        ItemT item;
        if (item.get(model.GetConfigSetProxy()) != CPI::RC_OK) {
            return false;
        }
        // A set with no entry is no failure: the model keeps the values it has, which for a new
        // model are off, 1000 ms and no notification port chosen.
        if (item.m_vecItems.empty()) {
            return true;
        }
        const QCF::MeteoTiltCfgItemC& entry = item.m_vecItems.front();
        model.m_bOn = entry.isActive();
        model.m_ulRate = entry.m_ulRate;
        model.m_bFurther = entry.m_bFlag;
        model.m_ucSecondByte = entry.getPortKind();
        model.m_ucPort = entry.getPort();
        // The port counts as chosen as soon as a notification entry exists, whatever its active
        // flag says.
        model.m_bNotifyPortChosen = !entry.m_vecNotifications.empty();
        if (model.m_bNotifyPortChosen) {
            const QCF::NotifyConfigItemC& notification = entry.m_vecNotifications.front();
            model.m_ucNotifyKind = notification.getMode();
            model.m_ucLoadedNotifyKind = notification.getMode();
            model.m_ucNotifySecondByte = notification.getPortKind();
            model.m_ucNotifyPort = notification.getPort();
        }
        return true;
    }
    // Reads the item again and changes only entry 0 and its first notification, so further entries
    // and the fields not set here go back as they were read.
    static bool Write(const ConfigTiltAndMeteoModelC& model)
    {
        const CCF::ConfigSetProxyPtrT proxy = model.GetConfigSetProxy();
        ItemT item;
        if (item.get(proxy) != CPI::RC_OK) {
            return false;
        }
        // front() on an empty vector is undefined, so a set without an entry first gets a default
        // one to write into.
        if (item.m_vecItems.empty()) {
            QCF::MeteoTiltCfgItemC entry;
            entry.setDefault();
            item.m_vecItems.push_back(entry);
        }
        QCF::MeteoTiltCfgItemC& entry = item.m_vecItems.front();
        entry.setActive(model.m_bOn);
        entry.m_ulRate = model.m_ulRate;
        entry.m_bFlag = model.m_bFurther;
        entry.setPortKind(model.m_ucSecondByte);
        entry.setPort(model.m_ucPort);
        if (entry.m_vecNotifications.empty()) {
            QCF::NotifyConfigItemC notification;
            notification.setDefault();
            entry.m_vecNotifications.push_back(notification);
        }
        QCF::NotifyConfigItemC& notification = entry.m_vecNotifications.front();
        // Active and mode are stored apart: with the sensor off and NOTIFY_BINARY picked, the
        // notification is inactive but keeps mode 1, so the next load shows the message choice
        // again.
        notification.setActive(model.Notifies());
        notification.setMode(model.m_ucNotifyKind);
        notification.setPortKind(model.m_ucNotifySecondByte);
        notification.setPort(model.m_ucNotifyPort);
        // The order matters: an item that fails the consistency check is not activated.
        return item.checkConsistency(proxy) == CPI::RC_OK && item.activate(proxy, true) == CPI::RC_OK;
    }
};

} // namespace

// ----- dialog -----

ConfigTiltAndMeteoDlgC::ConfigTiltAndMeteoDlgC(ConfigTiltAndMeteoModelC* model)
    : m_lineObserver(&ConfigTiltAndMeteoDlgC::OnComboBoxChanged, this)
{
    SetCaptionTok(CONF_TILT_METEO_TOK_CAPTION);
    (void)SetModel(model); // a page takes any model
}

// Detaching in the destructor body, before members and base classes are destroyed, keeps a late
// line event from calling into a page that is going away.
ConfigTiltAndMeteoDlgC::~ConfigTiltAndMeteoDlgC() { m_lineObserver.Detach(); }

void ConfigTiltAndMeteoDlgC::OnInitDialog()
{
    const ConfigTiltAndMeteoModelC* model = Model();
    // With no model the page is laid out for the tilt sensor, the one with the full list of rates.
    const bool tilt = model == nullptr || model->m_bTilt;
    m_on = ABL::NewChoiceLine(LINE_ON, CONF_TILT_METEO_TOK_ON, CONF_TILT_METEO_YES_NO);
    m_rate = ABL::NewChoiceLine(LINE_RATE, CONF_TILT_METEO_TOK_RATE, {});
    for (const TiltMeteoRateT& rate : CONF_TILT_METEO_RATES) {
        if (tilt || rate.id >= FIRST_METEO_RATE) {
            (void)m_rate->GetComboBoxCtrl()->AddItemStr(StringC(rate.text), rate.id); // ids differ
        }
    }
    m_further = ABL::NewChoiceLine(LINE_FURTHER, TOK_FURTHER, CONF_TILT_METEO_YES_NO);
    m_notify = ABL::NewChoiceLine(LINE_NOTIFY, CONF_TILT_METEO_TOK_NOTIFY, CONF_TILT_METEO_NOTIFICATIONS);
    m_ports.EnableF5OnParent(tilt ? ABL::DevicesModelC::DMC_TILT : ABL::DevicesModelC::DMC_METEO, true);
    m_ports.SetInterfaceId(tilt ? INTERFACE_TILT : INTERFACE_METEO);
    (void)m_ports.SetModel(GetModel()); // a configuration model: never refused
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_on);
    (void)InsertEmptyLine();
    (void)Expect(m_ports.AddToDialog(this), __FILE__, __LINE__, "m_oPortDeviceCtrl.AddToDialogFix( this )");
    (void)InsertEmptyLine();
    (void)AddCtrl(m_rate);
    (void)AddCtrl(m_further);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_notify);
    // Only these two lines are watched. The controller treats any other line id as an error, so
    // watching another line needs a case in its OnDlgComboBoxChanged too.
    m_lineObserver.AddSubject(m_on->GetSubject());
    m_lineObserver.AddSubject(m_notify->GetSubject());
    // Comes after all lines are made, because RefreshControls checks only m_on before it uses the
    // others.
    RefreshControls();
}

void ConfigTiltAndMeteoDlgC::RefreshControls()
{
    const ConfigTiltAndMeteoModelC* model = Model();
    if (model == nullptr || m_on == nullptr) {
        return;
    }
    ABL::SelectChoice(m_on, model->m_bOn ? ID_YES : ID_NO);
    (void)m_ports.SetPort(model->m_ucPort); // a port not offered shows none
    const auto* rate = std::find_if(std::begin(CONF_TILT_METEO_RATES), std::end(CONF_TILT_METEO_RATES),
                                    [&](const TiltMeteoRateT& r) { return r.ms == model->m_ulRate; });
    m_rate->GetComboBoxCtrl()->SetEmpty(); // kept as stored until the user picks one
    // A stored rate of 7000 ms matches no entry, so the line stays empty and UpdateData, which
    // skips an empty rate line, leaves m_ulRate at 7000.
    if (rate != std::end(CONF_TILT_METEO_RATES)) {
        ABL::SelectChoice(m_rate, rate->id);
    }
    ABL::SelectChoice(m_further, model->m_bFurther ? ID_YES : ID_NO);
    ABL::SelectChoice(m_notify, model->m_ucNotifyKind);
    // Called by hand to set which lines can be edited. It also notifies the controller, whose
    // handler reads the lines back into the model, so they must all show the model's values by
    // now; any earlier, old line contents would overwrite the model.
    OnComboBoxChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_ON);
    GUI::StandardDialogC::RefreshControls();
}

void ConfigTiltAndMeteoDlgC::OnComboBoxChanged(unsigned short event, unsigned long lineId)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // The on line governs the others but stays editable itself, or a sensor switched off could not
    // be switched on again.
    if (lineId == LINE_ON) {
        const bool on = ABL::SelectedChoice(m_on) == ID_YES;
        for (GUI::ComboLineCtrlC* line : {m_rate, m_further, m_notify}) {
            ABL::SetLineEditable(line, on);
        }
        m_ports.SetCtrlState(on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    }
    // The message line is passed on as well: it changes no editing state here, but the controller
    // decides on F4 by it.
    m_subject.NotifySync(EV_LINE_CHANGED, lineId);
}

void ConfigTiltAndMeteoDlgC::UpdateData()
{
    ConfigTiltAndMeteoModelC* model = Model();
    if (model == nullptr || m_on == nullptr) {
        return;
    }
    model->m_bOn = ABL::SelectedChoice(m_on) == ID_YES;
    if (!m_rate->GetComboBoxCtrl()->IsEmpty()) {
        const long id = ABL::SelectedChoice(m_rate);
        const auto* rate = std::find_if(std::begin(CONF_TILT_METEO_RATES), std::end(CONF_TILT_METEO_RATES), [&](const TiltMeteoRateT& r) { return r.id == id; });
        if (rate != std::end(CONF_TILT_METEO_RATES)) {
            model->m_ulRate = rate->ms;
        }
    }
    model->m_bFurther = ABL::SelectedChoice(m_further) == ID_YES;
    // Replaces the loaded kind on each update, even when no port number comes back below and
    // m_ucPort stays as it was.
    model->m_ucSecondByte = CCF::InterfConfigItemC::PORT_KIND_SERIAL;
    if (const std::optional<unsigned char> port = ABL::PortNumber(m_ports.GetPort())) {
        model->m_ucPort = *port;
    }
    // The ids offered are 0 and 1, so the narrowing loses nothing of a picked choice.
    model->m_ucNotifyKind = static_cast<uint8_t>(ABL::SelectedChoice(m_notify));
    model->Modified(true);
}

// Succeeds without touching the port when the sensor is off or the lines are not made yet. It asks
// the on line itself, not the model.
bool ConfigTiltAndMeteoDlgC::ActivatePort()
{
    return m_on == nullptr || ABL::SelectedChoice(m_on) != ID_YES || m_ports.Activate();
}

// ----- controller -----

ConfigTiltAndMeteoControllerC::ConfigTiltAndMeteoControllerC()
    : m_dialogObserver(&ConfigTiltAndMeteoControllerC::OnDlgComboBoxChanged, this)
{
    (void)SetModel(new ConfigTiltAndMeteoModelC); // a configuration model: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    // F4 starts without the enabled flag; UpdatePortKey enables it once there is a message to
    // send.
    SetFunctionKey(GUI::FK_F4, FKDef(0, CONF_TILT_METEO_TOK_PORT_KEY, 0, this));
}

ConfigTiltAndMeteoControllerC::~ConfigTiltAndMeteoControllerC() { m_dialogObserver.Detach(); }

bool ConfigTiltAndMeteoControllerC::LoadConfigData()
{
    // GetSensorModel casts without a check and the result is dereferenced at once, which relies on
    // the model set in the constructor.
    ConfigTiltAndMeteoModelC& model = *GetSensorModel();
    // Set before reading because it picks the item type to read; StoreConfigData later goes by the
    // same flag.
    model.m_bTilt = IsTilt();
    const bool read = model.m_bTilt ? SensorItemT<QCF::TiltConfigC>::Read(model)
                                    : SensorItemT<QCF::MeteoConfigC>::Read(model);
    return Expect(read, __FILE__, __LINE__, model.m_bTilt ? "0==oTiltConfig.get()" : "0==oMeteoConfig.get()");
}

bool ConfigTiltAndMeteoControllerC::StoreConfigData()
{
    const ConfigTiltAndMeteoModelC& model = *GetSensorModel();
    const bool stored = model.m_bTilt ? SensorItemT<QCF::TiltConfigC>::Write(model)
                                      : SensorItemT<QCF::MeteoConfigC>::Write(model);
    return Expect(stored, __FILE__, __LINE__,
                  model.m_bTilt ? "RC_OK == poTiltConfig->activate()" : "RC_OK == poMeteoConfig->activate()");
}

void ConfigTiltAndMeteoControllerC::OnInitController()
{
    ConfigTiltAndMeteoModelC* model = GetSensorModel();
    // Needed before the page exists: OnInitDialog takes the list of rates and the interface id
    // from this flag.
    model->m_bTilt = IsTilt();
    auto* page = new ConfigTiltAndMeteoDlgC(model);
    // A page that could not be added is still owned here, so it is deleted, and the rest of the
    // setup, which needs it, is skipped.
    if (!Expect(AddDialog(ID_ConfigTiltAndMeteoDlg, page), __FILE__, __LINE__,
                "AddDialog( ID_ConfigTiltAndMeteoDlg, poDlg )")) {
        delete page;
        return;
    }
    m_dialogObserver.AddSubject(page->GetSubject());
    if (GetType() == CONTROLLER_TILT) {
        page->SetTitleTok(TOK_TILT_TITLE);
        page->SetHelpTok(TOK_TILT_HELP);
    } else if (GetType() == CONTROLLER_METEO) {
        page->SetTitleTok(TOK_METEO_TITLE);
        page->SetHelpTok(TOK_METEO_HELP);
    }
    // The model holds just the port number, so the device on it is looked up here for the chooser
    // and for CONT.
    m_device = DeviceOnPort(model->m_ucNotifyPort, model->GetConfigSetProxy());
    (void)SetActiveDialog(ID_ConfigTiltAndMeteoDlg, false); // added just above
    ABL::ConfigControllerC::OnInitController();
}

void ConfigTiltAndMeteoControllerC::UpdatePortKey()
{
    // Reads the model, not the lines, so UpdateData must have run before. Sensor on with
    // NOTIFY_BINARY enables F4; the same message with the sensor off disables it.
    if (GetSensorModel()->Notifies()) {
        EnableFunctionKey(GUI::FK_F4);
    } else {
        DisableFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

void ConfigTiltAndMeteoControllerC::OnDlgComboBoxChanged(unsigned short event, unsigned long lineId)
{
    ConfigTiltAndMeteoDlgC* page = GetPage();
    if (event != ConfigTiltAndMeteoDlgC::EV_LINE_CHANGED || page == nullptr) {
        return;
    }
    // Must come before UpdatePortKey, which would otherwise judge by the choice made before this
    // one.
    page->UpdateData();
    if (lineId == ConfigTiltAndMeteoDlgC::LINE_ON || lineId == ConfigTiltAndMeteoDlgC::LINE_NOTIFY) {
        UpdatePortKey();
    } else {
        (void)Expect(false, __FILE__, __LINE__, "false");
    }
}

void ConfigTiltAndMeteoControllerC::OpenChooser()
{
    const ConfigTiltAndMeteoModelC* model = GetSensorModel();
    // The user's choice is not returned here; it arrives in OnActiveControllerClosed when the
    // chooser closes.
    if (!OpenNotificPortChooser(*this, CTRL_CHOOSER, model->m_ucNotifyPort,
                                model->m_bTilt ? ConfigTiltAndMeteoDlgC::INTERFACE_TILT
                                               : ConfigTiltAndMeteoDlgC::INTERFACE_METEO,
                                m_device)) {
        ShowNotStored(); // no port to tell the readings on: the page stays
    }
}

void ConfigTiltAndMeteoControllerC::OnF4Pressed()
{
    ConfigTiltAndMeteoDlgC* page = GetPage();
    if (page == nullptr) {
        return;
    }
    // Puts the entered values into the model first, so that a RefreshControls after the chooser
    // shows them again.
    page->UpdateData();
    OpenChooser();
}

void ConfigTiltAndMeteoControllerC::OnActiveControllerClosed(long controllerId, long reason)
{
    if (controllerId != CTRL_CHOOSER) {
        return;
    }
    // Without a choice the earlier port and device stay. A choice replaces both together, since
    // CONT activates the one with the other. It does not resume CONT: the user presses the key
    // again.
    if (const std::optional<NotificPortChoiceT> choice = TakeNotificPortChoice(*this, controllerId, reason)) {
        ConfigTiltAndMeteoModelC* model = GetSensorModel();
        model->m_ucNotifySecondByte = CCF::InterfConfigItemC::PORT_KIND_SERIAL;
        model->m_ucNotifyPort = choice->port;
        model->m_bNotifyPortChosen = true;
        m_device = choice->device;
    }
}

void ConfigTiltAndMeteoControllerC::OnSHF6Pressed() { (void)Close(GUI::EC_KEY_QUIT, false); } // once

void ConfigTiltAndMeteoControllerC::PutBackNotifyPort()
{
    // Nothing is held when no message is chosen. The reset makes a second call do nothing.
    if (m_notifyPort) {
        m_notifyPort->PutBack();
        m_notifyPort.reset();
    }
}

void ConfigTiltAndMeteoControllerC::ShowNotStored()
{
    if (ConfigTiltAndMeteoDlgC* page = GetPage()) {
        page->ShowMsgTok(ABL::MSG_NOT_STORED);
    }
}

void ConfigTiltAndMeteoControllerC::OnF1Pressed()
{
    ConfigTiltAndMeteoDlgC* page = GetPage();
    if (page == nullptr) {
        return;
    }
    page->UpdateData();
    const ConfigTiltAndMeteoModelC* model = GetSensorModel();
    // Starts with no notification port held, so that PutBackNotifyPort undoes only what this key
    // press takes.
    m_notifyPort.reset();
    if (model->Notifies()) {
        // Checked before any port is taken, so the return leaves nothing to undo. With both on
        // port 2, for example, the user gets the message and the page stays.
        if (model->m_ucNotifyPort == model->m_ucPort) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_SAME_PORT, 0)); // an information: one answer
            return;
        }
        if (!model->m_bNotifyPortChosen) {
            OpenChooser(); // the readings are told on no port the user has not chosen
            return;
        }
        const unsigned short id = model->m_bTilt ? INTERFACE_TILT_NOTIFY : INTERFACE_METEO_NOTIFY;
        if (!ActivateNotificPort(m_notifyPort, GetModel(), id, model->m_ucNotifyPort, m_device)) {
            ShowNotStored();
            return;
        }
    }
    // All or nothing: a refusal after the notification port was taken puts
    // the ports and their old users back, the last taken first.
    if (!page->ActivatePort()) {
        PutBackNotifyPort();
        ShowNotStored();
        return;
    }
    // Saved last: the ports can be put back after a refusal, but nothing here could undo a stored
    // set.
    if (!SaveChanges(false)) {
        page->GetPortDeviceCtrl()->PutBack();
        PutBackNotifyPort();
        ShowNotStored();
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
