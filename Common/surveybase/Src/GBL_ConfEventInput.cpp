/*
 * Edits the settings of one or two event inputs, one tab page for each, and puts the ports on
 * which their events are notified into use. Pages copy their lines to and from the model's
 * records, while the controller keeps the device for each input's notification port. F4 on a page
 * reaches the controller, which opens the port chooser for the input shown and takes the choice
 * when it closes. F1 collects the pages, rejects two notifications on one port, activates the
 * ports and then saves. If activation or saving fails, the ports taken so far are put back and the
 * screen stays open.
 */
#include "GBL_ConfEventInput.h"

#include "GBL_Assert.h"
#include "GBL_ChooseNotificPort.h"
#include "GBL_Firmware.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"

#include <algorithm>
#include <string>

namespace GBL {

namespace {

constexpr unsigned short CONF_EVENT_INPUT_TOK_CAPTION = 7546;
constexpr unsigned short CONF_EVENT_INPUT_TOK_TITLE = 4746;
constexpr unsigned short TOK_PORT1 = 4745;
constexpr unsigned short TOK_PORT2 = 4744;
constexpr unsigned short CONF_EVENT_INPUT_TOK_HELP = 4705;
constexpr short CONF_EVENT_INPUT_COLON_POS = 108;
constexpr unsigned short CONF_EVENT_INPUT_TOK_SAVE = 6224;
constexpr unsigned short CONF_EVENT_INPUT_TOK_PORT_KEY = 5517;

constexpr unsigned short TOK_INFO_TO_LOG = 4743;
constexpr unsigned short CONF_EVENT_INPUT_TOK_POLARITY = 5659;
constexpr unsigned short TOK_BIAS_INTERN = 4742;
constexpr unsigned short TOK_INTERN_BIAS = 4741;
constexpr unsigned short TOK_EXTERN_BIAS = 4740;
constexpr unsigned short TOK_TIME_GUARD = 4739;
constexpr unsigned short TOK_NOTIFY_MSG = 5530;
constexpr unsigned short TOK_DESCRIPTION = 4738;

constexpr unsigned short V_INFOLOG_NONE = 4737;
constexpr unsigned short V_NEGATIVE_EDGE = 5657;
constexpr unsigned short V_POSITIVE_EDGE = 5658;
constexpr unsigned short V_USER_BIAS = 4732;
constexpr unsigned short V_FACTORY_BIAS = 4731;
constexpr unsigned short V_NONE = 6637;
constexpr unsigned short V_BINARY = 5525;
constexpr unsigned short V_ASCII = 5524;

// What is logged of an event, by the value stored: 0 nothing, 1 time,
// position, velocity and CQ ... 4 time alone.
constexpr unsigned short INFO_TO_LOG[] = {V_INFOLOG_NONE, 4736, 4735, 4734, 4733};
// The message kinds, by the value stored.
constexpr unsigned short MESSAGES[] = {V_NONE, V_BINARY, V_ASCII};

// In nanoseconds, just under half a second either way, which fits the record's 32-bit signed bias
// fields.
constexpr double BIAS_LIMIT = 499999999.0;
// In seconds; the record holds milliseconds, so the largest stored value is 3599000.
constexpr double TIME_GUARD_MAX = 3599.0;
constexpr double MS_PER_S = 1000.0;

// A line's items stand for their own tokens, so that the page reads and
// shows the lines by token.
GUI::ComboLineCtrlC* newTokenLine(long id, unsigned short label, std::initializer_list<unsigned short> tokens)
{
    // Starts without items because each one needs its token as its id: SelectChoice and
    // SelectedChoice then work with tokens, not positions.
    GUI::ComboLineCtrlC* line = ABL::NewChoiceLine(id, label, {});
    for (const unsigned short token : tokens) {
        (void)line->GetComboBoxCtrl()->AddItemTok(token, 0, token); // the tokens differ: never refused
    }
    return line;
}

GUI::ComboLineCtrlC* newNumberLine(long id, unsigned short label, double minimum, double maximum, const char16_t* unit)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Value, minimum, maximum, 0);
    line->GetValueInputCtrl()->SetUnitStr(StringC(unit));
    return line;
}

// The index of `token` in `tokens`, `fallback` when it is not there.
template <std::size_t N>
unsigned indexOf(const unsigned short (&tokens)[N], unsigned short token, unsigned fallback)
{
    // Turns a shown token back into the stored value, which is its position in the table: V_BINARY
    // in MESSAGES gives 1, V_ASCII gives 2. The tables' order is thus part of the stored format
    // and must not change.
    const auto* found = std::find(std::begin(tokens), std::end(tokens), token);
    return found != std::end(tokens) ? static_cast<unsigned>(found - std::begin(tokens)) : fallback;
}


// The interface id of an input's notification.
unsigned short InterfaceId(unsigned input)
{
    return input == 1 ? ConfEventInputControllerC::INTERFACE_ID_2 : ConfEventInputControllerC::INTERFACE_ID_1;
}

} // namespace

// ----- port page -----

ConfPortDlgC::ConfPortDlgC(uint16_t portIndex, ConfEventInputModelC* model, GUI::FunctionKeyEventI* keys)
    : m_usPortIndex(portIndex), m_keys(keys),
      m_pctrlInfoToLog(newTokenLine(LINE_INFO_TO_LOG, TOK_INFO_TO_LOG, {4737, 4736, 4735, 4734, 4733})),
      m_pctrlPolarity(newTokenLine(LINE_POLARITY, CONF_EVENT_INPUT_TOK_POLARITY, {V_NEGATIVE_EDGE, V_POSITIVE_EDGE})),
      m_pctrlBiasIntern(newTokenLine(LINE_BIAS_INTERN, TOK_BIAS_INTERN, {V_USER_BIAS, V_FACTORY_BIAS})),
      m_pctrlInternBias(newNumberLine(LINE_INTERN_BIAS, TOK_INTERN_BIAS, -BIAS_LIMIT, BIAS_LIMIT, u"ns")),
      m_pctrlExternBias(newNumberLine(LINE_EXTERN_BIAS, TOK_EXTERN_BIAS, -BIAS_LIMIT, BIAS_LIMIT, u"ns")),
      m_pctrlTimeGuard(newNumberLine(LINE_TIME_GUARD, TOK_TIME_GUARD, 0.0, TIME_GUARD_MAX, u"s")),
      m_pctrlNotifyMsg(newTokenLine(LINE_NOTIFY_MSG, TOK_NOTIFY_MSG, {V_NONE, V_BINARY, V_ASCII})),
      m_biasObserver(&ConfPortDlgC::OnBiasChanged, this), m_notifyObserver(&ConfPortDlgC::OnNotifyChanged, this)
{
    SetColonPosLong(CONF_EVENT_INPUT_COLON_POS);
    SetHelpTok(CONF_EVENT_INPUT_TOK_HELP);
    for (GUI::ComboLineCtrlC* line : {m_pctrlInfoToLog, m_pctrlPolarity, m_pctrlBiasIntern, m_pctrlInternBias,
                                      m_pctrlExternBias, m_pctrlTimeGuard, m_pctrlNotifyMsg}) {
        (void)AddCtrl(line); // a new line with an id of its own: never refused
    }
    for (unsigned i = 0; i < DESCRIPTION_LINES; ++i) {
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        line->SetId(LINE_DESCRIPTION_1 + static_cast<long>(i));
        // The label stands on the first line alone; the others continue the same text.
        if (i == 0) {
            line->SetTextTok(TOK_DESCRIPTION);
        }
        line->GetStringInputCtrl()->SetCharsCountMax(DESCRIPTION_CHARS);
        line->SetEmptyAllowed(true);
        (void)AddCtrl(line); // as above
        m_pctrlDescription[i] = line;
    }
    // Attached once the lines exist and before the model is shown, so the handlers may already run
    // while the page is being filled; they cope with a missing model.
    m_biasObserver.Attach(m_pctrlBiasIntern->GetSubject());
    m_notifyObserver.Attach(m_pctrlNotifyMsg->GetSubject());
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

ConfPortDlgC::~ConfPortDlgC()
{
    // Both observers let go in the destructor's body, before any member or base part of the page
    // is destroyed, so no event can reach a half-destroyed page.
    m_biasObserver.Detach();
    m_notifyObserver.Detach();
}

void ConfPortDlgC::RefreshControls()
{
    if (ConfEventInputModelC* model = Model()) {
        // Values outside the tables are shown as the entry for nothing: an event mode of 5 or more
        // selects V_INFOLOG_NONE, an unknown message kind V_NONE. Any polarity other than 0 counts
        // as the positive edge.
        const QCF::EventChannelCfgT& record = model->Record(m_usPortIndex);
        ABL::SelectChoice(m_pctrlInfoToLog, record.eventMode < std::size(INFO_TO_LOG) ? INFO_TO_LOG[record.eventMode]
                                                                                      : V_INFOLOG_NONE);
        ABL::SelectChoice(m_pctrlPolarity, record.polarity == 0 ? V_NEGATIVE_EDGE : V_POSITIVE_EDGE);
        ABL::SelectChoice(m_pctrlBiasIntern, record.factoryBias ? V_FACTORY_BIAS : V_USER_BIAS);
        ABL::ShowValue(m_pctrlInternBias, record.internalBias);
        ABL::ShowValue(m_pctrlExternBias, record.externalBias);
        // Milliseconds in the record, seconds on the line: 5000 is shown as 5.
        ABL::ShowValue(m_pctrlTimeGuard, record.timeGuard / MS_PER_S);
        // An empty list is read as kind 0, because front() must not be called on it.
        const unsigned kind = record.notifications.empty() ? 0 : record.notifications.front().getMode();
        ABL::SelectChoice(m_pctrlNotifyMsg, kind < std::size(MESSAGES) ? MESSAGES[kind] : V_NONE);
        // Line by line up to each line feed; a last piece without one is
        // not shown.
        const std::u16string text(record.description);
        // Start of the piece not yet shown. With "ab", feed, "cd", feed, the first line gets "ab"
        // and start becomes 3, the second gets "cd" and start becomes 6, and further lines stay
        // empty.
        std::size_t start = 0;
        for (unsigned i = 0; i < DESCRIPTION_LINES; ++i) {
            const std::size_t feed = text.find(u'\n', start);
            std::u16string piece;
            if (feed != std::u16string::npos) {
                piece = text.substr(start, feed - start);
                start = feed + 1;
            } else if (i == 0) {
                // A text without any line feed is shown whole on the first line.
                piece = text;
                start = text.size();
            } else {
                start = text.size();
            }
            m_pctrlDescription[i]->GetStringInputCtrl()->SetValueStr(StringC(piece));
        }
        // Comes after the message line is set, since the rule reads that line. False marks this as
        // showing a stored setting, so a port of 0 is not changed to 1. The rule still writes the
        // entry's active flag and mode to match the line.
        ApplyNotifyRule(false);
    }
    // Outside the model check because it depends on the lines alone.
    ApplyBiasRule();
    GUI::StandardDialogC::RefreshControls();
}

void ConfPortDlgC::UpdateData()
{
    ConfEventInputModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    QCF::EventChannelCfgT& record = model->Record(m_usPortIndex);
    record.eventMode = static_cast<uint8_t>(
        indexOf(INFO_TO_LOG, static_cast<unsigned short>(ABL::SelectedChoice(m_pctrlInfoToLog)), 0));
    record.polarity = ABL::SelectedChoice(m_pctrlPolarity) == V_NEGATIVE_EDGE ? 0 : 1;
    record.factoryBias = ABL::SelectedChoice(m_pctrlBiasIntern) != V_USER_BIAS;
    record.internalBias = static_cast<int32_t>(ABL::ValueOf(m_pctrlInternBias));
    record.externalBias = static_cast<int32_t>(ABL::ValueOf(m_pctrlExternBias));
    // The cast cuts off decimals, so adding 0.5 rounds to the nearest millisecond: 2 s becomes
    // 2000.5 and is stored as 2000.
    record.timeGuard = static_cast<uint32_t>(ABL::ValueOf(m_pctrlTimeGuard) * MS_PER_S + 0.5);
    // Changes the first notification alone, and adds none to an empty list.
    if (!record.notifications.empty()) {
        record.notifications.front().setMode(static_cast<unsigned char>(
            indexOf(MESSAGES, static_cast<unsigned short>(ABL::SelectedChoice(m_pctrlNotifyMsg)), 0)));
    }
    std::u16string text;
    for (const GUI::ComboLineCtrlC* line : m_pctrlDescription) {
        text += line->GetStringInputCtrl()->GetValueStr().Text();
        // Ends each line, even an empty one, with a feed. RefreshControls needs these to find the
        // pieces again and to keep blank lines in their place.
        text += u'\n';
    }
    // Leaves room for at least one terminating zero, which the fill below supplies; longer text is
    // cut. The fill also clears what remains of a longer former description.
    const std::size_t length = std::min<std::size_t>(text.size(), QCF::EventChannelCfgT::DESCRIPTION_SIZE - 1);
    std::fill(std::begin(record.description), std::end(record.description), u'\0');
    std::copy_n(text.begin(), length, record.description);
}

void ConfPortDlgC::OnF4Pressed()
{
    // The key is registered with the page as its handler, but opening the chooser is the
    // controller's work, so the press is passed on.
    if (m_keys != nullptr) {
        m_keys->OnF4Pressed();
    }
}

void ConfPortDlgC::OnBiasChanged(unsigned short, unsigned long)
{
    // Runs on any event of the line, which does no harm: the rule just derives the state again
    // from the current choice.
    ApplyBiasRule();
}

void ConfPortDlgC::OnNotifyChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ApplyNotifyRule(true);
    }
}

void ConfPortDlgC::ApplyBiasRule()
{
    // The internal bias can be typed in only while the user's bias is chosen; with the factory
    // bias the line keeps its value but is locked.
    ABL::SetLineEditable(m_pctrlInternBias, ABL::SelectedChoice(m_pctrlBiasIntern) == V_USER_BIAS);
}

void ConfPortDlgC::ApplyNotifyRule(bool chosenNow)
{
    ConfEventInputModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    QCF::NotifyConfigItemC& entry = model->FirstNotification(m_usPortIndex);
    const unsigned short message = static_cast<unsigned short>(ABL::SelectedChoice(m_pctrlNotifyMsg));
    const bool notifies = message == V_BINARY || message == V_ASCII;
    // Must be tested before setActive below, as it asks for the entry's former state. Going from
    // no message to binary with port 0 gives port 1; an entry already on port 2 keeps it.
    if (notifies && chosenNow && !entry.isActive() && entry.getPort() == 0) {
        entry.setPort(1); // a new notification starts on port 1
    }
    entry.setActive(notifies);
    entry.setMode(static_cast<unsigned char>(indexOf(MESSAGES, message, 0)));
    // F4 leads to the port chooser, so it is enabled only while there is a message to send.
    SetFunctionKey(GUI::FK_F4, FKDef(0, CONF_EVENT_INPUT_TOK_PORT_KEY, notifies ? FKDef::FLAG_ENABLED : 0, this));
    ActivateFunctionKeys();
}

// ----- tabbed dialog -----

ConfEventInputTabbedDlgC::ConfEventInputTabbedDlgC(GUI::FunctionKeyEventI* keys) : m_keys(keys)
{
    SetCaptionTok(CONF_EVENT_INPUT_TOK_CAPTION);
    SetTitleTok(CONF_EVENT_INPUT_TOK_TITLE);
}

void ConfEventInputTabbedDlgC::OnInitDialog()
{
    unsigned short sensorType = 0;
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    // One page is shown only if the sensor type could be read and is the one-input type. Without
    // hardware access, or when reading fails, both pages appear.
    m_bSinglePort = hardware != nullptr && hardware->getNvRamController()->getSensorType(&sensorType) == CPI::RC_OK &&
                    sensorType == SENSOR_TYPE_ONE_INPUT;
    // The pages receive the model here, so it must be set on the dialog before it is initialised.
    auto* model = dynamic_cast<ConfEventInputModelC*>(GetModel());
    (void)Expect(AddPage(new ConfPortDlgC(0, model, m_keys), TOK_PORT1), __FILE__, __LINE__,
                 "AddPage( poPortDlg1, TT_PORT1_TOK )");
    if (!m_bSinglePort) {
        (void)Expect(AddPage(new ConfPortDlgC(1, model, m_keys), TOK_PORT2), __FILE__, __LINE__,
                     "AddPage( poPortDlg2, TT_PORT2_TOK )");
    }
    // Called after the pages are added, so the base class starts with the full set of tabs.
    GUI::TabbedDialogC::OnInitDialog();
}

void ConfEventInputTabbedDlgC::UpdateData()
{
    // The base class goes first so that page contents are collected before the model is marked
    // modified.
    GUI::TabbedDialogC::UpdateData();
    auto* model = dynamic_cast<ConfEventInputModelC*>(GetModel());
    if (model == nullptr) {
        return;
    }
    // Records which input F4 and the chooser's answer refer to. If no port page is shown, the
    // former index stays.
    if (const ConfPortDlgC* page = ShownPortPage()) {
        model->SetActivePortIndex(page->GetPortIndex());
    }
    model->Modified(true);
}

// ----- controller -----

ConfEventInputControllerC::ConfEventInputControllerC()
{
    (void)SetModel(new ConfEventInputModelC); // a configuration model: never refused
}

void ConfEventInputControllerC::OnInitController()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF1, FKDef(0, CONF_EVENT_INPUT_TOK_SAVE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
    // The controller hands itself over as key handler, which is how F4 on a page gets to
    // OnF4Pressed here.
    auto* tabbed = new ConfEventInputTabbedDlgC(this);
    (void)tabbed->SetModel(GetModel()); // a dialog takes any model
    (void)Expect(AddDialog(DLG_TABBED, tabbed), __FILE__, __LINE__, "AddDialog( 0, poTabbedDlg )");
    (void)SetActiveDialog(DLG_TABBED, false); // added just above
    const ConfEventInputModelC* model = GetEventModel();
    // Starts with the devices on the stored ports, indexed by input, so that F1 can activate them
    // even if the chooser was never opened.
    m_devices[0] = DeviceOnPort(static_cast<short>(model->GetNotificationPort1()), model->GetConfigSetProxy());
    m_devices[1] = DeviceOnPort(static_cast<short>(model->GetNotificationPort2()), model->GetConfigSetProxy());
    ABL::ConfigControllerC::OnInitController();
}

void ConfEventInputControllerC::OnF4Pressed()
{
    ConfEventInputTabbedDlgC* tabbed = Tabbed();
    if (tabbed == nullptr) {
        return;
    }
    // Stores the page's edits and sets the active input, on which the port, interface id and
    // device below all depend.
    tabbed->UpdateData();
    const ConfEventInputModelC* model = GetEventModel();
    const uint16_t input = model->GetActivePortIndex();
    if (!OpenNotificPortChooser(*this, CTRL_CHOOSER, model->GetActiveNotificationPort(), InterfaceId(input),
                                m_devices[input])) {
        ShowNotStored(); // no port to tell the event on: the page stays
    }
}

void ConfEventInputControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != CTRL_CHOOSER) {
        return;
    }
    // Empty after a quit or for a port that can't be used; the port and device then stay as they
    // were.
    if (const std::optional<NotificPortChoiceT> choice = TakeNotificPortChoice(*this, id, code)) {
        ConfEventInputModelC* model = GetEventModel();
        model->SetActiveNotificationPort(choice->port);
        // Port and device are replaced together, for the input that F4 made active. The device is
        // kept here until ActivateNotificationPorts passes it on.
        m_devices[model->GetActivePortIndex()] = choice->device;
    }
}

bool ConfEventInputControllerC::ActivateNotificationPorts()
{
    ConfEventInputModelC* model = GetEventModel();
    // Drops controls left from an earlier attempt without putting their ports back, so that the
    // slots describe this attempt alone.
    for (std::optional<ABL::EditPortDeviceCtrlC>& taken : m_notifyPorts) {
        taken.reset();
    }
    for (unsigned input = 0; input < ConfEventInputModelC::INPUTS; ++input) {
        const QCF::NotifyConfigItemC& entry = model->FirstNotification(input);
        // An input without an active message takes no port: its slot stays empty and
        // PutBackNotificationPorts skips it.
        if (entry.isActive() && entry.getMode() != 0 &&
            !ActivateNotificPort(m_notifyPorts[input], model, InterfaceId(input), entry.getPort(), m_devices[input])) {
            PutBackNotificationPorts(); // the refused one is as it was; the ones before it go back too
            return false;
        }
    }
    return true;
}

void ConfEventInputControllerC::PutBackNotificationPorts()
{
    // Undone in reverse order, the last port taken first, so each step meets the state its
    // activation left behind.
    for (auto taken = m_notifyPorts.rbegin(); taken != m_notifyPorts.rend(); ++taken) {
        if (*taken) {
            (*taken)->PutBack();
            // Emptying the slot keeps a second call from putting the same port back again.
            taken->reset();
        }
    }
}

void ConfEventInputControllerC::ShowNotStored()
{
    if (ConfEventInputTabbedDlgC* tabbed = Tabbed()) {
        tabbed->ShowMsgTok(ABL::MSG_NOT_STORED);
    }
}

void ConfEventInputControllerC::OnF1Pressed()
{
    ConfEventInputTabbedDlgC* tabbed = Tabbed();
    if (tabbed == nullptr) {
        return;
    }
    // Brings the lines into the model first; the port comparison, the activation and the saving
    // all work from there.
    tabbed->UpdateData();
    ConfEventInputModelC* model = GetEventModel();
    const QCF::NotifyConfigItemC& first = model->FirstNotification(0);
    const QCF::NotifyConfigItemC& second = model->FirstNotification(1);
    // Tested before any port is touched, so there is nothing to undo on this return. Port 1 for
    // both inputs is refused only when both notifications are active and have a message kind; an
    // inactive one may share the number.
    if (first.isActive() && first.getMode() != 0 && second.isActive() && second.getMode() != 0 &&
        first.getPort() == second.getPort()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_SAME_PORT, 0)); // an information: one answer
        return;
    }
    // Comes before saving because activation works on the model's configuration set, which
    // SaveChanges then stores. On failure the ports are already put back, so only the message is
    // left to show.
    if (!ActivateNotificationPorts()) {
        ShowNotStored();
        return;
    }
    if (!SaveChanges(true)) {
        PutBackNotificationPorts(); // all or nothing: the ports and their old users as they were
        ShowNotStored();
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
