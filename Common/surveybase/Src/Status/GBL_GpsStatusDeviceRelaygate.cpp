/*
 * Shows the state of a gateway device on a main page and opens an account page or a version page
 * over it. The main page hands its gateway pointer to a page it creates and adds that page to its
 * own owner under a fixed id, so the controller is told when the page closes and can bring the
 * main page back. The pages add their lines in their constructors and query the gateway again in
 * RefreshControls, which activation also calls, so no reading is kept from one draw to the next.
 */
#include "Status/GBL_GpsStatusDeviceRelaygate.h"

#include "GBL_Assert.h"
#include "Status/GBL_StatusLines.h"

#include "Cpi/CPI_ResultCodes.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditCtrl.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr unsigned short TOK_ACCOUNT = 4239;
constexpr unsigned short TOK_VERSION = 4238;
// The texts the gateway reports: service and provider up to 20
// characters, its status texts up to 32. Each lands in a buffer of its
// size and the terminator.
constexpr std::size_t SERVICE_CHARACTERS = 20;
constexpr std::size_t STATUS_CHARACTERS = 32;
constexpr auto GPS_STATUS_DEVICE_RELAYGATE_STRING = GUI::ComboLineCtrlC::IC_String;
constexpr auto GPS_STATUS_DEVICE_RELAYGATE_INTEGER = GUI::ComboLineCtrlC::IC_Integer;

// Gives the text token of an input medium, with 0 meaning that there is no text for it; the caller
// tests for 0 before showing. The known values above zero are single bits, so a combination such
// as 3 (1 and 2 together) matches no case and gives 0.
unsigned short MediumToken(unsigned medium)
{
    switch (medium) {
    case 0: return 6637;
    case 1: return 4241;
    case 2: return 4242;
    case 4: return 4213;
    case 8: return 4212;
    default: return 0;
    }
}

} // namespace

// ----- gateway page -----

StatusDeviceRelaygateDlgC::StatusDeviceRelaygateDlgC(CCF::ITF::RelaygateProxyC* gateway) : m_gateway(gateway)
{
    SetCaptionTok(6915);
    SetTitleTok(4247);
    SetHelpTok(4246);
    // The order of the Add calls is the order of the lines on the page, with the empty lines
    // parting the groups.
    m_name = StatusLines::Add(*this, 5540, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    (void)InsertEmptyLine();
    m_port = StatusLines::Add(*this, 7550, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    (void)InsertEmptyLine();
    m_profile = StatusLines::Add(*this, 4245, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    m_profileNo = StatusLines::Add(*this, 4244, GPS_STATUS_DEVICE_RELAYGATE_INTEGER);
    (void)InsertEmptyLine();
    m_medium = StatusLines::Add(*this, 4243, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    m_errorRate = StatusLines::Add(*this, 4240, GPS_STATUS_DEVICE_RELAYGATE_INTEGER);
    SetFunctionKey(GUI::FK_F3, FKDef(TOK_ACCOUNT, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TOK_VERSION, this));
}

// Without a gateway the lines are left as they are and just the base class refresh runs.
void StatusDeviceRelaygateDlgC::RefreshControls()
{
    if (m_gateway) {
        StatusLines::ShowToken(m_name, 4456);
        StatusLines::ShowText(m_port, DevicePortText(m_gateway->getPortNum()));
        // Read once and used for both the profile query and the number line, so that name and
        // number belong to the same profile even if the device switches in between.
        const unsigned char profileNo = m_gateway->getCurrentProfileNumber();
        // Zeroed first, so that a query that fails without writing gives an empty name and not
        // leftover stack bytes.
        CDV::COM::RelaygateControllerC::ProfileEntryT profile{};
        (void)Expect(m_gateway->getProfile(profileNo, profile) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == m_poRelaygateProxy->getProfile( m_poRelaygateProxy->getCurrentProfileNumber(), "
                     "vProfileEntry )");
        // A name that fills its array may come without a terminator. Ending it by force keeps
        // ShowAscii inside the array, at the cost of the last character of such a name.
        profile.name[sizeof profile.name - 1] = '\0';
        StatusLines::ShowAscii(m_profile, profile.name);
        StatusLines::ShowNumber(m_profileNo, profileNo);
        CDV::COM::RelaygateControllerC::eInputMedium medium{};
        (void)Expect(m_gateway->getInputMedium(medium) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == m_poRelaygateProxy->getInputMedium( eMedium )");
        if (const unsigned short token = MediumToken(medium)) {
            StatusLines::ShowToken(m_medium, token);
        }
        unsigned char errorRate = 0;
        (void)Expect(m_gateway->getCurrentErrorRate(errorRate) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == m_poRelaygateProxy->getCurrentErrorRate( ucErrorRate )");
        StatusLines::ShowNumber(m_errorRate, errorRate);
    }
    GUI::StandardDialogC::RefreshControls();
}

// Takes over `page`: either the owner accepts it in AddDialog or it is deleted here, so a caller
// must not use the pointer after the call.
void StatusDeviceRelaygateDlgC::ShowPage(long id, GUI::BaseDialogC* page)
{
    GUI::AppBaseC* owner = GetOwner();
    // The null test runs first, so a missing owner and a refused page share the one path that
    // deletes.
    if (owner == nullptr || !owner->AddDialog(id, page, true)) {
        delete page; // no owner to show it, or the page shows already
        return;
    }
    (void)owner->SetActiveDialog(id); // the dialog was just added: taken
}

void StatusDeviceRelaygateDlgC::OnF3Pressed()
{
    ShowPage(ACCOUNT_PAGE_ID, new StatusDeviceRelaygateAccountDlgC(m_gateway.get()));
}

void StatusDeviceRelaygateDlgC::OnF4Pressed()
{
    ShowPage(VERSION_PAGE_ID, new StatusDeviceRelaygateVersionDlgC(m_gateway.get()));
}

// ----- account and version pages -----

StatusDeviceRelaygateSubDlgC::StatusDeviceRelaygateSubDlgC(CCF::ITF::RelaygateProxyC* gateway, unsigned short title,
                                                           unsigned short help)
    : m_gateway(gateway)
{
    SetCaptionTok(6915);
    SetTitleTok(title);
    SetHelpTok(help);
    // Set in the shared base, so that the account and version pages answer these two keys alike.
    SetFunctionKey(GUI::FK_F1, FKDef(ABL::TOK_CONT, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

// Closes this page alone. The controller's OnActiveDialogClosed then removes it and makes the
// gateway page active again.
void StatusDeviceRelaygateSubDlgC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT); // a page closes once: a second press finds it closed
}

// Closes the active application and not just this page, which is why it leaves the whole screen
// where F1 goes one step back. With no active application the key does nothing.
void StatusDeviceRelaygateSubDlgC::OnSHF6Pressed()
{
    if (GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp()) {
        (void)app->Close(GUI::EC_KEY_QUIT, false); // closes this page with it
    }
}

StatusDeviceRelaygateAccountDlgC::StatusDeviceRelaygateAccountDlgC(CCF::ITF::RelaygateProxyC* gateway)
    : StatusDeviceRelaygateSubDlgC(gateway, 4237, 4236)
{
    m_account = StatusLines::Add(*this, 4235, GPS_STATUS_DEVICE_RELAYGATE_INTEGER);
    (void)InsertEmptyLine();
    m_provider = StatusLines::Add(*this, 4234, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    m_service = StatusLines::Add(*this, 4233, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    (void)InsertEmptyLine();
    m_creditUnits = StatusLines::Add(*this, 4232, GPS_STATUS_DEVICE_RELAYGATE_INTEGER);
    // A value line and not an integer line, because the time carries a unit; with no decimals a
    // credit of 90 reads as 90 min.
    m_creditTime = StatusLines::Add(*this, 4231, GUI::ComboLineCtrlC::IC_Value);
    m_creditTime->GetValueInputCtrl()->SetUnitStr(u"min");
    m_creditTime->GetValueInputCtrl()->SetDecimalPlaces(0);
}

// Two queries in a fixed order: the first reports which account is in use, and the second needs
// that number to look up the provider. Each one empties its own lines when it fails, so one can
// fail while the other still shows.
void StatusDeviceRelaygateAccountDlgC::RefreshControls()
{
    if (CCF::ITF::RelaygateProxyC* gateway = Gateway()) {
        unsigned char account = 0;
        unsigned long creditUnits = 0;
        unsigned long creditTime = 0;
        // One longer than the text and zeroed, so a service name of the full 20 characters is
        // shown whole once its end is set.
        char service[SERVICE_CHARACTERS + 1] = {};
        if (gateway->getCurrentUsedAccountStatus(account, creditUnits, creditTime, service) == CPI::RC_OK) {
            service[SERVICE_CHARACTERS] = '\0';
            StatusLines::ShowNumber(m_account, account);
            StatusLines::ShowAscii(m_service, service);
            StatusLines::ShowNumber(m_creditUnits, static_cast<double>(creditUnits));
            StatusLines::ShowNumber(m_creditTime, static_cast<double>(creditTime));
        } else {
            // Emptied so that the values of an earlier refresh don't stay on the page as if they
            // were current.
            StatusLines::Clear(m_account);
            StatusLines::Clear(m_service);
            StatusLines::Clear(m_creditUnits);
            StatusLines::Clear(m_creditTime);
        }
        char provider[SERVICE_CHARACTERS + 1] = {};
        // The call fills a second text as well; the page has no line for it.
        char second[SERVICE_CHARACTERS + 1] = {};
        if (gateway->getAccountProvider(account, provider, second) == CPI::RC_OK) {
            provider[SERVICE_CHARACTERS] = '\0';
            StatusLines::ShowAscii(m_provider, provider);
        } else {
            StatusLines::Clear(m_provider);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

StatusDeviceRelaygateVersionDlgC::StatusDeviceRelaygateVersionDlgC(CCF::ITF::RelaygateProxyC* gateway)
    : StatusDeviceRelaygateSubDlgC(gateway, 4230, 4229)
{
    m_type = StatusLines::Add(*this, 5565, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    m_serial = StatusLines::Add(*this, 5425, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    (void)InsertEmptyLine();
    m_version = StatusLines::Add(*this, 4228, GPS_STATUS_DEVICE_RELAYGATE_STRING);
    m_date = StatusLines::Add(*this, 4227, GPS_STATUS_DEVICE_RELAYGATE_STRING);
}

// One query fills the four texts, so the lines are shown together or emptied together.
void StatusDeviceRelaygateVersionDlgC::RefreshControls()
{
    // A query that fails leaves no text of its own: the lines are emptied.
    char deviceId[STATUS_CHARACTERS + 1] = {};
    char version[STATUS_CHARACTERS + 1] = {};
    char date[STATUS_CHARACTERS + 1] = {};
    char serial[STATUS_CHARACTERS + 1] = {};
    CCF::ITF::RelaygateProxyC* gateway = Gateway();
    if (gateway != nullptr && gateway->getRelaygateStatus(deviceId, version, date, serial) == CPI::RC_OK) {
        // The list holds pointers to the buffers, so the terminators are written into the buffers
        // themselves before they are shown.
        for (char* text : {deviceId, version, date, serial}) {
            text[STATUS_CHARACTERS] = '\0';
        }
        StatusLines::ShowAscii(m_type, deviceId);
        StatusLines::ShowAscii(m_serial, serial);
        StatusLines::ShowAscii(m_version, version);
        StatusLines::ShowAscii(m_date, date);
    } else {
        for (GUI::ComboLineCtrlC* line : {m_type, m_serial, m_version, m_date}) {
            StatusLines::Clear(line);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// ----- controller -----

StatusDeviceRelaygateCtrlC::StatusDeviceRelaygateCtrlC(CCF::ITF::RelaygateProxyC* gateway)
    : StatusDeviceCtrlBaseC(new StatusDeviceRelaygateDlgC(gateway), false)
{
}

// Tells the gateway page from the pages over it by id. The gateway page goes to the base class,
// while another page is destroyed and the gateway page made active. ACCOUNT_PAGE_ID and
// VERSION_PAGE_ID must therefore differ from DIALOG_ID, or closing a page would be handled as
// closing the gateway page.
void StatusDeviceRelaygateCtrlC::OnActiveDialogClosed(long id, long code)
{
    if (id == DIALOG_ID) {
        StatusDeviceCtrlBaseC::OnActiveDialogClosed(id, code);
        return;
    }
    (void)DestroyDialog(id); // a page destroyed inside its own Close is gone already
    (void)SetActiveDialog(DIALOG_ID); // the gateway page stays while the screen does
}

} // namespace GBL
