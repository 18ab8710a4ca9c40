/*
 * Builds the pages of the system information screen and fills them in their constructors.
 * VersionControllerC makes the tabbed dialog, which reads the version record and hands it to the
 * version and application pages, while the instrument page asks the configurator, the NVRAM
 * controller and the status controller itself. When one of these three is absent, its line shows
 * an empty text or No and the screen still opens. The two function keys only close the dialog,
 * each with its own exit code.
 */
#include "Status/GBL_SystemInfo.h"

#include "GBL_Firmware.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr auto SYSTEM_INFO_STRING = GUI::ComboLineCtrlC::IC_String;

// The version page's own lines: (widget id, label, version entry).
struct VersionLineT {
    // The id is the widget's id on the page, the label a text token, and the entry an index into
    // CorvoVersionC::words.
    long id;
    unsigned short label;
    unsigned entry;
};
// The version page adds its lines in this order, after the base lines and an empty line.
constexpr VersionLineT VERSION_LINES[] = {
    {5, 5695, QCF::CorvoVersionC::ENGINE_FIRST}, {6, 5694, QCF::CorvoVersionC::ENGINE_SECOND},
    {7, 5070, 2},                                {8, 4777, QCF::CorvoVersionC::COMMUNICATION},
    {9, 5068, QCF::CorvoVersionC::POSITION_ENGINE}, {10, 5069, QCF::CorvoVersionC::PLUGIN_INTERFACE},
    {12, 5067, QCF::CorvoVersionC::EFI_BOARD},
};

QCF::CorvoVersionC ReadVersion()
{
    QCF::CorvoVersionC version;
    // Without a configurator the caller gets the version record as its default constructor leaves
    // it, so the pages can still be built.
    if (QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator()) {
        configurator->getVersion(version);
    }
    return version;
}

// Returns the new line so that the caller can fill it in the same expression.
GUI::ComboLineCtrlC* AddInfoLine(GUI::StandardDialogC& page, long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, label, SYSTEM_INFO_STRING);
    line->SetId(id);
    return line;
}

// "V <version>.<release>", the release unpadded.
StringC VersionText(const SDI::VersionInfoC& entry)
{
    // Version 7 with release 5 reads "V 7.5" here, while the application page pads the release and
    // reads "V 7.05".
    StringC text;
    (void)text.Format(u"V %d.%d", entry.getVersion(), entry.getRelease()); // a fixed format: always formats
    return text;
}

} // namespace

GblInstrumentInfoDialogC::GblInstrumentInfoDialogC()
{
    SetHelpTok(5429);
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    // Zeroed, so that the line shows an empty text when there is no configurator to ask.
    char name[64] = {};
    if (configurator != nullptr) {
        (void)configurator->getSensorTypeProperties()->getSensorType(name); // the type itself is not shown
    }
    StatusLines::ShowAscii(GetBaseLine(LINE_INSTRUMENT), name);

    char equipment[32] = {};
    BSS::HAL::CommonNvRamControllerC* nvram = NvRamController();
    // Both a missing controller and a failed read end in an empty text, so nothing a failed call
    // left in the buffer is shown. The measurement engine's serial number below is handled the
    // same way.
    if (nvram == nullptr || nvram->getEquipmentNo(equipment) != CPI::RC_OK) {
        equipment[0] = '\0';
    }
    StringC serialText;
    (void)serialText.Format(u"%1lu", SerialNumber()); // a fixed format: always formats
    SetBaseLineText(LINE_SERIAL_NO, serialText);
    StatusLines::ShowAscii(GetBaseLine(LINE_EQUIPMENT_NO), equipment);

    char meSerial[32] = {};
    CSC::CommonStatusControllerC* status = StatusController();
    if (status == nullptr || status->getMESerialNumber(meSerial) != CPI::RC_OK) {
        meSerial[0] = '\0';
    }
    StatusLines::ShowAscii(AddInfoLine(*this, LINE_ME_SERIAL_NO, 5418), meSerial);
    // The null test comes first, so a missing configurator reads as No.
    const bool ethernet = configurator != nullptr && configurator->getSensorTypeProperties()->isEthernetAvail();
    StatusLines::ShowToken(AddInfoLine(*this, LINE_ETHERNET, 5413), ethernet ? ABL::OnOffLineCtrlC::TOK_YES : ABL::OnOffLineCtrlC::TOK_NO);
}

GblVersionDialogC::GblVersionDialogC(const QCF::CorvoVersionC& version)
{
    SetHelpTok(5428);
    const SDI::VersionInfoC& firmware = version.words[QCF::CorvoVersionC::FIRMWARE];
    SetBaseLineText(LINE_FIRMWARE, VersionText(firmware));
    StringC build;
    // The special number appears only when it is not 0: builds 120 and 45 with special number 3
    // read "120.45.3", with 0 just "120.45". The middle number is the build of the version
    // record's entry 1.
    if (firmware.getSpecialInfo() != 0) {
        (void)build.Format(u"%d.%d.%d", firmware.getBuildNumber(), version.words[1].getBuildNumber(),
                           firmware.getSpecialInfo()); // a fixed format: always formats
    } else {
        (void)build.Format(u"%d.%d", firmware.getBuildNumber(), version.words[1].getBuildNumber()); // as above
    }
    SetBaseLineText(LINE_BUILD, build);
    (void)InsertEmptyLine();
    for (const VersionLineT& line : VERSION_LINES) {
        StatusLines::ShowText(AddInfoLine(*this, line.id, line.label), VersionText(version.words[line.entry]));
    }
}

GblApplVersionDialogC::GblApplVersionDialogC(const QCF::CorvoVersionC& version)
{
    SetHelpTok(5427);
    const SDI::VersionInfoC& firmware = version.words[QCF::CorvoVersionC::FIRMWARE];
    StringC text;
    (void)text.Format(u"V %1d.%02d", firmware.getVersion(), firmware.getRelease()); // a fixed format: always formats
    SetBaseLineText(LINE_VERSION, text);
    // The second base line gets a label of its own but shows the same version text as the first.
    GetBaseLine(LINE_SECOND)->SetTextTok(5329);
    SetBaseLineText(LINE_SECOND, text);
}

SystemInfoTabbedDialogC::SystemInfoTabbedDialogC()
{
    // Read once for both pages, so they cannot disagree about the firmware's version.
    const QCF::CorvoVersionC version = ReadVersion();
    m_instrument = new GblInstrumentInfoDialogC();
    m_version = new GblVersionDialogC(version);
    m_application = new GblApplVersionDialogC(version);
    // New pages without ids: the dialog takes each.
    (void)AddPage(m_instrument, 5438);
    (void)AddPage(m_version, 5690);
    (void)AddPage(m_application, 5437);
    SetTitleTok(5700);
    SetCaptionTok(6372);
    // Both keys name this dialog as their target, which is why it overrides OnF1Pressed and
    // OnSHF6Pressed.
    SetFunctionKey(GUI::FK_F1, FKDef(ABL::TOK_CONT, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

void SystemInfoTabbedDialogC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT); // a dialog closes once: a second press finds it closed
}

// Differs from F1 only in the exit code it closes with.
void SystemInfoTabbedDialogC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT); // as F1
}

// Making the controller also makes the pages, so the values are read here and not when the screen
// is first drawn.
VersionControllerC::VersionControllerC()
{
    // The controller owns its dialog (the dialog is deleted with it).
    (void)AddDialog(DIALOG_ID, new SystemInfoTabbedDialogC(), true); // a free id of a new controller: taken
    (void)SetActiveDialog(DIALOG_ID, false); // the dialog was just added: taken
}

} // namespace GBL
