/*
 * Reads a TDMA phone's identity and registration fields, shows them on a settings page and sends
 * changed registration back. The model, page and controller each extend a GSM counterpart, and the
 * model's read and write run the GSM part first. GetVisitPhone fills the model's strings,
 * UpdateControls shows the type text built from them, and SetVisitPhone sends the registration
 * only once the GSM settings went through and while m_regInfoModified is set. The controller hands
 * its one model to the page and to the codes, information and registration dialogs. The
 * authentication key travels one way: it is written to the phone, never read back, and wiped when
 * replaced, accepted or destroyed.
 */
#include "GBL_TdmaDevicePage.h"

#include "GBL_Assert.h"
#include "GBL_BluetoothCtrl.h"
#include "GBL_PhoneDialogs.h"
#include "GBL_SecretWipe.h"
#include "GBL_StnToDialCtrl.h"
#include "GBL_StnToDialModel.h"
#include "GBL_TdmaDialogs.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Control.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>

namespace GBL {

namespace {

constexpr unsigned long TDMA_DEVICE_PAGE_TRACE_LEVEL = 4;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_CAPTION = 7546;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_TITLE = 5391;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_HELP = 5390;
constexpr unsigned short TOK_TYPE = 5388;
constexpr unsigned short TOK_TYPE_CONT = 5382;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_AUTO_CONNECT = 4525;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_KEY_NEAR = 6094;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_KEY_CODES = 7842;
constexpr unsigned short TOK_KEY_INFO = 5365;
constexpr unsigned short TOK_KEY_REGISTRATION = 5389;
constexpr unsigned short TDMA_DEVICE_PAGE_TOK_KEY_COMMAND = 6092;
constexpr ABL::ChoiceItemsT TDMA_DEVICE_PAGE_OFF_ON = {{6432, 0}, {6431, 1}};
// Text lengths without the terminator; ReadInto adds one character for it, so TA_FIELD 19 gives a
// buffer of 20.
constexpr std::size_t TA_SHORT = 20;
constexpr std::size_t TA_LONG = 40;
constexpr std::size_t TA_FIELD = 19;

using US = CCF::ITF::PhoneUSProxyC;
using Model = ConfInterfDeviceTdmaModelC;

// How the phone reads and writes each registration field, in sending order.
struct RegAccessT {
    long (*get)(US&, char*, unsigned short); // null: never read back
    long (*set)(US&, const char*);
    const char* name;
};
// The model's loops use one index for both this table and m_reg, so the rows must stand in the
// order of RegFieldT. A missing row would still compile, but its null set pointer would be called
// in SetVisitPhone.
constexpr RegAccessT REG_ACCESS[Model::RF_COUNT] = {
    {[](US& p, char* t, unsigned short n) { return p.getTAMIN(t, n); }, [](US& p, const char* t) { return p.setTAMIN(t); }, "TAMIN"},
    {[](US& p, char* t, unsigned short n) { return p.getTASID(t, n); }, [](US& p, const char* t) { return p.setTASID(t); }, "TASID"},
    {nullptr, [](US& p, const char* t) { return p.setTAAKEY(t); }, "TAAKEY"},
    {[](US& p, char* t, unsigned short n) { return p.getTAAOLC(t, n); }, [](US& p, const char* t) { return p.setTAAOLC(t); }, "TAAOLC"},
    {[](US& p, char* t, unsigned short n) { return p.getTABAND(t, n); }, [](US& p, const char* t) { return p.setTABAND(t); }, "TABAND"},
    {[](US& p, char* t, unsigned short n) { return p.getTAIPCH(t, n); }, [](US& p, const char* t) { return p.setTAIPCH(t); }, "TAIPCH"},
    {[](US& p, char* t, unsigned short n) { return p.getTASOC(t, n); }, [](US& p, const char* t) { return p.setTASOC(t); }, "TASOC"},
    {[](US& p, char* t, unsigned short n) { return p.getTASPCH(t, n); }, [](US& p, const char* t) { return p.setTASPCH(t); }, "TASPCH"},
};

// Reads one text of the phone into `field` when the phone answers.
long ReadInto(std::string& field, std::size_t size, US& phone, long (*get)(US&, char*, unsigned short), const char* name)
{
    // The phone is told `size`, one less than the buffer holds, so the last zero stays in place
    // and c_str() ends there even when an answer fills the whole length.
    std::string buffer(size + 1, '\0');
    const long result = get(phone, buffer.data(), static_cast<unsigned short>(size));
    UTL::LogManagementC::Log(__FILE__, __LINE__, TDMA_DEVICE_PAGE_TRACE_LEVEL, "get%s: %ld\n", name, result);
    // On any other result the field keeps its former text, so a caller that needs to know whether
    // the text is fresh must look at the returned code.
    if (result == CPI::RC_OK) {
        field.assign(buffer.c_str());
    }
    return result;
}

} // namespace

// ----- model -----

ConfInterfDeviceTdmaModelC::ConfInterfDeviceTdmaModelC(CCF::ITF::PhoneProxyC* phone)
    : ConfInterfDeviceGsmModelC(phone), m_tdma(dynamic_cast<US*>(phone))
{
}

ConfInterfDeviceTdmaModelC::~ConfInterfDeviceTdmaModelC()
{
    WipeSecret(m_reg[RF_AKEY]); // the key leaves no trace in freed memory
}

StringC ConfInterfDeviceTdmaModelC::Text(const std::string& ascii) { return UTL::AsciiToUnicode(ascii.c_str()); }

// Takes over text the user entered for one registration field. It does not touch
// m_regInfoModified, without which SetVisitPhone sends no registration.
void ConfInterfDeviceTdmaModelC::SetRegField(RegFieldT field, const StringC& text)
{
    std::string ascii(RegFieldChars(field) + 1, '\0');
    (void)UTL::UnicodeToAscii(text, ascii.data(), ascii.size()); // cut to the field
    // The old value is wiped before assign, because assign may release the old buffer or leave the
    // tail of a longer text behind. The local copy is wiped afterwards for the same reason: any
    // field passing through here may be the key.
    WipeSecret(m_reg[field]);
    m_reg[field].assign(ascii.c_str());
    WipeSecret(ascii);
}

void ConfInterfDeviceTdmaModelC::SetDeviceProxy(CCF::ITF::PhoneProxyC* phone)
{
    ConfInterfDeviceGsmModelC::SetDeviceProxy(phone);
    // m_tdma is a second pointer to the phone the base holds, so both must change together or it
    // would still point at the former phone. It becomes null when the proxy is not of the US kind.
    m_tdma = dynamic_cast<US*>(phone);
}

void ConfInterfDeviceTdmaModelC::GetVisitPhone(CCF::ITF::PhoneProxyC* phone)
{
    ConfInterfDeviceGsmModelC::GetVisitPhone(phone);
    auto* tdma = dynamic_cast<US*>(phone);
    // The cast gives null for a null proxy as well as for a phone of another kind; the GSM values
    // are already read by then, and the TDMA texts stay as they were.
    if (!Expect(tdma != nullptr, __FILE__, __LINE__, "NULL != poPhoneUSProxy")) {
        return;
    }
    const long manufacturer = ReadInto(m_manufacturer, TA_SHORT, *tdma, [](US& p, char* t, unsigned short n) { return p.getTAManufacturer(t, n); }, "TAManufacturer");
    const long model = ReadInto(m_model, TA_SHORT, *tdma, [](US& p, char* t, unsigned short n) { return p.getTAModelId(t, n); }, "TAModelId");
    // Cleared first, since the type is put together by appending and a second visit would
    // otherwise add to the old text.
    m_type.clear();
    if (manufacturer == CPI::RC_OK || model == CPI::RC_OK) {
        m_type = m_manufacturer + " ";
    }
    // This reads into m_model again, so the longer answer replaces the short model id; if the
    // phone refuses, the short id remains. The type takes only the part before the comma:
    // manufacturer "ABC" and answer "X100,Dual band" give "ABC X100".
    if (ReadInto(m_model, TA_LONG, *tdma, [](US& p, char* t, unsigned short n) { return p.getTAModelIdAndDesc(t, n); }, "TAModelIdAndDesc") == CPI::RC_OK) {
        const std::size_t comma = m_model.find(',');
        if (comma != std::string::npos) {
            m_type += m_model.substr(0, comma);
        }
    }
    (void)ReadInto(m_esn, TA_SHORT, *tdma, [](US& p, char* t, unsigned short n) { return p.getTAESN(t, n); }, "TAESN");
    (void)ReadInto(m_krd, TA_LONG, *tdma, [](US& p, char* t, unsigned short n) { return p.getTAKRD(t, n); }, "TAKRD");
    for (int f = 0; f < RF_COUNT; ++f) {
        // The key has no getter, so what was entered for it survives a visit. The other fields are
        // overwritten whenever the phone answers, even where the text was not sent yet.
        if (REG_ACCESS[f].get != nullptr) {
            (void)ReadInto(m_reg[f], TA_FIELD, *tdma, REG_ACCESS[f].get, REG_ACCESS[f].name);
        }
    }
}

bool ConfInterfDeviceTdmaModelC::SetVisitPhone(CCF::ITF::PhoneProxyC* phone)
{
    // Settings the phone refused are said first; the registration waits
    // for the next CONT.
    if (!ConfInterfDeviceGsmModelC::SetVisitPhone(phone)) {
        return false;
    }
    auto* tdma = dynamic_cast<US*>(phone);
    if (!Expect(tdma != nullptr, __FILE__, __LINE__, "NULL != poPhoneUSProxy")) {
        return false;
    }
    // Without changed registration the accepted GSM settings are the whole job, and
    // activateChanges is not called from here.
    if (!m_regInfoModified) {
        return true;
    }
    bool registered = true;
    for (int f = 0; f < RF_COUNT; ++f) {
        // An empty field means nothing to send, so the phone keeps its own value for it.
        if (m_reg[f].empty()) {
            continue;
        }
        const long result = REG_ACCESS[f].set(*tdma, m_reg[f].c_str());
        if (result != CPI::RC_OK) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, TDMA_DEVICE_PAGE_TRACE_LEVEL, "set%s: %ld\n", REG_ACCESS[f].name, result);
            registered = false; // the others are sent still
        } else if (f == RF_AKEY) {
            WipeSecret(m_reg[f]); // the phone holds the key now: not kept, not sent again
        }
    }
    // Activation is requested even after a refusal, so the fields that were accepted can take
    // effect. If only TABAND is refused, the other non-empty fields are still sent and activated,
    // `registered` is false, the modified flag stays set and the result is false.
    const bool taken =
        Expect(tdma->activateChanges() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poPhoneUSProxy->activateChanges()");
    // What the phone took is not sent again until the user changes it.
    if (registered) {
        // After a refusal the flag stays set, and the next call sends every non-empty field again,
        // not just the refused one.
        m_regInfoModified = false;
    }
    return taken && registered;
}

// ----- dialog -----

ConfInterfDeviceTdmaDlgC::ConfInterfDeviceTdmaDlgC(ConfInterfDeviceTdmaModelC* model)
    : ConfInterfDeviceGsmDlgC(model, NoBuildT{})
{
    SetTitleTok(TDMA_DEVICE_PAGE_TOK_TITLE);
    SetHelpTok(TDMA_DEVICE_PAGE_TOK_HELP);
    // BuildDialog must come first: UpdateControls writes into the type lines that it creates.
    BuildDialog();
    UpdateControls();
}

void ConfInterfDeviceTdmaDlgC::BuildDialog()
{
    // One fixed colon column, ten times the widest character, for the lines made here and the
    // station line. Automatic colons are switched off with it so that the colons stand below each
    // other.
    const short colon = static_cast<short>(10 * GUI::TextCtrlC::GetMaxCharacterWidth(4));
    auto place = [colon](GUI::ComboLineCtrlC* line) {
        line->SetAutoColon(false);
        line->SetColonPosition(colon);
        return line;
    };
    m_type = place(ABL::NewTextLine(LINE_TYPE, TOK_TYPE, 0));
    m_typeCont = place(ABL::NewTextLine(LINE_TYPE_CONT, TOK_TYPE_CONT, 0));
    for (GUI::ComboLineCtrlC* line : {m_type, m_typeCont}) {
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a new line takes any state
        (void)AddCtrl(line); // a new line with an id of its own: never refused
    }
    (void)InsertEmptyLine();
    ConfInterfDeviceGsmModelC* model = GetGsmModel();
    // Without a phone the page still opens, only without the Bluetooth and station lines, which
    // need the proxy.
    if (model != nullptr && model->GetDeviceProxy() != nullptr) {
        CCF::ITF::PhoneProxyC* phone = model->GetDeviceProxy();
        char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        phone->getName(name);
        // The zeroed name array reads as an empty text if getName writes nothing. The name must
        // equal "TDMA" exactly; a longer name such as "TDMA 2" counts only if the generator is 0.
        BuildBluetoothLines(phone->getGenerator() == 0 || std::u16string_view(name) == u"TDMA");
        m_stnToDial = std::make_unique<StnToDialCtrlC>(new StnToDialModelC(phone));
        m_stnToDial->SetAutoColon(false);
        m_stnToDial->SetColonPosition(colon);
        m_stnToDial->AddToDialog(this);
    }
    (void)InsertEmptyLine();
    m_autoConnect = place(ABL::NewChoiceLine(LINE_AUTO_CONNECT, TDMA_DEVICE_PAGE_TOK_AUTO_CONNECT, TDMA_DEVICE_PAGE_OFF_ON));
    (void)AddCtrl(m_autoConnect); // a new line with an id of its own: never refused
}

void ConfInterfDeviceTdmaDlgC::UpdateControls()
{
    ConfInterfDeviceGsmDlgC::UpdateControls();
    auto* model = dynamic_cast<ConfInterfDeviceTdmaModelC*>(GetGsmModel());
    // Ends here when there is no model or it is a plain GSM one, which has no TDMA type to show.
    if (model == nullptr) {
        return;
    }
    const std::u16string type = model->GetTdmaType().Text();
    ABL::ShowText(m_type, StringC(type.substr(0, TYPE_LINE_CHARS)));
    // The type text runs on from the first line into the second. The length is tested because
    // substr throws when its start lies beyond the end; a text of exactly TYPE_LINE_CHARS leaves
    // the second line empty.
    ABL::ShowText(m_typeCont, StringC(type.size() > TYPE_LINE_CHARS ? type.substr(TYPE_LINE_CHARS) : u""));
    if (model->IsReadOnly()) {
        ABL::SetLineEditable(m_typeCont, false);
    }
}

// ----- controller -----

ConfInterfDeviceTdmaControllerC::ConfInterfDeviceTdmaControllerC(CCF::ITF::PhoneProxyC* phone)
    : ConfInterfDeviceGsmControllerC(phone, new ConfInterfDeviceTdmaModelC(phone))
{
}

ConfInterfDeviceGsmDlgC* ConfInterfDeviceTdmaControllerC::NewPage() { return new ConfInterfDeviceTdmaDlgC(GetTdmaModel()); }

// A read-only model disables F2 and F3 only; CONT and the shifted keys for information,
// registration and command stay enabled.
void ConfInterfDeviceTdmaControllerC::SetFunctionKeys()
{
    const unsigned char editable = GetTdmaModel()->IsReadOnly() ? 0 : FKDef::FLAG_ENABLED;
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, TDMA_DEVICE_PAGE_TOK_KEY_NEAR, editable, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TDMA_DEVICE_PAGE_TOK_KEY_CODES, editable, this));
    SetFunctionKey(GUI::FK_SHF2, FKDef(0, TOK_KEY_INFO, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF3, FKDef(0, TOK_KEY_REGISTRATION, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(0, TDMA_DEVICE_PAGE_TOK_KEY_COMMAND, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
}

void ConfInterfDeviceTdmaControllerC::OnF3Pressed()
{
    OpenDialog(eTdmaCodesDialog, new ConfInterfPhoneCodesDialogC(GetTdmaModel(), ConfInterfPhoneCodesDialogC::PDT_TDMA,
                                                                  GetTdmaModel()->GetDeviceProxy()));
}

void ConfInterfDeviceTdmaControllerC::OnSHF2Pressed()
{
    OpenDialog(eTdmaInformationDialog, new ConfInterfDeviceTdmaInfoDlgC(GetTdmaModel()));
}

void ConfInterfDeviceTdmaControllerC::OnSHF3Pressed()
{
    OpenDialog(eTdmaRegistrationDialog, new ConfInterfDeviceTdmaRegDlgC(GetTdmaModel()));
}

// Unlike the other dialogs opened here, this one gets the phone proxy alone and not the model.
void ConfInterfDeviceTdmaControllerC::OnSHF4Pressed()
{
    OpenDialog(eTdmaSendCommandDialog, new ConfInterfSendCmdDialogC(GetTdmaModel()->GetDeviceProxy()));
}

void ConfInterfDeviceTdmaControllerC::OnActiveDialogClosed(long dialogId, long reason)
{
    // The test relies on the order of the dialog ids: the codes dialog is the first and the
    // registration dialog the last of the range. An id added outside it would go to the GSM
    // handler instead. The close reason is not looked at for these dialogs.
    if (dialogId >= eTdmaCodesDialog && dialogId <= eTdmaRegistrationDialog) {
        (void)DestroyDialog(dialogId);               // a fresh one at the next key
        (void)SetActiveDialog(PageDialogId(), true); // the page is there while its dialogs are
        return;
    }
    ConfInterfDeviceGsmControllerC::OnActiveDialogClosed(dialogId, reason);
}

} // namespace GBL
