/*
 * Runs the rover's page of additional real-time options and the search for a reference station to
 * receive from. The model keeps a copy of the real-time input item, the dialog's lines show and
 * edit that copy, and the controller sets the scan keys and hands the values to the real-time mode
 * page's model. F6 scans from the dialog itself, dialling a telephone first if need be, while F5
 * opens a separate scan screen that works on the same model. A scanned format goes into the model
 * before its station id is shown, because the format decides the id's range and whether the RTCM
 * v2 lines are present.
 */
#include "GBL_ConfigAddRoverOptions.h"

#include "GBL_Assert.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "GBL_ConfigStoredItem.h"
#include "GBL_ConfigText.h"
#include "GBL_Firmware.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

using Rtm = ConfigRealTimeModeModelC;
using In = QCF::RtmeInConfigItemC;
using DevicePtrT = CCF::PortDeviceConfigC::DeviceProxyPtrT;

constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_TOK_TITLE = 7564;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_TOK_HELP = 5781;
constexpr short CONFIG_ADD_ROVER_OPTIONS_COLON_POSITION = 171;
constexpr unsigned short P_ACCEPT_REF_TOK = 7565;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_P_REF_STN_ID_TOK = 7566;
constexpr unsigned short P_REF_NETWORK_TOK = 7567;
constexpr unsigned short P_SEND_USER_ID_TOK = 7568;
constexpr unsigned short P_USER_ID1_TOK = 5057;
constexpr unsigned short P_USER_ID2_TOK = 5056;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_P_USE_NTRIP_TOK = 8251;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_P_RTCM_VERSION_TOK = 7571;
constexpr unsigned short P_BITS_PER_BYTE_TOK = 7570;
constexpr unsigned short V_USER_DEFINED_TOK = 7574;
constexpr unsigned short V_FIRST_RECEIVED_TOK = 7573;
constexpr unsigned short V_ANY_RECEIVED_TOK = 7572;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_V_NONE1_TOK = 7556;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_V_YES_TOK = 6431;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_V_NO_TOK = 6432;
constexpr unsigned short TOK_FIRST_STATION_KEY = 7575;
constexpr unsigned short TOK_SCAN_KEY = 4574;
constexpr int CONFIG_ADD_ROVER_OPTIONS_LOG_PROGRESS = 4;

// Radios and telephones: the devices a station can be scanned behind.
constexpr unsigned short RADIO_FIRST = 1000;
// Device types 1007 to 1009 are treated as telephones, which must be connected before a scan.
// Types 1000 to 1006 also get the scan key but are scanned without dialling.
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_PHONE_FIRST = 1007;
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_PHONE_LAST = 1009;
// Compared with the phone's getState(): any other state makes F6 dial first, and makes the phone
// observer go on waiting.
constexpr unsigned short CONFIG_ADD_ROVER_OPTIONS_PHONE_CONNECTED = 9;

// The device the real-time mode model's set puts on its real-time port;
// null without one or when the port configuration cannot be read.
DevicePtrT DeviceOnRtmPort(const Rtm* rtm)
{
    CCF::PortDeviceConfigC ports;
    // The null test has to stay first, since the read already uses the model's configuration set.
    if (rtm == nullptr || !ReadStoredItem(ports, rtm->GetConfigSetProxy(), __FILE__, __LINE__,
                                          "RC_OK == oPortDevCfg.get(poRtmModel->GetConfigSetProxy())")) {
        return {};
    }
    // The caller gets a handle and must hold it for as long as it uses the device or a phone
    // pointer taken from it.
    return ports.getDeviceOnPort(static_cast<short>(rtm->GetPort()));
}

// Gives a plain pointer into the handle's object, or null. Type 1006 is rejected by the range
// test; type 1008 passes it, but still gives null if the object is not a phone proxy. The pointer
// must not outlive the handle passed in.
CCF::ITF::PhoneProxyC* PhoneOf(const DevicePtrT& device)
{
    if (!device || device->getDeviceType() < CONFIG_ADD_ROVER_OPTIONS_PHONE_FIRST || device->getDeviceType() > CONFIG_ADD_ROVER_OPTIONS_PHONE_LAST) {
        return nullptr;
    }
    return dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
}

// The new line belongs to the caller until a dialog takes it with AddCtrl.
GUI::ComboLineCtrlC* NewTextLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->SetTextTok(label);
    line->GetStringInputCtrl()->SetCharsCountMax(ConfigAddRoverOptionsDlgC::USER_ID_CHARACTERS);
    return line;
}

GUI::ComboLineCtrlC* NewListLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label);
    return line;
}

// The item ids are the stored service values themselves, so a stored value can be selected
// directly and a selected id written back without a translation table.
GUI::ComboLineCtrlC* NewNetworkLine()
{
    GUI::ComboLineCtrlC* line = NewListLine(ConfigAddRoverOptionsDlgC::VL_RefNetwork, P_REF_NETWORK_TOK);
    GUI::ComboBoxCtrlC* box = line->GetComboBoxCtrl();
    (void)box->AddItemTok(CONFIG_ADD_ROVER_OPTIONS_V_NONE1_TOK, 0, QCF::SERVICE_NONE); // the ids of the list differ
    (void)box->AddItemStr(StringC(u"VRS"), QCF::SERVICE_VRS);
    (void)box->AddItemStr(StringC(u"FKP"), QCF::SERVICE_FKP);
    return line;
}

// As in the network list, the ids are the stored version values, not positions in the list. Adding
// a version needs its own distinct value here.
GUI::ComboLineCtrlC* NewRtcmVersionLine()
{
    GUI::ComboLineCtrlC* line = NewListLine(ConfigAddRoverOptionsDlgC::VL_RtcmVersion, CONFIG_ADD_ROVER_OPTIONS_P_RTCM_VERSION_TOK);
    for (const auto& [text, version] : {std::pair{u"1.x", QCF::RTCM1_x}, std::pair{u"2.1", QCF::RTCM2_1},
                                        std::pair{u"2.2", QCF::RTCM2_2}, std::pair{u"2.3", QCF::RTCM2_3}}) {
        (void)line->GetComboBoxCtrl()->AddItemStr(StringC(text), version); // the versions differ
    }
    return line;
}

GUI::ComboLineCtrlC* NewBitsPerByteLine()
{
    // The ids are the eight-bit flag, not the bit counts: a stored true selects id 1 and shows
    // "8", a stored false selects id 0 and shows "6".
    GUI::ComboLineCtrlC* line = NewListLine(ConfigAddRoverOptionsDlgC::VL_BitsPerByte, P_BITS_PER_BYTE_TOK);
    (void)line->GetComboBoxCtrl()->AddItemStr(StringC(u"6"), 0); // two ids
    (void)line->GetComboBoxCtrl()->AddItemStr(StringC(u"8"), 1);
    return line;
}

void SelectRoverOption(GUI::ComboLineCtrlC* line, long value, const char* expression)
{
    // A value the line does not offer is refused: the line keeps its choice.
    (void)Expect(line->GetComboBoxCtrl()->SetSelectedId(value), __FILE__, __LINE__, expression);
}

long SelectedRoverOption(const GUI::ComboLineCtrlC* line)
{
    return line->GetComboBoxCtrl()->GetSelectedId();
}

// Writes a choice line's value, when it shows one: a stored value the line
// does not offer stays as stored.
template <class WriteT>
void TakeChoice(const GUI::ComboLineCtrlC* line, WriteT write)
{
    if (!line->GetComboBoxCtrl()->IsEmpty()) {
        write(SelectedRoverOption(line));
    }
}

void Log(int line, const char* text)
{
    UTL::LogManagementC::Log(__FILE__, line, CONFIG_ADD_ROVER_OPTIONS_LOG_PROGRESS, "%s", text);
}

} // namespace

// ----- model -----

ConfigAddRoverOptionsModelC::ConfigAddRoverOptionsModelC()
{
    // Goes through SetConfig rather than assigning the member, so that the input list holds an
    // entry even before a configuration has been read.
    SetConfig(QCF::RtmeInConfigC());
}

void ConfigAddRoverOptionsModelC::SetRtmModel(Rtm* model)
{
    (void)Expect(m_rtmModel.SetModel(model), __FILE__, __LINE__, "m_oRtmModelHandler.SetModel( poRtmModel )");
    // With a new real-time mode model the format comes from that model again, until another scan
    // sets one here.
    m_scannedFormat = false;
}

void ConfigAddRoverOptionsModelC::SetConfig(const QCF::RtmeInConfigC& input)
{
    m_input = input;
    // Pads an empty list with one default entry; a list that already has entries is kept as it is.
    if (m_input.m_vecItems.empty()) {
        m_input.m_vecItems.emplace_back();
    }
}

// The format has two sources. After a scan it is read from this page's own input entry; before
// that it is the real-time mode page's format, or RTD_None without such a model. The station id,
// the bits per byte and the dialog's layout all depend on this answer, so they switch together
// when a scan finds a format.
Rtm::RealTimeDataT ConfigAddRoverOptionsModelC::GetRealTimeData() const
{
    if (m_scannedFormat) {
        return Rtm::InputDataOf(Entry());
    }
    const Rtm* rtm = GetRtmModel();
    return rtm != nullptr ? rtm->GetRealTimeData() : Rtm::RTD_None;
}

// Turns a scanned format into the one an input entry stores, where several variants share a value:
// RTD_Cmr and RTD_CmrPlus both become RTD_CmrCmrPlus, and RTD_Rtcm1_2_18_19 becomes RTD_Rtcm18_19.
// The notification carries the format as it was passed in, not the stored one, so observers that
// need the stored one must ask GetRealTimeData.
void ConfigAddRoverOptionsModelC::SetRealTimeData(Rtm::RealTimeDataT data)
{
    switch (data) {
    case Rtm::RTD_Cmr:
    case Rtm::RTD_CmrPlus: Rtm::SetInputData(Entry(), Rtm::RTD_CmrCmrPlus); break;
    case Rtm::RTD_Rtcm1_2_18_19: Rtm::SetInputData(Entry(), Rtm::RTD_Rtcm18_19); break;
    case Rtm::RTD_Rtcm1_2_20_21: Rtm::SetInputData(Entry(), Rtm::RTD_Rtcm20_21); break;
    default: Rtm::SetInputData(Entry(), data); break; // other values change nothing
    }
    // Has to be set before the notification: the dialog answers it with ApplyLayout, which calls
    // GetRealTimeData and would otherwise still get the real-time mode page's format.
    m_scannedFormat = true;
    m_subject.Notify(NE_DataFormatChanged, static_cast<unsigned long>(data));
}

unsigned short ConfigAddRoverOptionsModelC::GetRefStnId() const
{
    // Reads the id for the format in force, so the same entry can give another id once a scan has
    // changed the format.
    return Rtm::StationIdOf(Entry(), GetRealTimeData());
}

void ConfigAddRoverOptionsModelC::SetRefStnId(unsigned short id)
{
    // Observers are told only when PutStationId reports success; otherwise the station-id line is
    // not refreshed from here.
    if (Rtm::PutStationId(Entry(), GetRealTimeData(), id)) {
        m_subject.Notify(NE_RefStnIdChanged, id);
    }
}

StringC ConfigAddRoverOptionsModelC::GetUserId(bool first) const
{
    StringC id = TextOf(first ? Entry().m_szUserId1 : Entry().m_szUserId2);
    // An empty stored id is replaced by the serial number, padded with zeros to at least six
    // digits: 1234 gives "001234", and a longer number is not cut. Reading does not change the
    // entry, but the dialog shows this text and UpdateData writes it back, so the replacement
    // becomes the stored id once the page's data is taken.
    if (id.IsEmpty()) {
        (void)id.Format(u"%06lu", SerialNumber()); // a fixed format: always formats
    }
    return id;
}

void ConfigAddRoverOptionsModelC::SetUserId(const StringC& id, bool first)
{
    PutText(first ? Entry().m_szUserId1 : Entry().m_szUserId2, id);
}

void ConfigAddRoverOptionsModelC::SetEightBitsPerByte(bool eightBits)
{
    // For a format other than RTCM v2 the call changes nothing, so the stored flag survives a
    // visit to the page with another format.
    if (Rtm::IsRtcm2(GetRealTimeData(), Rtm::RTM_Rover)) {
        Entry().m_bEightBitsPerByte = eightBits;
    }
}

void ConfigAddRoverOptionsModelC::SetCasterType(int type)
{
    Entry().m_ucCasterType = static_cast<uint8_t>(type);
}

StringC ConfigAddRoverOptionsModelC::GetNtripUserId() const
{
    return TextOf(Entry().m_szNtripUser);
}

void ConfigAddRoverOptionsModelC::SetNtripUserId(const StringC& user)
{
    PutText(Entry().m_szNtripUser, user);
}

StringC ConfigAddRoverOptionsModelC::GetNtripPassword() const
{
    return TextOf(Entry().m_szNtripPassword);
}

void ConfigAddRoverOptionsModelC::SetNtripPassword(const StringC& password)
{
    PutText(Entry().m_szNtripPassword, password);
}

StringC ConfigAddRoverOptionsModelC::GetNtripMountPnt() const
{
    return TextOf(Entry().m_szNtripMountPoint);
}

void ConfigAddRoverOptionsModelC::SetNtripMountPnt(const StringC& mountPoint)
{
    PutText(Entry().m_szNtripMountPoint, mountPoint);
}

// ----- dialog -----

ConfigAddRoverOptionsDlgC::ConfigAddRoverOptionsDlgC(ConfigAddRoverOptionsModelC* model)
    : m_acceptance(ABL::NewChoiceLine(VL_Acceptance, P_ACCEPT_REF_TOK,
                                      {{V_USER_DEFINED_TOK, In::ACCEPT_USERDEF},
                                       {V_FIRST_RECEIVED_TOK, In::ACCEPT_1ST},
                                       {V_ANY_RECEIVED_TOK, In::ACCEPT_ANY}})),
      m_refStnId(ABL::NewValueLine(VL_RefStnId, CONFIG_ADD_ROVER_OPTIONS_P_REF_STN_ID_TOK, GUI::ComboLineCtrlC::IC_Integer, 0, 4095, 0)),
      m_refNetwork(NewNetworkLine()),
      m_sendUserId(ABL::NewChoiceLine(VL_SendUserId, P_SEND_USER_ID_TOK, {{CONFIG_ADD_ROVER_OPTIONS_V_YES_TOK, 1}, {CONFIG_ADD_ROVER_OPTIONS_V_NO_TOK, 0}})),
      m_userId1(NewTextLine(VL_UserId1, P_USER_ID1_TOK)), m_userId2(NewTextLine(VL_UserId2, P_USER_ID2_TOK)),
      m_useNtrip(ABL::NewChoiceLine(VL_UseNtrip, CONFIG_ADD_ROVER_OPTIONS_P_USE_NTRIP_TOK, {{CONFIG_ADD_ROVER_OPTIONS_V_NO_TOK, 0}, {CONFIG_ADD_ROVER_OPTIONS_V_YES_TOK, 1}})),
      m_rtcmVersion(NewRtcmVersionLine()), m_bitsPerByte(NewBitsPerByteLine()),
      m_acceptanceObserver(&ConfigAddRoverOptionsDlgC::OnAcceptanceChanged, this),
      m_sendUserIdObserver(&ConfigAddRoverOptionsDlgC::OnSendUserIdChanged, this),
      m_useNtripObserver(&ConfigAddRoverOptionsDlgC::OnUseNtripChanged, this),
      m_modelObserver(&ConfigAddRoverOptionsDlgC::OnModelChanged, this),
      m_phoneObserver(&ConfigAddRoverOptionsDlgC::OnPhoneStateChanged, this),
      m_scanObserver(&ConfigAddRoverOptionsDlgC::OnRefStationScanned, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    SetCaptionTok(CONFIG_ADD_ROVER_OPTIONS_TOK_CAPTION); // the screen's, as its reference variant's page
    SetTitleTok(CONFIG_ADD_ROVER_OPTIONS_TOK_TITLE);
    SetHelpTok(CONFIG_ADD_ROVER_OPTIONS_TOK_HELP);
    SetColonPosLong(CONFIG_ADD_ROVER_OPTIONS_COLON_POSITION);
    (void)Expect(AddCtrl(m_acceptance), __FILE__, __LINE__, "AddCtrl( m_poAcceptRef )");
    (void)Expect(AddCtrl(m_refStnId), __FILE__, __LINE__, "AddCtrl( m_poRefStnId )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_refNetwork), __FILE__, __LINE__, "AddCtrl( m_poRefNetwork )");
    (void)Expect(AddCtrl(m_sendUserId), __FILE__, __LINE__, "AddCtrl( m_poSendUserId )");
    (void)Expect(AddCtrl(m_userId1), __FILE__, __LINE__, "AddCtrl( m_poUserId1 )");
    (void)Expect(AddCtrl(m_userId2), __FILE__, __LINE__, "AddCtrl( m_poUserId2 )");
    (void)Expect(AddCtrl(m_useNtrip), __FILE__, __LINE__, "AddCtrl( m_poUseNtrip )");
    // The pointer is kept because ApplyLayout has to take this empty line out together with the
    // RTCM lines.
    m_rtcmSpacer = InsertEmptyLine();
    (void)Expect(AddCtrl(m_rtcmVersion), __FILE__, __LINE__, "AddCtrl( m_poRtcmVersion )");
    (void)Expect(AddCtrl(m_bitsPerByte), __FILE__, __LINE__, "AddCtrl( m_poBitsPerByte )");
    // The observers are attached after the lines have been added, so nothing that happens while
    // the dialog is being built reaches the handlers.
    m_acceptanceObserver.Attach(m_acceptance->GetSubject());
    m_sendUserIdObserver.Attach(m_sendUserId->GetSubject());
    m_useNtripObserver.Attach(m_useNtrip->GetSubject());
    // A page may be built without a model; the handlers then find a null model and leave the data
    // alone.
    if (model != nullptr) {
        m_modelObserver.Attach(model->GetSubject());
    }
}

ConfigAddRoverOptionsDlgC::~ConfigAddRoverOptionsDlgC()
{
    // Stops a running scan while the dialog is still whole. This also detaches the scan and phone
    // observers, which is why the list below names just the other four.
    StopScanningForRefStn();
    m_acceptanceObserver.Detach();
    m_sendUserIdObserver.Detach();
    m_useNtripObserver.Detach();
    m_modelObserver.Detach();
    // Lines still in the dialog are the dialog's to delete, so deleting them here as well would
    // free them twice. The empty line needs no delete, because ApplyLayout already frees it when
    // it takes the lines out.
    if (!m_rtcmShown) {
        delete m_rtcmVersion; // out of the dialog: this page's
        delete m_bitsPerByte;
    }
}

// A null model is accepted, a model of another class is refused and the current one kept. The
// handler therefore holds a rover options model or none.
bool ConfigAddRoverOptionsDlgC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<ConfigAddRoverOptionsModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

// The two RTCM lines are given as null while they are out of the dialog, although the objects
// still exist. Callers have to test the result.
GUI::ComboLineCtrlC* ConfigAddRoverOptionsDlgC::GetLine(LineT line) const
{
    switch (line) {
    case VL_Acceptance: return m_acceptance;
    case VL_RefStnId: return m_refStnId;
    case VL_RefNetwork: return m_refNetwork;
    case VL_SendUserId: return m_sendUserId;
    case VL_UserId1: return m_userId1;
    case VL_UserId2: return m_userId2;
    case VL_UseNtrip: return m_useNtrip;
    case VL_RtcmVersion: return m_rtcmShown ? m_rtcmVersion : nullptr;
    case VL_BitsPerByte: return m_rtcmShown ? m_bitsPerByte : nullptr;
    }
    return nullptr;
}

int ConfigAddRoverOptionsDlgC::GetUseNtrip() const
{
    return static_cast<int>(SelectedRoverOption(m_useNtrip));
}

void ConfigAddRoverOptionsDlgC::OnDialogActivated()
{
    // The layout comes before the values: it sets the station-id range for the current format, and
    // the id shown next has to fall within that range.
    ApplyLayout();
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigAddRoverOptionsDlgC::OnDialogClosed(long code)
{
    // A call dialled for the scan stays up: it is the link the rover has just set up.
    StopScanningForRefStn();
    GUI::StandardDialogC::OnDialogClosed(code);
}

// Fits the page to the format: the highest station id is 31 for CMR and Arvena, 1023 for RTCM v2
// and 4095 for RTCM v3, and the RTCM version and bits lines are present for RTCM v2 alone. Calling
// it again with the same format just sets the same range, since m_rtcmShown keeps the lines from
// being added or removed twice.
void ConfigAddRoverOptionsDlgC::ApplyLayout()
{
    const ConfigAddRoverOptionsModelC* model = GetRoverModel();
    const Rtm::RealTimeDataT data = model != nullptr ? model->GetRealTimeData() : Rtm::RTD_None;
    double highest = 0;
    bool rtcm2 = false;
    if (data == Rtm::RTD_Arvena || data == Rtm::RTD_CmrCmrPlus) {
        highest = 31;
    } else if (data == Rtm::RTD_Rtcm3) {
        highest = 4095;
    } else if (Rtm::IsRtcm2(data, Rtm::RTM_Rover)) {
        highest = 1023;
        rtcm2 = true;
    } else {
        // Returns before BeginDraw, so each BeginDraw below is matched by its EndDraw.
        return; // another format keeps the lines as they are
    }
    m_refStnId->GetValueInputCtrl()->SetRangeStd(0, highest);
    BeginDraw();
    if (rtcm2 && !m_rtcmShown) {
        m_rtcmSpacer = InsertEmptyLine();
        const bool version = Expect(AddCtrl(m_rtcmVersion), __FILE__, __LINE__, "AddCtrl( m_poRtcmVersion )");
        const bool bits = Expect(AddCtrl(m_bitsPerByte), __FILE__, __LINE__, "AddCtrl( m_poBitsPerByte )");
        m_rtcmShown = version && bits;
    } else if (!rtcm2 && m_rtcmShown && Expect(RemoveCtrl(m_bitsPerByte), __FILE__, __LINE__,
                                               "RemoveCtrl( m_poBitsPerByte )")) {
        (void)Expect(RemoveCtrl(m_rtcmVersion), __FILE__, __LINE__, "RemoveCtrl( m_poRtcmVersion )");
        // Unlike the two RTCM lines, which are kept for reuse, the empty line is made anew by
        // InsertEmptyLine whenever the lines come back, so the old one is deleted here.
        if (m_rtcmSpacer != nullptr && RemoveCtrl(m_rtcmSpacer)) {
            delete m_rtcmSpacer; // handed back by the dialog
        }
        m_rtcmSpacer = nullptr;
        // From here on the two lines belong to this page: the destructor deletes them unless a
        // later RTCM v2 layout puts them back into the dialog.
        m_rtcmShown = false;
    }
    EndDraw();
}

void ConfigAddRoverOptionsDlgC::RefreshControls()
{
    const ConfigAddRoverOptionsModelC* model = GetRoverModel();
    if (model != nullptr) {
        SelectRoverOption(m_acceptance, model->GetRefAcceptance(), "SetSelectedId( GetRefAcceptance() )");
        // The rule is applied from the stored value, not from the line's choice. It does more than
        // set the station-id line's state: any acceptance other than ACCEPT_1ST also stops a
        // running scan.
        ApplyAcceptanceRule(model->GetRefAcceptance());
        ABL::ShowValue(m_refStnId, model->GetRefStnId());
        SelectRoverOption(m_refNetwork, model->GetRefNetwork(), "SetSelectedId( GetRefNetwork() )");
        SelectRoverOption(m_sendUserId, model->IsUserIdSent() ? 1 : 0, "SetSelectedId( IsUserIdSent() )");
        ApplySendUserIdRule(model->IsUserIdSent());
        // Shows the serial number where no id is stored, as GetUserId supplies it.
        m_userId1->GetStringInputCtrl()->SetValueStr(model->GetUserId(true));
        m_userId2->GetStringInputCtrl()->SetValueStr(model->GetUserId(false));
        SelectRoverOption(m_useNtrip, model->GetCasterType(), "SetSelectedId( GetCasterType() )");
        SelectRoverOption(m_rtcmVersion, model->GetRtcmVersion(), "SetSelectedId( GetRtcmVersion() )");
        SelectRoverOption(m_bitsPerByte, model->IsEightBitsPerByte() ? 1 : 0, "SetSelectedId( IsEightBitsPerByte() )");
    }
    // The lock has to come after the rules above, since ApplySendUserIdRule can make the user-id
    // lines editable again. The RTCM lines are included even while out of the dialog, so that they
    // are already locked if a layout brings them back.
    if (IsRealTimeConfigLocked()) {
        for (GUI::ComboLineCtrlC* line : {m_acceptance, m_refStnId, m_refNetwork, m_sendUserId, m_userId1, m_userId2,
                                          m_useNtrip, m_rtcmVersion, m_bitsPerByte}) {
            ABL::SetLineEditable(line, false);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Copies the lines into the model. Choice lines without a selection are passed over, while the
// station id and both user ids are written whatever their lines' state.
void ConfigAddRoverOptionsDlgC::UpdateData()
{
    ConfigAddRoverOptionsModelC* model = GetRoverModel();
    if (model == nullptr) {
        return;
    }
    TakeChoice(m_acceptance, [model](long v) { model->SetRefAcceptance(static_cast<unsigned char>(v)); });
    // The model answers a successful write with NE_RefStnIdChanged, and OnModelChanged then shows
    // the same id on this line again.
    model->SetRefStnId(static_cast<unsigned short>(ABL::ValueOf(m_refStnId)));
    TakeChoice(m_refNetwork, [model](long v) { model->SetRefNetwork(static_cast<unsigned char>(v)); });
    TakeChoice(m_sendUserId, [model](long v) { model->SetUserIdSent(v == 1); });
    model->SetUserId(m_userId1->GetStringInputCtrl()->GetValueStr(), true);
    model->SetUserId(m_userId2->GetStringInputCtrl()->GetValueStr(), false);
    TakeChoice(m_useNtrip, [model](long v) { model->SetCasterType(static_cast<int>(v)); });
    // For other formats the RTCM lines may be out of the dialog, and their leftover choices must
    // not replace the stored version and bits.
    if (Rtm::IsRtcm2(model->GetRealTimeData(), Rtm::RTM_Rover)) {
        TakeChoice(m_rtcmVersion, [model](long v) { model->SetRtcmVersion(static_cast<unsigned char>(v)); });
        TakeChoice(m_bitsPerByte, [model](long v) { model->SetEightBitsPerByte(v == 1); });
    }
    // Set without comparing old and new values, so taking the data counts as a change even when
    // nothing was edited.
    model->Modified(true);
}

// Ties the station-id line to the acceptance: typed by the user, filled by a scan, or not used.
// Both RefreshControls and a change of the line come through here.
void ConfigAddRoverOptionsDlgC::ApplyAcceptanceRule(unsigned char acceptance)
{
    switch (acceptance) {
    case In::ACCEPT_USERDEF:
        StopScanningForRefStn();
        (void)m_refStnId->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a state of the enumeration
        break;
    // The one case that leaves a running scan alone; stopping it here would end the search on a
    // mere refresh of the page.
    case In::ACCEPT_1ST:
        (void)m_refStnId->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // the scan fills it
        break;
    // Takes ACCEPT_ANY and also any unexpected stored value.
    default:
        StopScanningForRefStn();
        (void)m_refStnId->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        break;
    }
}

void ConfigAddRoverOptionsDlgC::ApplySendUserIdRule(bool send)
{
    ABL::SetLineEditable(m_userId1, send);
    ABL::SetLineEditable(m_userId2, send);
}

void ConfigAddRoverOptionsDlgC::OnAcceptanceChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ApplyAcceptanceRule(static_cast<unsigned char>(SelectedRoverOption(m_acceptance)));
    }
}

void ConfigAddRoverOptionsDlgC::OnSendUserIdChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ApplySendUserIdRule(SelectedRoverOption(m_sendUserId) == 1);
    }
}

void ConfigAddRoverOptionsDlgC::OnUseNtripChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        // Passes the change on through the page's own subject with the new choice as its
        // parameter, so that listeners need not observe the line itself.
        m_useNtripSubject.Notify(NE_UseNtripChanged, static_cast<unsigned long>(GetUseNtrip()));
    }
}

// Brings model changes made outside the lines, such as those of a scan, onto the page. A new
// format changes the range and the RTCM lines but does not reread the other values; a new station
// id arrives as the parameter and is shown directly.
void ConfigAddRoverOptionsDlgC::OnModelChanged(unsigned short event, unsigned long param)
{
    if (event == ConfigAddRoverOptionsModelC::NE_DataFormatChanged) {
        ApplyLayout();
    } else if (event == ConfigAddRoverOptionsModelC::NE_RefStnIdChanged) {
        ABL::ShowValue(m_refStnId, static_cast<double>(param));
    }
}

// Starts the search for the first station received. A radio or other device is scanned at once; a
// telephone that is not connected is dialled, and OnPhoneStateChanged starts the scan later.
void ConfigAddRoverOptionsDlgC::OnF6Pressed()
{
    Log(__LINE__, "ConfigAddRoverOptionsDlgC::OnF6Pressed(), 1st (F6) key pressed ...\n");
    const ConfigAddRoverOptionsModelC* model = GetRoverModel();
    const Rtm* rtm = model != nullptr ? model->GetRtmModel() : nullptr;
    const DevicePtrT device = DeviceOnRtmPort(rtm);
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    // Also covers a missing real-time mode model: DeviceOnRtmPort gives no device for null, so rtm
    // can be used without a further test below.
    if (!device || interfaces == nullptr) {
        return;
    }
    // The observer is attached before connect() is called, so that a connection reported during
    // the call is not missed.
    if (CCF::ITF::PhoneProxyC* phone = PhoneOf(device); phone != nullptr && phone->getState() != CONFIG_ADD_ROVER_OPTIONS_PHONE_CONNECTED) {
        // The scan starts when the phone reports the connection.
        m_phoneObserver.AttachHandle(interfaces->getPhoneSubject());
        (void)Expect(phone->connect() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poPhoneProxy->connect()");
        return;
    }
    (void)StartScan(static_cast<unsigned char>(rtm->GetPort())); // a refused start is logged there
}

// Returns true only once the scan has started and its results are being observed. The phone
// handler relies on this to decide whether it may stop listening.
bool ConfigAddRoverOptionsDlgC::StartScan(unsigned char port)
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    if (interfaces == nullptr) {
        return false;
    }
    if (!Expect(interfaces->startRealtimeScanController(port) == CPI::RC_OK, __FILE__, __LINE__,
                "RC_OK == poConfigurator->startRealtimeScanController( (unsigned char)usPort )")) {
        return false;
    }
    // Attached only after a successful start, because StopScanningForRefStn takes an attached scan
    // observer as the sign that there is a scan to stop.
    m_scanObserver.AttachHandle(interfaces->getRtmeScanController()->getRtmeInScanInfoSubject());
    return true;
}

// Ignores the event's own values and reads the phone's state afresh, so any report can trigger the
// scan once the phone is connected. The port's device is looked up again too, since F6 kept no
// handle.
void ConfigAddRoverOptionsDlgC::OnPhoneStateChanged(unsigned short, unsigned long)
{
    const ConfigAddRoverOptionsModelC* model = GetRoverModel();
    const Rtm* rtm = model != nullptr ? model->GetRtmModel() : nullptr;
    const DevicePtrT device = DeviceOnRtmPort(rtm); // held: the phone lives as long as its handle
    CCF::ITF::PhoneProxyC* phone = PhoneOf(device);
    if (phone == nullptr || phone->getState() != CONFIG_ADD_ROVER_OPTIONS_PHONE_CONNECTED) {
        return; // waits for the next state
    }
    // The phone is let go only when the scan has started. After a refused start the observer stays
    // attached, and the next report from a connected phone tries again.
    if (StartScan(static_cast<unsigned char>(rtm->GetPort()))) {
        m_phoneObserver.Detach();
    }
}

// Takes the first entry of the first list that is not empty and ends the scan with it.
void ConfigAddRoverOptionsDlgC::OnRefStationScanned(unsigned short, unsigned long)
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    ConfigAddRoverOptionsModelC* model = GetRoverModel();
    if (interfaces == nullptr || model == nullptr) {
        return;
    }
    CDV::REL::RtmeInScanInfoT list[CDV::REL::ScanControllerC::MAX_ENTRIES] = {};
    unsigned char count = 0;
    interfaces->getRtmeScanController()->getRtmeInScanInfoList(list, count);
    // An empty list does not end the scan: the observer stays attached and the next report is
    // looked at.
    if (count == 0) {
        Log(__LINE__, "ConfigAddRoverOptionsDlgC::OnRefStationScanned(), ERROR: No items in scan info list ...\n");
        return;
    }
    // The results are already in the local list, so the scan can be stopped before they are used.
    StopScanningForRefStn();
    // The format first, so that the station-id line takes the id in the
    // format's range.
    const ScanRowT row = ScanRowOf(list[0]);
    // A row without a recognised format leaves the current format and range in force, and its
    // station id is still shown.
    if (row.data != Rtm::RTD_None) {
        model->SetRealTimeData(row.data);
    }
    // The id goes to the line alone; the model gets it when UpdateData reads the line.
    ABL::ShowValue(m_refStnId, list[0].unStationId);
    model->Modified(true);
}

// Can be called at any time: without a scan it merely detaches. The phone observer is dropped as
// well, so a call still being set up cannot start a scan after the page has closed or the
// acceptance has changed.
void ConfigAddRoverOptionsDlgC::StopScanningForRefStn()
{
    if (m_scanObserver.IsAttached()) {
        if (QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController()) {
            (void)Expect(interfaces->stopRealtimeScanController() == CPI::RC_OK, __FILE__, __LINE__,
                         "RC_OK == poConfigurator->stopRealtimeScanController()");
        }
        Log(__LINE__, "ConfigAddRoverOptionsDlgC::StopScanningForRefStn(), ScanController stopped, observers detached "
                      "...\n");
    }
    m_scanObserver.Detach();
    m_phoneObserver.Detach();
}

// ----- controller -----

ConfigAddRoverOptionsControllerC::ConfigAddRoverOptionsControllerC(GUI::ModelC* model)
    : ConfigAddOptionsPageC(model), m_acceptanceObserver(&ConfigAddRoverOptionsControllerC::OnAcceptanceChanged, this)
{
    // The acceptance line has two observers: the dialog's sets the state of the station-id line,
    // this one sets the function keys.
    if (ConfigAddRoverOptionsDlgC* dialog = GetPageDialog()) {
        m_acceptanceObserver.Attach(dialog->GetAcceptanceLine()->GetSubject());
    }
}

ConfigAddRoverOptionsControllerC::~ConfigAddRoverOptionsControllerC()
{
    m_acceptanceObserver.Detach();
}

// Null when OnInitController could not read the ports or could not add the scan screen, so callers
// must test it.
ConfigScanRefStationControllerC* ConfigAddRoverOptionsControllerC::GetScanController() const
{
    return dynamic_cast<ConfigScanRefStationControllerC*>(GetController(AROC_ScanRefStn));
}

// Creates the scan screen as a child that works on the page's own model. Without a real-time mode
// model or a readable port configuration there is no child, and F5 then does nothing, but the base
// class is still initialised.
void ConfigAddRoverOptionsControllerC::OnInitController()
{
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    CCF::PortDeviceConfigC ports;
    if (rtm != nullptr && ReadStoredItem(ports, rtm->GetConfigSetProxy(), __FILE__, __LINE__,
                                         "RC_OK == oPortDevCfg.get(poRtmModel->GetConfigSetProxy())")) {
        auto* scan = new ConfigScanRefStationControllerC(ConfigScanRefStationDlgC::OF_RoverPage,
                                                         ports.getDeviceOnPort(static_cast<short>(rtm->GetPort())));
        // Once added, the child is no longer this function's to free; a refused one has no other
        // owner and is deleted below.
        if (Expect(AddController(AROC_ScanRefStn, scan), __FILE__, __LINE__,
                   "AddController( AROC_ScanRefStn, poScanCtrl )")) {
            (void)Expect(scan->SetModel(GetPageModel()), __FILE__, __LINE__, "poScanCtrl->SetModel( poModel )");
        } else {
            delete scan;
        }
    }
    ABL::ConfigControllerC::OnInitController();
}

void ConfigAddRoverOptionsControllerC::OnItemRead()
{
    // The keys depend on the stored acceptance, which is known only after the item has been read.
    if (const ConfigAddRoverOptionsModelC* model = GetPageModel()) {
        SetScanKeys(model->GetRefAcceptance());
    }
}

void ConfigAddRoverOptionsControllerC::OnActiveControllerClosed(long, long)
{
    // The scan screen lives as long as the page; what it chose reached the
    // page's model through the model's notifications.
}

// Shows at most one scan key: F6, handled by the dialog, for the first station received, or F5,
// handled by this controller, for a station chosen by the user. F5 also needs a radio or telephone
// on the port: device type 1008 gets the key, type 999 does not.
void ConfigAddRoverOptionsControllerC::SetScanKeys(unsigned char acceptance)
{
    // Both keys are hidden first, so the key of the previous acceptance does not stay behind.
    HideFunctionKey(GUI::FK_F5);
    HideFunctionKey(GUI::FK_F6);
    // While the real-time configuration is locked the key is still set, but without its enabled
    // flag.
    const unsigned long enabled = IsRealTimeConfigLocked() ? 0 : FKDef::FLAG_ENABLED;
    if (acceptance == In::ACCEPT_1ST) {
        SetFunctionKey(GUI::FK_F6, FKDef(0, TOK_FIRST_STATION_KEY, enabled, GetPageDialog()));
    } else if (acceptance == In::ACCEPT_USERDEF) {
        const DevicePtrT device = DeviceOnRtmPort(GetRtmModel());
        if (device && device->getDeviceType() >= RADIO_FIRST && device->getDeviceType() <= CONFIG_ADD_ROVER_OPTIONS_PHONE_LAST) {
            SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_SCAN_KEY, enabled, this));
        }
    }
}

void ConfigAddRoverOptionsControllerC::OnAcceptanceChanged(unsigned short event, unsigned long)
{
    ConfigAddRoverOptionsDlgC* dialog = GetPageDialog();
    if (event == GUI::ComboLineCtrlC::EV_CHANGED && dialog != nullptr) {
        SetScanKeys(static_cast<unsigned char>(dialog->GetAcceptanceLine()->GetComboBoxCtrl()->GetSelectedId()));
        // The choice changes while the page is in use, so the new keys are activated at once.
        ActivateFunctionKeys();
    }
}

// Opens the scan screen for the device now on the real-time port. The ports are read again because
// the device given at initialisation may be out of date.
void ConfigAddRoverOptionsControllerC::OnF5Pressed()
{
    ConfigScanRefStationControllerC* scan = GetScanController();
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    CCF::PortDeviceConfigC ports;
    if (scan == nullptr || GetPageModel() == nullptr || rtm == nullptr ||
        !ReadStoredItem(ports, rtm->GetConfigSetProxy(), __FILE__, __LINE__,
                        "RC_OK == oPortDevCfg.get(poRtmModel->GetConfigSetProxy())")) {
        return;
    }
    // Device and port must both be set before the screen becomes active, so that it starts with
    // the current ones.
    scan->SetDevice(ports.getDeviceOnPort(static_cast<short>(rtm->GetPort())));
    scan->SetPort(static_cast<unsigned char>(rtm->GetPort()));
    (void)Expect(SetActiveController(AROC_ScanRefStn, true), __FILE__, __LINE__,
                 "SetActiveController( AROC_ScanRefStn, true )");
}

void ConfigAddRoverOptionsControllerC::HandOver(const ConfigAddRoverOptionsModelC& model,
                                                ConfigRealTimeModeModelC& rtm) const
{
    const Rtm::RealTimeDataT data = model.GetRealTimeData();
    // Only a scanned format is handed over. Otherwise the format was read from this same real-time
    // mode model and there is nothing to give back. It goes first because the station id that
    // follows was read for that format.
    if (model.IsScannedFormat()) {
        rtm.SetRealTimeData(data);
    }
    rtm.SetRefAcceptance(model.GetRefAcceptance());
    rtm.SetRefStnId(model.GetRefStnId());
    rtm.SetRefNetwork(model.GetRefNetwork());
    rtm.SetSendUserId(model.IsUserIdSent());
    // Where no id is stored, the serial number from GetUserId is handed over, the same text the
    // page showed.
    rtm.SetUserId(model.GetUserId(true), true);
    rtm.SetUserId(model.GetUserId(false), false);
    rtm.SetCasterType(model.GetCasterType());
    // The same condition as in UpdateData: for other formats the receiving model keeps its own
    // RTCM version and bits per byte.
    if (Rtm::IsRtcm2(data, Rtm::RTM_Rover)) {
        rtm.SetRtcmVersion(model.GetRtcmVersion());
        rtm.SetEightBitsPerByte(model.IsEightBitsPerByte());
    }
}

} // namespace GBL
