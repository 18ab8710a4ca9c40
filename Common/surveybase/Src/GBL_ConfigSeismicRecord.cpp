#include "GBL_ConfigSeismicRecord.h"
#include "ABL_ConfigScreenKeys.h"

#include "GBL_Assert.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_OnOffLine.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstring>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_SEISMIC_RECORD_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_SEISMIC_RECORD_TOK_TITLE = 4498;
constexpr unsigned short CONFIG_SEISMIC_RECORD_TOK_HELP = 4497;
constexpr unsigned short TOK_STORE_SEISMIC_RECORD = 4496;
using ABL::TOK_QUIT;
constexpr short CONFIG_SEISMIC_RECORD_COLON_POSITION = 189;

// The stored switch of the proxy's set; false when its archive does not load.
bool StoredSwitch(const CCF::ConfigSetProxyPtrT& proxy, bool& enabled)
{
    CPI::ConfigSetArchiveC archive =
        ABL::ConfigSetRecord(ConfigSeismicRecordModelC::ARCHIVE_APPLICATION, ConfigSeismicRecordModelC::ARCHIVE_ID, proxy);
    if (!ABL::LoadArchive(archive, "Seismic record settings")) {
        enabled = false;
        return false;
    }
    archive >> enabled;
    return true;
}

// Rewrites the seismic slot of the set's ASCII input: named `name` in 8-bit
// characters (cut to what the slot holds with its terminator), inactive, no
// expression.
void WriteSeismicSlot(const CCF::ConfigSetProxyPtrT& proxy, const StringC& name)
{
    CCF::AsciiInputConfigC asciiInput;
    (void)Expect(asciiInput.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oAsciiInput.get( poProxy )");
    CCF::AsciiInputConfigC::PatternT& slot = asciiInput.getPattern(ConfigSeismicRecordModelC::SEISMIC_SLOT);
    slot.active = false;
    std::memset(slot.label, 0, sizeof slot.label);
    (void)UTL::UnicodeToAscii(name, slot.label); // a longer name is cut
    std::memset(slot.regex, 0, sizeof slot.regex);
    slot.flag = false;
    slot.value = 0;
    (void)Expect(asciiInput.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oAsciiInput.activate( poProxy, true )");
}

} // namespace

bool ConfigSeismicRecordModelC::LoadConfigData() { return StoredSwitch(GetConfigSetProxy(), m_enabled); }

bool ConfigSeismicRecordModelC::StoreConfigData()
{
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    if (m_enabled) {
        WriteSeismicSlot(proxy, StringC(0, SLOT_NAME_TOK));
    } else {
        bool wasEnabled = false;
        (void)StoredSwitch(proxy, wasEnabled); // a set without the archive never had it on
        if (wasEnabled) {
            WriteSeismicSlot(proxy, StringC());
        }
    }
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);
    (void)Expect(archive.SetVersionNumber(ARCHIVE_VERSION), __FILE__, __LINE__, "oArchive.SetVersionNumber( 1 )");
    archive << m_enabled;
    return archive.Store();
}

// ----- page -----

ConfigSeismicRecordDlgC::ConfigSeismicRecordDlgC(ConfigSeismicRecordModelC* model)
    : m_poSeismicRecordCtrl(ABL::NewOnOffLine(LINE_SWITCH, TOK_STORE_SEISMIC_RECORD))
{
    SetCaptionTok(CONFIG_SEISMIC_RECORD_TOK_CAPTION);
    SetTitleTok(CONFIG_SEISMIC_RECORD_TOK_TITLE);
    SetHelpTok(CONFIG_SEISMIC_RECORD_TOK_HELP);
    SetColonPosLong(CONFIG_SEISMIC_RECORD_COLON_POSITION);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_poSeismicRecordCtrl); // a new line with an id of its own: never refused
    (void)SetModel(model);                // a page takes any model
    RefreshControls();
}

void ConfigSeismicRecordDlgC::RefreshControls()
{
    if (const ConfigSeismicRecordModelC* model = Model()) {
        (void)m_poSeismicRecordCtrl->GetComboBoxCtrl()->SetSelectedId(
            model->IsSeismicRecordingEnabled() ? ABL::OnOffLineCtrlC::ID_ON
                                               : ABL::OnOffLineCtrlC::ID_OFF); // both are offered
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigSeismicRecordDlgC::UpdateData()
{
    if (ConfigSeismicRecordModelC* model = Model()) {
        model->SetSeismicRecordingEnabled(m_poSeismicRecordCtrl->GetComboBoxCtrl()->GetSelectedId() !=
                                          ABL::OnOffLineCtrlC::ID_OFF);
        model->Modified(true);
    }
}

// ----- controller -----

ConfigSeismicRecordControllerC::ConfigSeismicRecordControllerC()
{
    // SHIFT F6 closes the controller with EC_KEY_QUIT, storing nothing.
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

} // namespace GBL
