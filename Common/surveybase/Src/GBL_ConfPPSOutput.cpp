/*
 * Edits the receiver's pulse output and the port on which each pulse is reported. A new choice on
 * the on/off or message line reaches the page through its observer and goes on to the controller
 * through the page's subject; the controller copies the lines to the model and sets F4 from the
 * model. The chooser's port and device are only held until F1, which puts the port into use, then
 * saves, and takes the port back if the save fails. The message kind is held beside the item and
 * enters its first notification entry in StoreConfigData.
 */
#include "GBL_ConfPPSOutput.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ValueLine.h"

#include <algorithm>
#include <iterator>

namespace GBL {

namespace {

constexpr unsigned short CONF_PPS_OUTPUT_TOK_CAPTION = 7546;
constexpr unsigned short CONF_PPS_OUTPUT_TOK_TITLE = 5527;
constexpr unsigned short CONF_PPS_OUTPUT_TOK_HELP = 5526;
constexpr unsigned short TOK_ON = 5531;
constexpr unsigned short TOK_PERIOD = 5532;
constexpr unsigned short CONF_PPS_OUTPUT_TOK_POLARITY = 5659;
constexpr unsigned short TOK_OFFSET_ON = 5529;
constexpr unsigned short CONF_PPS_OUTPUT_TOK_OFFSET = 5528;
constexpr unsigned short TOK_OFFSET_UNIT = 5516;
constexpr unsigned short TOK_NOTIFY = 5530;
constexpr unsigned short CONF_PPS_OUTPUT_TOK_PORT_KEY = 5517;
// Upper end of the offset line, which starts at 0; the whole range fits the int32_t that
// UpdateData casts the value to.
constexpr double OFFSET_MAX = 10000.0;

constexpr ABL::ChoiceItemsT CONF_PPS_OUTPUT_YES_NO = {{6431, ConfigPPSOutputDlgC::ID_YES}, {6432, ConfigPPSOutputDlgC::ID_NO}};
// The ids are the stored polarity values themselves: OnDialogActivated and UpdateData pass
// m_ucPolarity through without a mapping, so changing an id changes what is stored.
constexpr ABL::ChoiceItemsT POLARITIES = {{5657, 0}, {5658, 1}};
// The ids are the notification kinds, which StoreConfigData writes as the entry's mode.
constexpr ABL::ChoiceItemsT NOTIFICATIONS = {{6637, ConfigPPSOutputModelC::NOTIFY_NONE},
                                             {5525, ConfigPPSOutputModelC::NOTIFY_BINARY},
                                             {5524, ConfigPPSOutputModelC::NOTIFY_ASCII}};

// The periods offered, by their place in the list.
struct PeriodT {
    uint32_t ms;
    const char16_t* text;
};
// The place in this table is the id of the list item, and only ms is stored. A stored 1000 is
// found at index 3 and shows "1.0s"; picking item 3 stores 1000 again. Number and text are written
// separately and have to be kept in step by hand.
constexpr PeriodT PERIODS[] = {{50, u"0.05s"},    {100, u"0.1s"},   {200, u"0.2s"},   {1000, u"1.0s"},
                               {2000, u"2.0s"},   {3000, u"3.0s"},  {5000, u"5.0s"},  {6000, u"6.0s"},
                               {10000, u"10.0s"}, {15000, u"15.0s"}, {20000, u"20.0s"}};

} // namespace

// ----- model -----

void ConfigPPSOutputModelC::Init()
{
    m_usNotifyKind = NOTIFY_BINARY;
    m_usLoadedNotifyKind = NOTIFY_BINARY;
}

uint16_t ConfigPPSOutputModelC::firstEntryKind() const
{
    return m_oConfig.m_vecNotifications.empty() ? NOTIFY_NONE : m_oConfig.m_vecNotifications.front().getMode();
}

bool ConfigPPSOutputModelC::LoadConfigData()
{
    QCF::PPSOutConfigC item;
    const bool read = item.get(GetConfigSetProxy()) == CPI::RC_OK;
    if (read) {
        m_oConfig = item;
    }
    // Taken before the default entry is added below, or that entry would pass for one with a port
    // the user chose.
    m_bPortChosen = !m_oConfig.m_vecNotifications.empty();
    if (m_bPortChosen) {
        m_usNotifyKind = firstEntryKind();
    } else {
        // The kind is left as the model held it, which is binary on a new model, so an item
        // without an entry comes up with binary and not with none.
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        m_oConfig.m_vecNotifications.push_back(entry);
    }
    // Kept apart from the current kind, so a later SetNotificationKind does not change what
    // GetLoadedNotificationKind reports.
    m_usLoadedNotifyKind = m_usNotifyKind;
    return read;
}

bool ConfigPPSOutputModelC::StoreConfigData()
{
    // GetPPSOutputConfig can leave the item without an entry, and front() on an empty vector is
    // undefined.
    if (m_oConfig.m_vecNotifications.empty()) {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        m_oConfig.m_vecNotifications.push_back(entry);
    }
    QCF::NotifyConfigItemC& entry = m_oConfig.m_vecNotifications.front();
    entry.setMode(static_cast<unsigned char>(m_usNotifyKind));
    // Switching the output off makes the entry inactive but keeps its mode: off with binary stores
    // mode 1, inactive, and the next load shows binary again.
    entry.setActive(m_oConfig.m_bPPSOn && m_usNotifyKind != NOTIFY_NONE);
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    if (m_oConfig.checkConsistency(proxy) != CPI::RC_OK) {
        return false;
    }
    return m_oConfig.activate(proxy, true) == CPI::RC_OK;
}

bool ConfigPPSOutputModelC::GetPPSOutputConfig()
{
    if (m_oConfig.get() != CPI::RC_OK) {
        Init();
        return false;
    }
    // Unlike LoadConfigData this adds no entry, so for an item without one the kind becomes
    // NOTIFY_NONE and GetNotificationPortNum gives NO_PORT.
    m_usNotifyKind = firstEntryKind();
    m_usLoadedNotifyKind = m_usNotifyKind;
    m_bPortChosen = !m_oConfig.m_vecNotifications.empty();
    return true;
}

bool ConfigPPSOutputModelC::SetPPSOutputConfig()
{
    // Writes the item as it stands. A kind set with SetNotificationKind is not carried into the
    // entry here, as it is in StoreConfigData.
    return m_oConfig.checkConsistency(GetConfigSetProxy()) == CPI::RC_OK && m_oConfig.activate(true) == CPI::RC_OK;
}

uint16_t ConfigPPSOutputModelC::GetNotificationPortNum() const
{
    return m_oConfig.m_vecNotifications.empty() ? NO_PORT : m_oConfig.m_vecNotifications.front().getPort();
}

void ConfigPPSOutputModelC::SetNotificationPortNum(unsigned char port)
{
    if (m_oConfig.m_vecNotifications.empty()) {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        m_oConfig.m_vecNotifications.push_back(entry);
    }
    m_oConfig.m_vecNotifications.front().setPort(port);
    // This flag is what lets F1 go on to store instead of opening the chooser.
    m_bPortChosen = true;
}

// ----- dialog -----

ConfigPPSOutputDlgC::ConfigPPSOutputDlgC(ConfigPPSOutputModelC* model)
    : m_on(ABL::NewChoiceLine(LINE_ON, TOK_ON, CONF_PPS_OUTPUT_YES_NO)),
      m_period(ABL::NewChoiceLine(LINE_PERIOD, TOK_PERIOD, {})),
      m_polarity(ABL::NewChoiceLine(LINE_POLARITY, CONF_PPS_OUTPUT_TOK_POLARITY, POLARITIES)),
      m_offsetOn(ABL::NewChoiceLine(LINE_OFFSET_ON, TOK_OFFSET_ON, CONF_PPS_OUTPUT_YES_NO)),
      m_offset(ABL::NewValueLine(LINE_OFFSET, CONF_PPS_OUTPUT_TOK_OFFSET, GUI::ComboLineCtrlC::IC_Value, 0.0, OFFSET_MAX, 0)),
      m_notify(ABL::NewChoiceLine(LINE_NOTIFY, TOK_NOTIFY, NOTIFICATIONS)),
      m_lineObserver(&ConfigPPSOutputDlgC::OnComboBoxChanged, this)
{
    SetCaptionTok(CONF_PPS_OUTPUT_TOK_CAPTION);
    SetTitleTok(CONF_PPS_OUTPUT_TOK_TITLE);
    SetHelpTok(CONF_PPS_OUTPUT_TOK_HELP);
    // The line was made with an empty list; each item gets its place in PERIODS as id, so the ids
    // run from 0 to 10 and UpdateData can use them as an index.
    for (std::size_t i = 0; i < std::size(PERIODS); ++i) {
        (void)m_period->GetComboBoxCtrl()->AddItemStr(StringC(PERIODS[i].text), static_cast<long>(i)); // ids differ
    }
    m_offset->GetValueInputCtrl()->SetUnitStr(StringC(0, TOK_OFFSET_UNIT));
    // Chosen before the observer is attached below, so these starting values are reported to no
    // one; OnDialogActivated replaces them with the model's.
    ABL::SelectChoice(m_on, ID_YES);
    ABL::SelectChoice(m_notify, ConfigPPSOutputModelC::NOTIFY_BINARY);
    // New lines with ids of their own: never refused.
    (void)AddCtrlFix(m_on);
    (void)InsertEmptyLineFix();
    (void)AddCtrlFix(m_period);
    (void)AddCtrlFix(m_polarity);
    (void)InsertEmptyLineFix();
    (void)AddCtrlFix(m_offsetOn);
    (void)AddCtrlFix(m_offset);
    (void)InsertEmptyLineFix();
    (void)AddCtrlFix(m_notify);
    // One observer serves four lines, told apart by the line id in the event. Period and offset
    // are not watched, as no other line depends on them and UpdateData reads them anyway.
    for (GUI::ComboLineCtrlC* line : {m_on, m_polarity, m_offsetOn, m_notify}) {
        m_lineObserver.AddSubject(line->GetSubject());
    }
    (void)SetModel(model); // a page takes any model
}

// Detached here so that no line can call OnComboBoxChanged on a page that is being destroyed.
ConfigPPSOutputDlgC::~ConfigPPSOutputDlgC() { m_lineObserver.Detach(); }

// Fills the lines from the model at each activation, so input that UpdateData has not copied to
// the model by then is replaced.
void ConfigPPSOutputDlgC::OnDialogActivated()
{
    if (const ConfigPPSOutputModelC* model = Model()) {
        const QCF::PPSOutConfigC& item = model->Config();
        ABL::SelectChoice(m_on, item.m_bPPSOn ? ID_YES : ID_NO);
        ABL::SelectChoice(m_offsetOn, item.m_bDelayOn ? ID_YES : ID_NO);
        ABL::ShowValue(m_offset, item.m_lDelay);
        ABL::SelectChoice(m_notify, model->GetNotificationKind());
        ABL::SelectChoice(m_polarity, item.m_ucPolarity);
        // Looks for an exact match in milliseconds. A stored 4000 matches none, the box is left
        // empty, and UpdateData then skips the period so that 4000 stays in the item.
        const auto* period = std::find_if(std::begin(PERIODS), std::end(PERIODS),
                                          [&](const PeriodT& p) { return p.ms == item.m_ulPeriod; });
        if (period != std::end(PERIODS)) {
            ABL::SelectChoice(m_period, period - std::begin(PERIODS));
        } else {
            m_period->GetComboBoxCtrl()->SetEmpty(); // kept as stored until the user picks one
        }
    }
    // Run by hand, and only after all lines are filled: the controller answers LINE_NOTIFY and
    // LINE_ON with UpdateData, which copies every line to the model, so lines still unfilled would
    // overwrite the stored settings.
    OnComboBoxChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_NOTIFY);
    OnComboBoxChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_OFFSET_ON);
    OnComboBoxChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_ON);
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigPPSOutputDlgC::UpdateData()
{
    ConfigPPSOutputModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    QCF::PPSOutConfigC& item = model->Config();
    item.m_bPPSOn = ABL::SelectedChoice(m_on) == ID_YES;
    if (!m_period->GetComboBoxCtrl()->IsEmpty()) {
        item.m_ulPeriod = PERIODS[ABL::SelectedChoice(m_period)].ms;
    }
    item.m_ucPolarity = static_cast<uint8_t>(ABL::SelectedChoice(m_polarity));
    item.m_bDelayOn = ABL::SelectedChoice(m_offsetOn) == ID_YES;
    // Taken over even while the offset is switched off, so the number is still there when it is
    // switched on again.
    item.m_lDelay = static_cast<int32_t>(ABL::ValueOf(m_offset));
    model->SetNotificationKind(static_cast<uint16_t>(ABL::SelectedChoice(m_notify)));
    model->Modified(true);
}

// Decides what can be edited and changes no values: with the output off the other lines are
// locked, yet UpdateData still reads them.
void ConfigPPSOutputDlgC::OnComboBoxChanged(unsigned short event, unsigned long lineId)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    switch (static_cast<long>(lineId)) {
    case LINE_ON: {
        const bool on = ABL::SelectedChoice(m_on) == ID_YES;
        for (GUI::ComboLineCtrlC* line : {m_period, m_polarity, m_offsetOn, m_notify}) {
            ABL::SetLineEditable(line, on);
        }
        // The offset needs two answers, output on and offset on. With the output on and the offset
        // off, the four lines above are open and this one stays locked.
        ABL::SetLineEditable(m_offset, on && ABL::SelectedChoice(m_offsetOn) == ID_YES);
        m_subject.NotifySync(EV_LINE_CHANGED, LINE_ON);
        break;
    }
    // Not passed on to the controller: F4 does not depend on the offset, and the controller
    // expects LINE_ON and LINE_NOTIFY only.
    case LINE_OFFSET_ON:
        ABL::SetLineEditable(m_offset, ABL::SelectedChoice(m_on) == ID_YES && ABL::SelectedChoice(m_offsetOn) == ID_YES);
        RefreshControls();
        break;
    case LINE_NOTIFY:
        m_subject.NotifySync(EV_LINE_CHANGED, LINE_NOTIFY);
        break;
    // Lines of this page with nothing to switch, listed so that the default case is reached only
    // by an unknown id.
    case LINE_PERIOD:
    case LINE_POLARITY:
    case LINE_OFFSET:
        break;
    default:
        (void)Expect(false, __FILE__, __LINE__, "false");
        break;
    }
}

// ----- controller -----

ConfigPPSOutputControllerC::ConfigPPSOutputControllerC()
    : m_dialogObserver(&ConfigPPSOutputControllerC::OnDlgComboBoxChanged, this)
{
    auto* model = new ConfigPPSOutputModelC;
    (void)SetModel(model); // a configuration model: never refused
    auto* page = new ConfigPPSOutputDlgC(model);
    (void)Expect(AddDialog(DLG_PPS, page), __FILE__, __LINE__, "AddDialog( 0, pConfigPPSOutputDlg )");
    (void)SetActiveDialog(DLG_PPS, false); // added just above
    // Page() asks for the active dialog, so this can hold only after SetActiveDialog. If it fails,
    // the constructor ends without an observer and without function keys.
    if (!Expect(Page() != nullptr, __FILE__, __LINE__, "NULL != pConfigPPSOutputDlg")) {
        return;
    }
    m_dialogObserver.AddSubject(page->GetSubject());
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
    // Defined without FLAG_ENABLED; UpdatePortKey enables the key once there is a message to
    // choose a port for.
    SetFunctionKey(GUI::FK_F4, FKDef(0, CONF_PPS_OUTPUT_TOK_PORT_KEY, 0, this));
}

// Detached here so that the page's subject cannot call a controller that is being destroyed.
ConfigPPSOutputControllerC::~ConfigPPSOutputControllerC() { m_dialogObserver.Detach(); }

void ConfigPPSOutputControllerC::OnInitController()
{
    ABL::ConfigControllerC::OnInitController();
    const ConfigPPSOutputModelC* model = GetPPSModel();
    // Looked up after the base class's part, from the port the model holds by then. The chooser
    // and F1 both need the device together with the port number.
    m_device = DeviceOnPort(static_cast<short>(model->GetNotificationPortNum()), model->GetConfigSetProxy());
}

void ConfigPPSOutputControllerC::UpdatePortKey()
{
    const ConfigPPSOutputModelC* model = GetPPSModel();
    // The same condition decides in OnF1Pressed whether a port is needed and in StoreConfigData
    // whether the entry is active, so the three have to change together. It reads the model and
    // not the lines, so UpdateData has to run first.
    if (model->Config().m_bPPSOn && model->GetNotificationKind() != ConfigPPSOutputModelC::NOTIFY_NONE) {
        EnableFunctionKey(GUI::FK_F4);
    } else {
        DisableFunctionKey(GUI::FK_F4);
    }
}

void ConfigPPSOutputControllerC::OnDlgComboBoxChanged(unsigned short event, unsigned long lineId)
{
    ConfigPPSOutputDlgC* page = Page();
    // The event is tested first, so other events return quietly without reaching Expect.
    if (event != ConfigPPSOutputDlgC::EV_LINE_CHANGED || !Expect(page != nullptr && GetModel() != nullptr, __FILE__, __LINE__,
                              "NULL != pConfigPPSOutputDlg && NULL != m_poModel")) {
        return;
    }
    page->UpdateData();
    if (lineId == ConfigPPSOutputDlgC::LINE_ON || lineId == ConfigPPSOutputDlgC::LINE_NOTIFY) {
        UpdatePortKey();
        ActivateFunctionKeys();
    } else {
        (void)Expect(false, __FILE__, __LINE__, "false");
    }
}

// Opens on the port and device held now, so a choice made earlier but not stored yet is the
// starting point.
void ConfigPPSOutputControllerC::OpenChooser()
{
    if (!OpenNotificPortChooser(*this, CTRL_CHOOSER, GetPPSModel()->GetNotificationPortNum(), INTERFACE_ID,
                                m_device)) {
        ShowNotStored(); // no port to tell the pulse on: the page stays
    }
}

void ConfigPPSOutputControllerC::OnF4Pressed()
{
    ConfigPPSOutputDlgC* page = Page();
    if (page == nullptr) {
        return;
    }
    // The lines go into the model before the chooser opens, because a page activated again is
    // filled from the model and would lose them.
    page->UpdateData();
    OpenChooser();
}

void ConfigPPSOutputControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != CTRL_CHOOSER) {
        return;
    }
    // An empty result leaves port and device as they were. A choice is only remembered here; the
    // port comes into use with F1, which has to be pressed again even when F1 was what opened the
    // chooser.
    if (const std::optional<NotificPortChoiceT> choice = TakeNotificPortChoice(*this, id, code)) {
        GetPPSModel()->SetNotificationPortNum(choice->port);
        m_device = choice->device;
    }
}

void ConfigPPSOutputControllerC::ShowNotStored()
{
    if (ConfigPPSOutputDlgC* page = Page()) {
        page->ShowMsgTok(ABL::MSG_NOT_STORED);
    }
}

void ConfigPPSOutputControllerC::OnF1Pressed()
{
    ConfigPPSOutputDlgC* page = Page();
    if (page == nullptr) {
        return;
    }
    // Everything below works from the model, so the lines have to be copied first.
    page->UpdateData();
    ConfigPPSOutputModelC* model = GetPPSModel();
    const bool notifies = model->Config().m_bPPSOn && model->GetNotificationKind() != ConfigPPSOutputModelC::NOTIFY_NONE;
    if (notifies && !model->IsNotificationPortChosen()) {
        OpenChooser(); // the pulse is told on no port the user has not chosen
        return;
    }
    // Drops what an earlier try left behind, so that PutBack below undoes this one only. When no
    // message is sent it stays empty and there is no port to put back.
    m_notifyPort.reset();
    // The port comes before the save, so a refused port ends here with nothing written to the set.
    if (notifies && !ActivateNotificPort(m_notifyPort, model, INTERFACE_ID, model->GetNotificationPortNum(), m_device)) {
        ShowNotStored();
        return;
    }
    if (!SaveChanges(false)) {
        if (m_notifyPort) {
            m_notifyPort->PutBack(); // all or nothing: the port and its old users as they were
        }
        ShowNotStored();
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
