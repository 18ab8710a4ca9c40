/*
 * Shows and edits the settings of one phone or modem in three cooperating parts. The controller
 * makes a model for the phone and then the page; the page has the model read the phone, builds the
 * lines that suit a modem, an internet connection or a phone, and fills them. On F1 the data runs
 * back: the page puts changed lines and their flags into the model, and the model writes them to
 * the phone and activates them. Lines that a kind of device does not have stay null, and the
 * filling and saving steps test for that. While a sensor is active the model is read-only, and F1
 * just closes the page.
 */
#include "GBL_GsmDevicePage.h"

#include "GBL_Assert.h"
#include "GBL_BluetoothCtrl.h"
#include "GBL_Firmware.h"
#include "GBL_PhoneDialogs.h"
#include "GBL_SecretWipe.h"
#include "GBL_StnToDialCtrl.h"
#include "GBL_StnToDialModel.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstdio>
#include <string>

namespace GBL {

namespace {

constexpr unsigned long GSM_DEVICE_PAGE_TRACE_LEVEL = 4;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_CAPTION = 7546;
constexpr unsigned short TOK_HELP_MODEM = 4030;
constexpr unsigned short TOK_HELP_PHONE = 6063;
constexpr unsigned short TOK_TYPE_MODEM = 4029;
constexpr unsigned short TOK_TYPE_INTERNET = 7551;
constexpr unsigned short TOK_TYPE_PHONE = 6104;
constexpr unsigned short TOK_TITLE_INTERNET = 8289;
constexpr unsigned short TOK_TITLE_MODEM = 4031;
constexpr unsigned short TOK_TITLE_PHONE = 6105;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_AUTO_CONNECT = 4525;
constexpr unsigned short TOK_DATA_RATE = 6097;
constexpr unsigned short TOK_CONNECTION = 6098;
constexpr unsigned short TOK_APN = 6102;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_CONTINUED = 5431;
constexpr unsigned short TOK_RATE_AUTO = 6096;
constexpr unsigned short TOK_RATE_UNIT = 6095;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_KEY_NEAR = 6094;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_KEY_CODES = 5376;
constexpr unsigned short GSM_DEVICE_PAGE_TOK_KEY_COMMAND = 6092;
// The bit the port check sets for a port carrying an internet connection.
constexpr unsigned long PORT_USED_BY_INTERNET = CCF::SerialNetConfigC::PORT_USE_BIT;
// Also used when there is no status controller, so one comparison in OnF2Pressed covers both
// cases.
constexpr unsigned short NO_POSITION_HANDLE = 0xFFFF;
// Includes the terminator, so up to 19 characters of each text are kept.
constexpr std::size_t TA_TEXT_SIZE = 20;

constexpr ABL::ChoiceItemsT GSM_DEVICE_PAGE_OFF_ON = {{6432, 0}, {6431, 1}};
constexpr ABL::ChoiceItemsT CONNECTIONS = {{6099, 0}, {6100, 1}};
// The data rates offered behind "Auto", in bit/s; a rate's id is its value
// / 100.
constexpr unsigned long GSM_DEVICE_PAGE_RATES[] = {2400, 4800, 9600, 14400, 28800, 38400, 48000, 56000};
// The id must turn back into the rate without loss: 9600 becomes 96 and 96 becomes 9600 again, and
// the 0 of "Auto" stays 0. A rate that is no multiple of 100 would change, as 1250 would come back
// as 1200.
constexpr unsigned long RATE_ID_UNIT = 100;

} // namespace

// ----- model -----

ConfInterfDeviceGsmModelC::ConfInterfDeviceGsmModelC(CCF::ITF::PhoneProxyC* phone) : m_phone(phone) {}

ConfInterfDeviceGsmModelC::~ConfInterfDeviceGsmModelC()
{
    // The codes leave no trace in freed memory.
    WipeSecret(m_pin);
    WipeSecret(m_puk);
}

void ConfInterfDeviceGsmModelC::TraceResult(const char* call, long result)
{
    UTL::LogManagementC::Log(__FILE__, __LINE__, GSM_DEVICE_PAGE_TRACE_LEVEL, "%s: %ld\n", call, result);
}

StringC ConfInterfDeviceGsmModelC::GetPinCode() const { return UTL::AsciiToUnicode(m_pin, CODE_SIZE); }

void ConfInterfDeviceGsmModelC::SetPinCode(const StringC& pin)
{
    WipeSecret(m_pin); // nothing of a longer code before stays behind the new one
    (void)UTL::UnicodeToAscii(pin, m_pin); // cut to the field
}

StringC ConfInterfDeviceGsmModelC::GetPukCode() const { return UTL::AsciiToUnicode(m_puk, CODE_SIZE); }

void ConfInterfDeviceGsmModelC::SetPukCode(const StringC& puk)
{
    WipeSecret(m_puk);
    (void)UTL::UnicodeToAscii(puk, m_puk); // cut to the field
}

// Marks the model modified without comparing the old and new text, so a caller that sets the same
// APN again still causes a store.
void ConfInterfDeviceGsmModelC::SetAPN(const StringC& apn)
{
    m_apn = apn;
    Modified(true);
}

// Without a phone the answer is false, so the device is then treated as a phone and not as a
// modem.
bool ConfInterfDeviceGsmModelC::IsModem() { return m_phone && m_phone->getDeviceType() == MODEM_DEVICE_TYPE; }

bool ConfInterfDeviceGsmModelC::IsInternetGprsMode()
{
    // GPRS mode alone is not enough: the port must also be in use for an internet connection. A
    // GPRS phone on another port gets the ordinary phone page.
    if (!m_phone || !m_phone->isGprsMode()) {
        return false;
    }
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    const short port = m_phone->getPortNum();
    // The sign is tested before the cast, because a port of -1 would otherwise be asked for as
    // port 255.
    return configurator != nullptr && port >= 0 &&
           (configurator->IsPortUsed(static_cast<unsigned char>(port)) & PORT_USED_BY_INTERNET) != 0;
}

void ConfInterfDeviceGsmModelC::GetVisitPhone(CCF::ITF::PhoneProxyC* phone)
{
    if (!Expect(phone != nullptr, __FILE__, __LINE__, "NULL != poPhoneProxy")) {
        return;
    }
    // The refresh comes first so that the reads below follow it. Its result is only traced, and
    // reading goes on after a failure.
    TraceResult("refresh", phone->refresh());
    char manufacturer[TA_TEXT_SIZE] = {};
    char model[TA_TEXT_SIZE] = {};
    long result = phone->getTAManufacturer(manufacturer, sizeof manufacturer);
    TraceResult("getTAManufacturer", result);
    // A failed query is replaced by a fixed word, so the type line still has a text; if both
    // queries fail it reads "Manufact ModelId".
    if (result != CPI::RC_OK) {
        std::snprintf(manufacturer, sizeof manufacturer, "Manufact");
    }
    result = phone->getTAModelId(model, sizeof model);
    TraceResult("getTAModelId", result);
    if (result != CPI::RC_OK) {
        std::snprintf(model, sizeof model, "ModelId");
    }
    // The last byte is forced to zero, as the strings are joined below and a text that fills its
    // buffer might have no terminator.
    manufacturer[TA_TEXT_SIZE - 1] = '\0';
    model[TA_TEXT_SIZE - 1] = '\0';
    m_gsmType = UTL::AsciiToUnicode((std::string(manufacturer) + " " + model).c_str());
    // An internet connection uses only the APN, so the station, rate and auto-connect values of
    // the model are left as they are. Otherwise the APN is left alone.
    if (IsInternetGprsMode()) {
        m_apn = UTL::AsciiToUnicode(phone->getApn());
    } else {
        // Cut to one character less than the field's length, which leaves room for the terminator
        // when the name is written back.
        m_stationName = StringC(std::u16string(phone->getStationName()).substr(0, CCF::ITF::PhoneDataC::STATION_NAME_LENGTH - 1));
        // Rate and connection are read only for a phone, in step with BuildDialog, which gives a
        // modem no lines for them.
        if (!IsModem()) {
            m_phoneType = phone->getPhoneType();
            m_dataRate = phone->getSpeedValue();
            m_connection = phone->getConnectionElement();
        }
        m_autoConnect = phone->getAutoConnect();
    }
    // Both codes go through their setters, which wipe the old code and cut the new one to the
    // field.
    SetPinCode(UTL::AsciiToUnicode(phone->getPin()));
    SetPukCode(UTL::AsciiToUnicode(phone->getPuk()));
}

bool ConfInterfDeviceGsmModelC::SetVisitPhone(CCF::ITF::PhoneProxyC* phone)
{
    if (!Expect(phone != nullptr, __FILE__, __LINE__, "NULL != poPhoneProxy")) {
        return false;
    }
    // Collects the outcome of all calls. A failed call does not stop those after it, but it
    // prevents activateChanges at the end.
    bool taken = true;
    auto note = [&](const char* call, long result) {
        TraceResult(call, result);
        // The old value is kept in the expression so that a later success cannot hide an earlier
        // failure.
        taken = taken && result == CPI::RC_OK;
    };
    if (IsInternetGprsMode()) {
        char apn[CCF::ITF::PhoneDataC::TEXT_SIZE] = {};
        // If the conversion returns false, `taken` stays false from here on: setApn is still
        // called, but the changes are not activated.
        taken = UTL::UnicodeToAscii(m_apn, apn);
        note("setApn", phone->setApn(apn));
    } else {
        // An empty name is not written even when it counts as modified, so the phone keeps its
        // station.
        if (!m_stationName.IsEmpty() && m_stationNameModified) {
            note("setStationName", phone->setStationName(m_stationName.c_str()));
        }
        if (m_autoConnectModified) {
            note("setAutoConnect", phone->setAutoConnect(m_autoConnect));
        }
    }
    // This part stands outside the branch above and so also runs for an internet connection. That
    // page has no rate or connection line, so saving it does not raise these two flags.
    if (!IsModem()) {
        if (m_dataRateModified) {
            note("setSpeedValue", phone->setSpeedValue(m_dataRate));
        }
        if (m_connectionModified) {
            note("setConnectionElement", phone->setConnectionElement(m_connection));
        }
    }
    // The setters are followed by activation only if all of them succeeded; otherwise the caller
    // is told that nothing was stored.
    if (!taken) {
        return false;
    }
    return Expect(phone->activateChanges() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poPhoneProxy->activateChanges()");
}

// ----- dialog -----

ConfInterfDeviceGsmDlgC::ConfInterfDeviceGsmDlgC(ConfInterfDeviceGsmModelC* model, NoBuildT)
{
    SetCaptionTok(GSM_DEVICE_PAGE_TOK_CAPTION);
    (void)SetModel(model); // a page takes any model
    // The model reads the phone before any line is built, because UpdateControls shows the values
    // found here.
    if (model != nullptr) {
        model->GetVisitPhone(model->GetDeviceProxy());
    }
}

// Loading, building and filling must run in this order: UpdateControls writes only into the lines
// that BuildDialog has created.
ConfInterfDeviceGsmDlgC::ConfInterfDeviceGsmDlgC(ConfInterfDeviceGsmModelC* model) : ConfInterfDeviceGsmDlgC(model, NoBuildT{})
{
    BuildDialog();
    UpdateControls();
}

ConfInterfDeviceGsmDlgC::~ConfInterfDeviceGsmDlgC() = default;

bool ConfInterfDeviceGsmDlgC::IsInternetGprsMode()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    return model != nullptr && model->IsInternetGprsMode();
}

// Can return null for a known id too, as a modem page has no data rate line and only an internet
// page has the APN lines.
GUI::ComboLineCtrlC* ConfInterfDeviceGsmDlgC::GetLine(LineIdT id) const
{
    switch (id) {
    case LINE_TYPE:
        return m_type;
    case LINE_AUTO_CONNECT:
        return m_autoConnect;
    case LINE_DATA_RATE:
        return m_dataRate;
    case LINE_CONNECTION:
        return m_connection;
    case LINE_APN:
        return m_apn;
    case LINE_APN_CONT:
        return m_apnCont;
    }
    return nullptr;
}

void ConfInterfDeviceGsmDlgC::BuildBluetoothLines(bool wanted)
{
    // Used below without a null test, because BuildDialog calls this method only after its own
    // test of the model.
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    if (!wanted) {
        return;
    }
    m_bluetooth = std::make_unique<BluetoothCtrlC>();
    m_bluetooth->AddToDialog(this);
    if (model->IsReadOnly()) {
        (void)m_bluetooth->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // lines of this dialog
    }
}

void ConfInterfDeviceGsmDlgC::BuildDialog()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    const bool modem = model != nullptr && model->IsModem();
    const bool internet = IsInternetGprsMode();
    SetHelpTok(modem ? TOK_HELP_MODEM : TOK_HELP_PHONE);
    m_type = ABL::NewTextLine(LINE_TYPE, modem ? TOK_TYPE_MODEM : internet ? TOK_TYPE_INTERNET : TOK_TYPE_PHONE, 0);
    (void)m_type->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a new line takes any state
    (void)AddCtrl(m_type); // a new line with an id of its own: never refused
    // Without a model or a phone the page consists of the type line alone.
    if (model == nullptr || model->GetDeviceProxy() == nullptr) {
        return;
    }
    (void)InsertEmptyLine();
    CCF::ITF::PhoneProxyC* phone = model->GetDeviceProxy();
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    phone->getName(name);
    // The Bluetooth lines are wanted in two cases: for a device other than a modem whose generator
    // is 0, and for any device named exactly "GSM".
    const bool bridged = (!modem && phone->getGenerator() == 0) || std::u16string_view(name) == u"GSM";
    if (internet) {
        SetTitleTok(TOK_TITLE_INTERNET);
        BuildBluetoothLines(bridged);
        if (m_bluetooth) {
            (void)InsertEmptyLine();
        }
        // The APN gets two lines of equal length. UpdateControls splits the text between them, and
        // SaveChangedSettings joins them again.
        m_apn = ABL::NewTextLine(LINE_APN, TOK_APN, ucAPN_CHARS_COUNT_MAX);
        m_apnCont = ABL::NewTextLine(LINE_APN_CONT, GSM_DEVICE_PAGE_TOK_CONTINUED, ucAPN_CHARS_COUNT_MAX);
        (void)AddCtrl(m_apn);     // new lines with ids of their own: never refused
        (void)AddCtrl(m_apnCont);
        // An internet page ends here, so the station, auto-connect, rate and connection lines stay
        // null.
        return;
    }
    SetTitleTok(modem ? TOK_TITLE_MODEM : TOK_TITLE_PHONE);
    BuildBluetoothLines(bridged);
    m_stnToDial = std::make_unique<StnToDialCtrlC>(new StnToDialModelC(model->GetDeviceProxy()));
    m_stnToDial->SetShowProtocol(!modem);
    m_stnToDial->AddToDialog(this);
    (void)InsertEmptyLine();
    m_autoConnect = ABL::NewChoiceLine(LINE_AUTO_CONNECT, GSM_DEVICE_PAGE_TOK_AUTO_CONNECT, GSM_DEVICE_PAGE_OFF_ON);
    (void)AddCtrl(m_autoConnect); // a new line with an id of its own: never refused
    // A modem page ends here. The null rate and connection lines are what later steps recognise it
    // by.
    if (modem) {
        return;
    }
    (void)InsertEmptyLine();
    m_dataRate = ABL::NewChoiceLine(LINE_DATA_RATE, TOK_DATA_RATE, {{TOK_RATE_AUTO, 0}});
    const StringC unit(0, TOK_RATE_UNIT);
    // The loop adds 14400, for example, as "14400" with a blank and the unit, under the id 144.
    // "Auto" already holds id 0, so no rate may map to 0.
    for (unsigned long rate : GSM_DEVICE_PAGE_RATES) {
        (void)m_dataRate->GetComboBoxCtrl()->AddItemStr(StringC(UTL::AsciiToUnicode(std::to_string(rate).c_str())) + u" " + unit,
                                                        static_cast<long>(rate / RATE_ID_UNIT)); // ids differ
    }
    m_connection = ABL::NewChoiceLine(LINE_CONNECTION, TOK_CONNECTION, CONNECTIONS);
    (void)AddCtrl(m_dataRate); // new lines with ids of their own: never refused
    (void)AddCtrl(m_connection);
}

void ConfInterfDeviceGsmDlgC::UpdateControls()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    if (model == nullptr) {
        return;
    }
    const bool readOnly = model->IsReadOnly();
    ABL::ShowText(m_type, model->GetGsmType());
    if (readOnly && m_type != nullptr) {
        (void)m_type->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a line of this dialog
    }
    if (m_stnToDial) {
        (void)m_stnToDial->SetSelectedStnStr(model->GetStationName()); // an unknown name leaves the choice
        // Listeners are told after the name is selected, so that they see the new station;
        // SetStnToDial keeps the same order.
        m_stnToDial->GetSubject()->NotifySync(StnToDialCtrlC::NE_StationChanged, 0);
        if (readOnly) {
            m_stnToDial->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        }
    }
    if (m_autoConnect != nullptr) {
        ABL::SelectChoice(m_autoConnect, model->GetAutoConnect() ? 1 : 0);
    }
    if (m_dataRate != nullptr) {
        // Uses the ids of BuildDialog: a stored rate of 38400 selects id 384, and 0 selects
        // "Auto".
        ABL::SelectChoice(m_dataRate, static_cast<long>(model->GetNetDataRate() / RATE_ID_UNIT));
    }
    if (m_connection != nullptr) {
        ABL::SelectChoice(m_connection, model->GetConnection());
    }
    for (GUI::ComboLineCtrlC* line : {m_autoConnect, m_dataRate, m_connection, m_apn, m_apnCont}) {
        if (readOnly) {
            ABL::SetLineEditable(line, false);
        }
    }
    if (m_apn != nullptr) {
        const std::u16string apn = model->GetAPN().Text(); // a copy: the model hands out its text by value
        // Each line takes at most ucAPN_CHARS_COUNT_MAX characters. If that limit were 20, a text
        // of 26 would show 20 characters here and the other 6 in the second line. The length test
        // below is needed because substr throws when it starts beyond the end of the text.
        ABL::ShowText(m_apn, StringC(apn.substr(0, ucAPN_CHARS_COUNT_MAX)));
        ABL::ShowText(m_apnCont, StringC(apn.size() > ucAPN_CHARS_COUNT_MAX ? apn.substr(ucAPN_CHARS_COUNT_MAX) : u""));
    }
}

ConfInterfDeviceGsmDlgC::SaveResultT ConfInterfDeviceGsmDlgC::SaveChangedSettings()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    if (model == nullptr) {
        return SAVE_UNCHANGED;
    }
    // Runs the given setters and then marks the whole model modified. The individual flags tell
    // SetVisitPhone what to write, and the common one tells F1 that there is something to store.
    auto changed = [model](auto setFlag) {
        setFlag();
        model->Modified(true);
    };
    const bool modem = model->IsModem();
    if (!modem && m_bluetooth) {
        // The Bluetooth lines are checked before any other line is taken over, so a refusal leaves
        // the model as it was.
        if (m_bluetooth->Validate() != GUI::InputValidationC::IV_Valid) {
            return SAVE_REFUSED; // the lines said why
        }
        m_bluetooth->ApplyDeviceBridge();
        // Raised without a comparison, so a page with valid Bluetooth lines counts as changed even
        // if nothing was edited.
        changed([&] { model->SetBluetoothModified(true); });
    }
    if (m_stnToDial) {
        const StringC station = m_stnToDial->GetSelectedStnStr();
        // Here and below a value is taken only if it differs, so that untouched lines do not cause
        // a write to the phone.
        if (station != model->GetStationName()) {
            changed([&] {
                model->SetStationName(station);
                model->SetStationNameModified(true);
            });
        }
        const StringC number = m_stnToDial->GetTelNumberStr();
        if (number != model->GetTelephoneNo()) {
            changed([&] {
                model->SetTelephoneNo(number);
                model->SetTelehoneNoModified(true);
            });
        }
    }
    if (m_autoConnect != nullptr) {
        const bool on = ABL::SelectedChoice(m_autoConnect) != 0;
        if (on != model->GetAutoConnect()) {
            changed([&] {
                model->SetAutoConnect(on);
                model->SetAutoConnectModified(true);
            });
        }
    }
    // The one null test also covers the connection line, because BuildDialog creates both lines
    // together.
    if (!modem && m_dataRate != nullptr) {
        // Turns the id back into bit/s: a choice of 96 gives 9600, which equals a stored 9600 and
        // raises no flag.
        const unsigned long rate = static_cast<unsigned long>(ABL::SelectedChoice(m_dataRate)) * RATE_ID_UNIT;
        if (rate != model->GetNetDataRate()) {
            changed([&] {
                model->SetNetDataRate(rate);
                model->SetNetDataRateModified(true);
            });
        }
        const auto connection = static_cast<ConfInterfDeviceGsmModelC::PhoneConnElemT>(ABL::SelectedChoice(m_connection));
        if (connection != model->GetConnection()) {
            changed([&] {
                model->SetConnection(connection);
                model->SetConnectionModified(true);
            });
        }
    }
    if (m_apn != nullptr && m_apnCont != nullptr) {
        // Joined without a separator, since the second line simply continues the first. SetAPN
        // marks the model modified even for the same text.
        model->SetAPN(ABL::TextOf(m_apn) + ABL::TextOf(m_apnCont));
    }
    return model->IsModified() ? SAVE_CHANGED : SAVE_UNCHANGED;
}

void ConfInterfDeviceGsmDlgC::SetStnToDial(const StringC& name)
{
    // On a page without station lines, or when the name is not accepted, the choice stays as it is
    // and nobody is told.
    if (!m_stnToDial || !m_stnToDial->SetSelectedStnStr(name)) {
        return;
    }
    m_stnToDial->SetChangedByUser(true);
    m_stnToDial->GetSubject()->NotifySync(StnToDialCtrlC::NE_StationChanged, 0);
}

void ConfInterfDeviceGsmDlgC::OnDialogActivated()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    // The Bluetooth lines get the phone only when the page is activated, before the base class
    // handles the activation.
    if (m_bluetooth && model != nullptr && !model->IsModem()) {
        m_bluetooth->SetDeviceProxy(model->GetDeviceProxy());
    }
    GUI::StandardDialogC::OnDialogActivated();
}

// ----- controller -----

ConfInterfDeviceGsmControllerC::ConfInterfDeviceGsmControllerC(CCF::ITF::PhoneProxyC* phone)
    : ConfInterfDeviceGsmControllerC(phone, new ConfInterfDeviceGsmModelC(phone))
{
}

ConfInterfDeviceGsmControllerC::ConfInterfDeviceGsmControllerC(CCF::ITF::PhoneProxyC* phone,
                                                               ConfInterfDeviceGsmModelC* model)
    : m_phone(phone)
{
    (void)SetModel(model); // a configuration model: never refused
}

ConfInterfDeviceGsmDlgC* ConfInterfDeviceGsmControllerC::GetPage() const
{
    // The cast gives null when the page is absent or the dialog under this id is of another type,
    // so callers test the result.
    return dynamic_cast<ConfInterfDeviceGsmDlgC*>(GetDialog(PageDialogId()));
}

bool ConfInterfDeviceGsmControllerC::StoreConfigData()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    return model != nullptr && model->SetVisitPhone(model->GetDeviceProxy());
}

ConfInterfDeviceGsmDlgC* ConfInterfDeviceGsmControllerC::NewPage() { return new ConfInterfDeviceGsmDlgC(GetGsmModel()); }

void ConfInterfDeviceGsmControllerC::OnInitController()
{
    ABL::ConfigControllerC::OnInitController();
    // The read-only state must be set before NewPage, because the page's constructor reads it when
    // it disables its lines.
    if (ABL::SystemStateC::Instance()->IsSensorActivated()) {
        GetGsmModel()->SetReadOnly(true);
    }
    ConfInterfDeviceGsmDlgC* page = NewPage();
    if (!Expect(AddDialog(PageDialogId(), page, true), __FILE__, __LINE__, "AddDialog( eDeviceGSMDialog, poDlg, true )")) {
        // A refused dialog still belongs to this method, so it is deleted here. The function keys
        // are then not set either.
        delete page;
        return;
    }
    (void)Expect(SetActiveDialog(PageDialogId(), true), __FILE__, __LINE__, "SetActiveDialog( eDeviceGSMDialog )");
    SetFunctionKeys();
}

void ConfInterfDeviceGsmControllerC::SetFunctionKeys()
{
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    const bool readOnly = model->IsReadOnly();
    // Without the enabled flag a key is still defined, so a read-only page lists the
    // nearest-station and codes keys but does not enable them. F1 stays enabled in both states, as
    // it is also the way out.
    const unsigned char editable = readOnly ? 0 : FKDef::FLAG_ENABLED;
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    // The nearest-station key is left out in GPRS mode and without a phone.
    if (m_phone && !m_phone->isGprsMode()) {
        SetFunctionKey(GUI::FK_F2, FKDef(0, GSM_DEVICE_PAGE_TOK_KEY_NEAR, editable, this));
    }
    // The codes key is offered for phones only, never for a modem.
    if (!model->IsModem()) {
        SetFunctionKey(GUI::FK_F3, FKDef(0, GSM_DEVICE_PAGE_TOK_KEY_CODES, editable, this));
    }
    SetFunctionKey(GUI::FK_SHF4, FKDef(0, GSM_DEVICE_PAGE_TOK_KEY_COMMAND, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
}

void ConfInterfDeviceGsmControllerC::ShowNotStored()
{
    if (GUI::BaseDialogC* page = GetActiveDialog()) {
        page->ShowMsgTok(ABL::MSG_NOT_STORED);
    }
}

void ConfInterfDeviceGsmControllerC::OnF1Pressed()
{
    ConfInterfDeviceGsmDlgC* page = GetPage();
    if (page == nullptr) {
        return;
    }
    // A read-only page skips saving altogether and goes straight to the close below.
    if (!GetGsmModel()->IsReadOnly()) {
        const ConfInterfDeviceGsmDlgC::SaveResultT saved = page->SaveChangedSettings();
        if (saved == ConfInterfDeviceGsmDlgC::SAVE_REFUSED) {
            return; // the bridge lines said why; the page stays with what was entered
        }
        // The store is tried only for SAVE_CHANGED, because the && stops at the first false part.
        // If it fails, the page stays open with a message and the entries are not lost; an
        // unchanged page closes without touching the phone.
        if (saved == ConfInterfDeviceGsmDlgC::SAVE_CHANGED && !StoreConfigData()) {
            ShowNotStored();
            return;
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfInterfDeviceGsmControllerC::OnF2Pressed()
{
    CSC::CommonStatusControllerC* status = StatusController();
    ODM::PositionC* current = new ODM::PositionC;
    const SDI::PositionC here{current};
    SDI::GPSMeasDataImplC meas;
    const unsigned short handle = status != nullptr ? status->getPositionHandleLast(0) : NO_POSITION_HANDLE;
    // The handle is tested first: without a status controller it is NO_POSITION_HANDLE, so
    // `status` is not used while null. A missing handle and a failed read end in the same message.
    if (handle == NO_POSITION_HANDLE || status->getPosition(handle, current, &meas) != CPI::RC_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); // an information
        return;
    }
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    CCF::ITF::StationProxyCollectionC* stations = interfaces != nullptr ? interfaces->getStationProxyCollection() : nullptr;
    if (stations == nullptr) {
        return;
    }
    CCF::ITF::StationProxyPtrT best;
    double bestDistance = 0.0;
    CCF::ITF::StationProxyIteratorC walk(stations);
    for (CCF::ITF::StationProxyPtrT station = walk.first(); station; station = walk.next()) {
        CCF::ITF::StationDataC* data = station->getData();
        // Stations without a record or without coordinates cannot be ranked by distance and are
        // passed over.
        if (data == nullptr || (data->getRecord().data.flags & CDT::FIL::StationDataT::HAS_COORDINATES) == 0) {
            continue;
        }
        const SDI::PositionC there = StnToDialModelC::PositionOfRecord(data->getRecord().data);
        double bearing = 0.0, grade = 0.0, slope = 0.0, distance = 0.0, height = 0.0;
        const long result = MAT::Inverse(bearing, grade, slope, distance, height, here, there, MAT::DIST_ELLIPSOID, 0, 0, 1);
        // Only the results 10 and 11 count as a usable distance. The first usable station is taken
        // whatever its distance, so the starting 0.0 is never compared. With 800, 500 and 500
        // metres the second station wins, as an equal distance does not replace the earlier one.
        if ((result == 10 || result == 11) && (!best || distance < bestDistance)) {
            best = station;
            bestDistance = distance;
        }
    }
    // The page selects the station only after the collection has accepted it in change(). If no
    // station qualified, the key has no effect.
    if (best && stations->change(best) == CPI::RC_OK) {
        if (ConfInterfDeviceGsmDlgC* page = GetPage()) {
            page->SetStnToDial(StringC(best->getStationInformation().name));
        }
    }
}

// Takes charge of `dialog` from the call on: if it cannot be added it is deleted here, so callers
// pass a new object and do not touch it again.
void ConfInterfDeviceGsmControllerC::OpenDialog(long id, GUI::BaseDialogC* dialog)
{
    if (!Expect(AddDialog(id, dialog, true), __FILE__, __LINE__, "AddDialog( id, poDlg, true )")) {
        delete dialog;
        return;
    }
    // The page's keys are not the dialog's: back when it goes.
    (void)Expect(SetActiveDialog(id, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, "SetActiveDialog( id, true )");
}

void ConfInterfDeviceGsmControllerC::OnF3Pressed()
{
    // The dialog gets the same model as the page, not one of its own, so both work on one set of
    // codes.
    OpenDialog(eGsmCodesDialog, new ConfInterfPhoneCodesDialogC(GetGsmModel(), ConfInterfPhoneCodesDialogC::PDT_GSM,
                                                                 m_phone.get()));
}

void ConfInterfDeviceGsmControllerC::OnSHF4Pressed()
{
    OpenDialog(eSendCommandDialog, new ConfInterfSendCmdDialogC(m_phone.get()));
}

void ConfInterfDeviceGsmControllerC::OnActiveDialogClosed(long dialogId, long reason)
{
    // Only the two dialogs opened by OpenDialog return to the page. The closing of any other
    // dialog, the page included, is left to the base class.
    if (dialogId == eGsmCodesDialog || dialogId == eSendCommandDialog) {
        (void)DestroyDialog(dialogId);                 // a fresh one at the next key
        (void)SetActiveDialog(PageDialogId(), true); // the page is there while its dialogs are
        return;
    }
    ABL::ConfigControllerC::OnActiveDialogClosed(dialogId, reason);
}

// When a controller started from here closes, this one closes too and passes on the same reason.
void ConfInterfDeviceGsmControllerC::OnActiveControllerClosed(long, long reason)
{
    (void)Close(reason, false); // refused only when closed already
}

} // namespace GBL
