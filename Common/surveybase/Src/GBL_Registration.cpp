// The screens, commands and info lines this library offers the application
// framework, by number.
//
// Each row below is one file-scope factory object: loading the library
// constructs it, and its constructor registers it under its id with one of
// the framework's three containers (controllers, commands, combo lines);
// unloading the library destroys it, and its destructor withdraws the
// registration. From load to unload any application, menu, screen or
// desktop icon can so make a controller, run a command or build an info line
// by id. Ids are unique per container, not across them.
//
// Command rows give the list and menu tokens (UTL::TextTableC's NO_TEXT and
// NO_MENU_TEXT: no text of its own) and the application id, 0 for every
// command of this library; a row without a tester is asked through the
// framework's default tester. Rows are grouped by family and sorted by id; a
// screen or command joins this table when its class is part of the library.
#include "GBL_AntennaHeightCtrl.h"
#include "GBL_AtCommandLine.h"
#include "GBL_AntennaManagementApp.h"
#include "GBL_AntennaManagementComboLine.h"
#include "GBL_AtmosCtrl.h"
#include "GBL_BeginPanel.h"
#include "GBL_BluetoothDevicesController.h"
#include "GBL_DOPCtrl.h"
#include "GBL_DevicesController.h"
#include "GBL_HeightCtrl.h"
#include "GBL_HiddenPtApplication.h"
#include "GBL_OccupationCtrl.h"
#include "GBL_TimeAtPtCtrl.h"
#include "GBL_ChildrenCommand.h"
#include "GBL_ChooseNotificPort.h"
#include "GBL_ConfEventInput.h"
#include "GBL_ConfNmeaOutput.h"
#include "GBL_ConfTiltMeteo.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfLog.h"
#include "GBL_ConfigAntenna.h"
#include "GBL_ConfigDisplay.h"
#include "GBL_ConfigExtOscillator.h"
#include "GBL_ConfigHiddenPt.h"
#include "GBL_ConfigManageApp.h"
#include "GBL_ConfigPointOccupation.h"
#include "GBL_ConfigQualityControl.h"
#include "GBL_ConfigRealTimeMode.h"
#include "GBL_ConfigRingBuffer.h"
#include "GBL_ConfigSatSettings.h"
#include "GBL_ConfigSeismicRecord.h"
#include "GBL_ConfigTimeInitPos.h"
#include "GBL_ConfigUnitsFormats.h"
#include "GBL_ConnectGsmImpl.h"
#include "GBL_GpsConfPowerUpDn.h"
#include "GBL_GpsRefStatusCmd.h"
#include "GBL_InterfacesEdit.h"
#include "GBL_InterfacesStatus.h"
#include "GBL_InternetSerial.h"
#include "GBL_PortCheck.h"
#include "GBL_RealTimeModeCheckCmd.h"
#include "GBL_RealTimeDevicePages.h"
#include "GBL_RealTimePredictionCheckCmd.h"
#include "GBL_RemoteInterfaces.h"
#include "GBL_StatusTiltAndMeteo.h"
#include "GBL_ToggleMaxTrack.h"
#include "GBL_UtiTransferObj.h"
#include "Status/GBL_GpsStatusSurveyOccupInfo.h"
#include "Status/GBL_GpsStatusSurveyRealTime.h"
#include "Status/GBL_GpsStatusTabbed.h"
#include "Status/GBL_StatusEventInput.h"
#include "Status/GBL_StatusLogging.h"
#include "Status/GBL_StatusPosition.h"
#include "Status/GBL_SystemInfo.h"
#include "GBL_SurveyConfig.h"
#include "GBL_SurveySetupRefPanel.h"
#include "GBL_SurveyController.h"
#include "GBL_WakeUpController.h"

#include "appframe/ABL_CnfSetMgmtExecTester.h"
#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfLightsBeepController.h"
#include "appframe/ABL_ConfigIPPortPage.h"
#include "appframe/ABL_ConfigWizardModePage.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_NewJobController.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_JobComboLine.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_PointIdLine.h"
#include "appframe/ABL_PortUsePage.h"
#include "appframe/ABL_QualityLine.h"
#include "appframe/ABL_StatusAsciiInput.h"
#include "appframe/ABL_StatusInternet.h"
#include "appframe/ABL_ToggleFactories.h"
#include "utilkit/UTL_TextTable.h"

namespace {

using ABL::ComboLineFactoryC;
using ABL::CommandFactoryC;
using ABL::ControllerCommandFactoryC;
using ABL::ControllerFactoryC;

// These short names serve as template arguments in the rows below and so must be constant
// expressions. The type is a choice of the row, not of the factory: 600 and 602 start applications
// as plain commands, while 920, 10060 and 10069 spell out TYPE_APPLICATION.
constexpr long PLAIN_COMMAND = UTL::CommandI::TYPE_PLAIN;
constexpr long CONTROLLER_COMMAND = UTL::CommandI::TYPE_CONTROLLER;
// Both constants stand in either text position: 830 and 958 give NO_MENU_TEXT twice, 811, 831,
// 955, 964 and 968 give NO_TEXT twice.
constexpr unsigned short NO_TEXT = UTL::TextTableC::NO_TEXT;
constexpr unsigned short NO_MENU_TEXT = UTL::TextTableC::NO_MENU_TEXT;

// ----- controllers -----
ControllerFactoryC<ABL::ConfigASCIIInputControllerC, 0> g_controller0;
// The id is a template argument, so two rows are two distinct types even when they share a
// controller class. The objects sit in an unnamed namespace and no code refers to them; they work
// through constructor and destructor alone. Within this table they are built from top to bottom
// and destroyed in reverse, so g_controller0 comes first and goes last.
ControllerFactoryC<GBL::GpsQuickAccessControllerC, 3> g_controller3;
ControllerFactoryC<GBL::GblConfigDisplayControllerC, 4> g_controller4;
ControllerFactoryC<ABL::ConfLightsBeepControllerC, 9> g_controller9;
ControllerFactoryC<GBL::GpsConfPowerUpDnControllerC, 10> g_controller10;
ControllerFactoryC<ABL::ConfigWizardModeControllerC, 13> g_controller13;
ControllerFactoryC<GBL::GblUnitsFormatsControllerC, 11> g_controller11;
ControllerFactoryC<GBL::GPSBeginPanelControllerC, 100> g_controller100;
// The same class is opened by command 404. Controller and command numbers of one screen are
// unrelated, so look a screen up by its class, not by its number.
ControllerFactoryC<GBL::VersionControllerC, 106> g_controller106;
ControllerFactoryC<GBL::GPSDevicesControllerC, 109> g_controller109;
ControllerFactoryC<GBL::SurveyControllerC, 114> g_controller114;
ControllerFactoryC<GBL::SurveyConfigControllerC, 115> g_controller115;
ControllerFactoryC<GBL::GPSSetupRefPanelControllerC, 116> g_controller116;
ControllerFactoryC<GBL::BluetoothDevicesControllerC, 117> g_controller117;
ControllerFactoryC<ABL::StatusAsciiInputControllerC, 119> g_controller119;
ControllerFactoryC<GBL::StatusEventInputControllerC, 120> g_controller120;
ControllerFactoryC<GBL::ConfGSMCmdLineControllerC, 121> g_controller121;
// Command 412 opens this screen, whereas controller 412 is the PPS output page. A caller that
// mixes up the two containers gets a valid but different screen.
ControllerFactoryC<GBL::StatusRealTimeCtrlC, 122> g_controller122;
ControllerFactoryC<GBL::ConfigAntennaControllerC, 400> g_controller400;
ControllerFactoryC<GBL::ConfEventInputControllerC, 402> g_controller402;
// Command 403 is not this page but the interfaces status screen.
ControllerFactoryC<GBL::ConfigHiddenPtCtrlC, 403> g_controller403;
ControllerFactoryC<GBL::ConfLogControllerC, 405> g_controller405;
// Registered a second time as 420. One class serves two sensors, and the commands 802 and 807 pass
// the controller id that tells them apart.
ControllerFactoryC<GBL::ConfigTiltAndMeteoControllerC, 406> g_controller406;
// The id comes from the class's own constant, which command 407 passes as well, so the two rows
// cannot drift apart. The tilt variant is paired with command 416 in the same way.
ControllerFactoryC<GBL::StatusTiltAndMeteoControllerC, GBL::StatusTiltAndMeteoControllerC::TYPE_METEO> g_controller407;
// One class under two ids, 408 and 409. Its commands 804 and 805 pass no controller id, unlike
// those of the tilt and meteo pages.
ControllerFactoryC<GBL::ConfigNmeaOutputControllerC, 408> g_controller408;
ControllerFactoryC<GBL::ConfigNmeaOutputControllerC, 409> g_controller409;
ControllerFactoryC<ABL::ConfigExportToJobControllerC, 410> g_controller410;
ControllerFactoryC<GBL::ConfigPPSOutputControllerC, 412> g_controller412;
ControllerFactoryC<GBL::ConfigPointOccupationControllerC, 413> g_controller413;
ControllerFactoryC<GBL::QualityControlControllerC, 414> g_controller414;
ControllerFactoryC<GBL::ConfigRealTimeModeControllerC, 415> g_controller415;
ControllerFactoryC<GBL::GpsConfigRemoteInterfacesCtrlC, 416> g_controller416;
ControllerFactoryC<GBL::ConfigSatSettingsControllerC, 418> g_controller418;
ControllerFactoryC<GBL::ConfigSeismicRecordControllerC, 419> g_controller419;
ControllerFactoryC<GBL::ConfigTiltAndMeteoControllerC, 420> g_controller420;
// Second registration of the status class used for meteo above. The variable name repeats a number
// that the constant decides; if the constant changes, only the name goes stale.
ControllerFactoryC<GBL::StatusTiltAndMeteoControllerC, GBL::StatusTiltAndMeteoControllerC::TYPE_TILT> g_controller421;
ControllerFactoryC<GBL::ConfigTimeInitPosControllerC, 422> g_controller422;
ControllerFactoryC<GBL::ConfigExtOscillatorControllerC, 424> g_controller424;
ControllerFactoryC<GBL::ChooseNotificPortControllerC, 425> g_controller425;
ControllerFactoryC<GBL::ConfigRingBufferControllerC, 426> g_controller426;
ControllerFactoryC<ABL::ConfigIPPortControllerC, 428> g_controller428;
ControllerFactoryC<GBL::GpsStatusRemoteInterfacesCtrlC, 429> g_controller429;
ControllerFactoryC<GBL::ConfigRTDeviceControllerC, 430> g_controller430;
ControllerFactoryC<GBL::SerialNetConfControllerC, 431> g_controller431;
ControllerFactoryC<ABL::StatusInternetControllerC, 432> g_controller432;

// ----- controller commands -----
ControllerCommandFactoryC<GBL::ConfigAntennaControllerC, 201, CONTROLLER_COMMAND, 5976, 5402> g_command201;
// A row gives the controller class, the command id, the command type, the list token and the menu
// token. Here command 206 has list text 5995 and menu text 5994, and opens the class that is also
// controller 4. The application id and the tester are left to their defaults.
ControllerCommandFactoryC<GBL::GblConfigDisplayControllerC, 206, CONTROLLER_COMMAND, 5995, 5994> g_command206;
ControllerCommandFactoryC<GBL::ConfEventInputControllerC, 208, CONTROLLER_COMMAND, 4730, 4729> g_command208;
// This class has no row among the controllers above, so this table offers it by command only. The
// same holds for 224, 225, 226, 403, 406, 410, 411 and 413.
ControllerCommandFactoryC<GBL::GpsConfigInterfacesEditCtrlC, 216, CONTROLLER_COMMAND, 5087, 5086> g_command216;
ControllerCommandFactoryC<ABL::ConfLightsBeepControllerC, 218, CONTROLLER_COMMAND, 7664, 7663> g_command218;
ControllerCommandFactoryC<GBL::ConfLogControllerC, 219, CONTROLLER_COMMAND, 5975, 5974> g_command219;
ControllerCommandFactoryC<GBL::GpsConfPowerUpDnControllerC, 221, CONTROLLER_COMMAND, 4842, 4841> g_command221;
ControllerCommandFactoryC<GBL::ConfigPointOccupationControllerC, 222, CONTROLLER_COMMAND, 5973, 5972> g_command222;
ControllerCommandFactoryC<GBL::QualityControlControllerC, 223, CONTROLLER_COMMAND, 7182, 5971> g_command223;
// The real-time device pages, each only in the mode of its link.
ControllerCommandFactoryC<GBL::ConfigRef1CtrlC, 224, CONTROLLER_COMMAND, 5961, 5962, 0, GBL::ConfigRef1ExecuteTesterC>
    g_command224;
// Template arguments go by position, so a row that names a tester must also write out the
// application id 0 before it. Each of the three device pages has a tester class of its own;
// swapping two of them would offer a page in the wrong mode.
ControllerCommandFactoryC<GBL::ConfigRef2CtrlC, 225, CONTROLLER_COMMAND, 5960, 5959, 0, GBL::ConfigRef2ExecuteTesterC>
    g_command225;
ControllerCommandFactoryC<GBL::ConfigRoverCtrlC, 226, CONTROLLER_COMMAND, 5964, 5963, 0, GBL::ConfigRoverExecuteTesterC>
    g_command226;
// No tester is named here, so the mode page is not tied to a real-time mode as the three device
// pages above are.
ControllerCommandFactoryC<GBL::ConfigRealTimeModeControllerC, 228, CONTROLLER_COMMAND, 5978, 5977> g_command228;
ControllerCommandFactoryC<GBL::ConfigSeismicRecordControllerC, 232, CONTROLLER_COMMAND, 4494, 5404> g_command232;
ControllerCommandFactoryC<GBL::GblUnitsFormatsControllerC, 235, CONTROLLER_COMMAND, 7006, 7007> g_command235;
ControllerCommandFactoryC<GBL::ConfigExtOscillatorControllerC, 236, CONTROLLER_COMMAND, 4721, 4720> g_command236;
// Shares its number with the controller of the hidden point configuration; the containers keep
// them apart.
ControllerCommandFactoryC<GBL::GpsConfigInterfacesStatusCtrlC, 403, CONTROLLER_COMMAND, 5085, 5084> g_command403;
ControllerCommandFactoryC<GBL::VersionControllerC, 404, CONTROLLER_COMMAND, 5986, 5708> g_command404;
// Command 406 shows the logging status, while controller 406 is a tilt and meteo configuration
// page.
ControllerCommandFactoryC<GBL::StatusLoggingControllerC, 406, CONTROLLER_COMMAND, 5965, 5967> g_command406;
// The tilt and meteo commands open the one status screen as the controller
// id of their variant.
ControllerCommandFactoryC<GBL::StatusTiltAndMeteoControllerC, 407, CONTROLLER_COMMAND, 4415, 4416, 0,
                          ABL::DefaultExecuteTesterC, GBL::StatusTiltAndMeteoControllerC::TYPE_METEO>
    g_command407;
ControllerCommandFactoryC<GBL::StaSurveyOccupInfoControllerC, 410, CONTROLLER_COMMAND, 5958, 5957> g_command410;
ControllerCommandFactoryC<GBL::StatusPositionControllerC, 411, CONTROLLER_COMMAND, 5968, 5966> g_command411;
// Has a tester of its own, so whether the command may run is decided before the screen is made.
// Controller 122 registers the same class without a tester, so a caller that goes through that id
// does not pass this test.
ControllerCommandFactoryC<GBL::StatusRealTimeCtrlC, 412, CONTROLLER_COMMAND, 4294, 4293, 0, GBL::StatusRealExecuteTesterC>
    g_command412;
// Another shared number: controller 413 is the point occupation page.
ControllerCommandFactoryC<GBL::SatelliteControllerC, 413, CONTROLLER_COMMAND, 5970, 5969> g_command413;
// The controller id is the last argument, so the application id and the default tester have to be
// spelled out to reach it. Without it, nothing in this row would set it apart from command 407,
// which opens the same class for meteo.
ControllerCommandFactoryC<GBL::StatusTiltAndMeteoControllerC, 416, CONTROLLER_COMMAND, 4426, 4425, 0,
                          ABL::DefaultExecuteTesterC, GBL::StatusTiltAndMeteoControllerC::TYPE_TILT>
    g_command416;
// The tilt and meteo sensor commands open the one page as the controller id
// of their sensor.
ControllerCommandFactoryC<GBL::ConfigTiltAndMeteoControllerC, 802, CONTROLLER_COMMAND, 5639, 5641, 0,
                          ABL::DefaultExecuteTesterC, GBL::ConfigTiltAndMeteoControllerC::CONTROLLER_TILT>
    g_command802;
// List and menu share one text here, 5888, as they do in 805 and 809. The text is what
// distinguishes 804 from 805, since both name the same controller class.
ControllerCommandFactoryC<GBL::ConfigNmeaOutputControllerC, 804, CONTROLLER_COMMAND, 5888, 5888> g_command804;
ControllerCommandFactoryC<GBL::ConfigNmeaOutputControllerC, 805, CONTROLLER_COMMAND, 5886, 5886> g_command805;
ControllerCommandFactoryC<GBL::ConfigPPSOutputControllerC, 806, CONTROLLER_COMMAND, 5534, 5533> g_command806;
ControllerCommandFactoryC<GBL::ConfigTiltAndMeteoControllerC, 807, CONTROLLER_COMMAND, 5642, 5640, 0,
                          ABL::DefaultExecuteTesterC, GBL::ConfigTiltAndMeteoControllerC::CONTROLLER_METEO>
    g_command807;
// The controller rows carry this class as 422.
ControllerCommandFactoryC<GBL::ConfigTimeInitPosControllerC, 808, CONTROLLER_COMMAND, 5092, 5408> g_command808;
ControllerCommandFactoryC<GBL::ConfigSatSettingsControllerC, 809, CONTROLLER_COMMAND, 6039, 6039> g_command809;
// The only controller command here without texts of its own; it is still registered and can be run
// by its id.
ControllerCommandFactoryC<GBL::ConfigRingBufferControllerC, 811, CONTROLLER_COMMAND, NO_TEXT, NO_TEXT> g_command811;

// ----- application commands -----
// The antenna management, not while an application of command type 64 runs.
ABL::ApplicationCommandFactoryC<GBL::AntennaMgtApplC, 600, PLAIN_COMMAND, 4849, 4848, 0, GBL::AntennaMgtExecTesterC>
    g_command600;
// The configuration-set management, not while an occupation runs.
ABL::ApplicationCommandFactoryC<GBL::GpsConfigManagementAppC, 602, PLAIN_COMMAND, 5903, 5902, 0, ABL::CnfSetMgmtExecTesterC>
    g_command602;
// The antenna transfer between memory devices.
ABL::ApplicationCommandFactoryC<GBL::UtiTransferAntennaAppC, 920, UTL::CommandI::TYPE_APPLICATION, 7897, 7898, 0,
                                ABL::DefaultExecuteTesterC>
    g_command920;
// The hidden point, on an activated sensor.
ABL::ApplicationCommandFactoryC<GBL::HiddenPtApplicationC, 10060, UTL::CommandI::TYPE_APPLICATION, 5287, 5288, 0,
                                GBL::HiddenPtExecuteTesterC>
    g_command10060;
// The wake-up sessions.
ABL::ApplicationCommandFactoryC<GBL::WakeUpApplC, 10069, UTL::CommandI::TYPE_APPLICATION, 5251, 5250, 0,
                                ABL::DefaultExecuteTesterC>
    g_command10069;

// ----- commands -----
CommandFactoryC<GBL::GpsRefMemoryStatusCmdC, 830, PLAIN_COMMAND, NO_MENU_TEXT, NO_MENU_TEXT, 0> g_command830;
CommandFactoryC<GBL::GpsRefBatteryStatusCmdC, 831, PLAIN_COMMAND, NO_TEXT, NO_TEXT, 0> g_command831;
// The literal has to equal RealTimeModeCheckCmdC::ID, which is also 955; the row does not take it
// from the class, so change both together.
CommandFactoryC<GBL::RealTimeModeCheckCmdC, 955, PLAIN_COMMAND, NO_TEXT, NO_TEXT, 0> g_command955;
// RealTimePredictionCheckCmdC::IsPredicting asks the container for its ID, 958. If this row is
// dropped or renumbered alone, no command is made, IsPredicting answers false, and screens behave
// as if prediction were not in use, without an error.
CommandFactoryC<GBL::RealTimePredictionCheckCmdC, 958, PLAIN_COMMAND, NO_MENU_TEXT, NO_MENU_TEXT, 0> g_command958;
CommandFactoryC<GBL::PortCheckC, 964, PLAIN_COMMAND, NO_TEXT, NO_TEXT, 0> g_command964;
CommandFactoryC<GBL::ChildrenCommandC, 968, PLAIN_COMMAND, NO_TEXT, NO_TEXT, 0> g_command968;

// ----- info lines -----
ComboLineFactoryC<GBL::ConfigSetComboLineCtrlC, 90, 5259, 0, 0> g_comboLine90;
// The ids from 200 to 215 run without a gap. They overlap with command ids: 201, 206 and 208 are
// an antenna height, PDOP and humidity line here, but configuration pages among the commands.
ComboLineFactoryC<GBL::AntennaHtStatCtrlC, 200, 6882, 0, 0> g_comboLine200;
ComboLineFactoryC<GBL::AntennaHtMovCtrlC, 201, 6883, 0, 0> g_comboLine201;
ComboLineFactoryC<GBL::AtmosPresCtrlC, 202, 6884, 0, 0> g_comboLine202;
ComboLineFactoryC<GBL::GDOPCtrlC, 203, 6885, 0, 0> g_comboLine203;
ComboLineFactoryC<GBL::HDOPCtrlC, 204, 6886, 0, 0> g_comboLine204;
// The number after the id does not follow the id: 204 has 6886, 205 has 6975 and 206 has 6890.
// Take it from the text table for a new line instead of counting on.
ComboLineFactoryC<GBL::MeasuredRTKPosCtrlC, 205, 6975, 0, 0> g_comboLine205;
ComboLineFactoryC<GBL::PDOPCtrlC, 206, 6890, 0, 0> g_comboLine206;
ComboLineFactoryC<GBL::PercComplCtrlC, 207, 6891, 0, 0> g_comboLine207;
ComboLineFactoryC<GBL::RelHumidCtrlC, 208, 6887, 0, 0> g_comboLine208;
ComboLineFactoryC<GBL::StaticObsCtrlC, 209, 6888, 0, 0> g_comboLine209;
ComboLineFactoryC<GBL::TempDryCtrlC, 210, 6893, 0, 0> g_comboLine210;
ComboLineFactoryC<GBL::TempWetCtrlC, 211, 6892, 0, 0> g_comboLine211;
ComboLineFactoryC<GBL::TimeAtPtCtrlC, 212, 6989, 0, 0> g_comboLine212;
ComboLineFactoryC<GBL::VDOPCtrlC, 213, 6889, 0, 0> g_comboLine213;
ComboLineFactoryC<GBL::AntennaComboLineC, 214, 6488, 0, 0> g_comboLine214;
ComboLineFactoryC<GBL::HeightCtrlC, 215, 6598, 0, 0> g_comboLine215;

// ----- function commands -----
GBL::ToggleGsmConnectC g_command6;
// These two types take no template arguments, so the command id is set inside the class. The
// number in the variable name is a label only; renaming the variable does not move the command.
GBL::ToggleMaxTrackC g_command24;

// ----- the framework's own commands, made and dropped with ours -----
ABL::ToggleTouchScreenFactoryC g_toggleTouchScreen;
ABL::ToggleScreenIllumFactoryC g_toggleScreenIllum;
// The job screens: the jobs of a device, a new job.
ControllerCommandFactoryC<ABL::JobManagementControllerC, ABL::JobManagementControllerC::COMMAND_ID, CONTROLLER_COMMAND,
                          ABL::JobManagementControllerC::TOK_TITLE, ABL::JobManagementControllerC::TOK_MENU>
    g_command940;
// Id and texts come from the controller's own constants, so a change in the class reaches this row
// by itself. The number in the variable name does not follow.
ControllerCommandFactoryC<ABL::NewJobControllerC, ABL::NewJobControllerC::COMMAND_ID, CONTROLLER_COMMAND,
                          ABL::NewJobControllerC::TOK_TITLE, ABL::NewJobControllerC::TOK_MENU>
    g_command941;

// ----- the framework's own combo lines, made and dropped with ours -----
ABL::UsageJobComboLineFactoryC g_comboLine60;
// The factories for 60 to 75 are complete classes that bring their own id, so the rows have
// nothing to pass. To change such an id, go to the class.
ABL::DtmJobComboLineFactoryC g_comboLine61;
ABL::JobComboLineFactoryC g_comboLine62;
ABL::CoordSystemLineFactoryC g_comboLine70;
ABL::TESSELModelLineFactoryC g_comboLine71;
ABL::EllipsoidLineFactoryC g_comboLine72;
ABL::GeoidModelLineFactoryC g_comboLine73;
ABL::ProjectionLineFactoryC g_comboLine74;
ABL::TransformationLineFactoryC g_comboLine75;
// This class is the line itself and not a factory, so it goes through the general template and
// gets its id, 150, from the row.
ComboLineFactoryC<ABL::PointIdLineCtrlC, 150, 6970, 0, 0> g_comboLine150;
ComboLineFactoryC<ABL::QualityLineCtrlC, 154, 6894, 0, 0> g_comboLine154;
// Built last in this table and therefore destroyed first when the library is unloaded.
ABL::OnOffLineFactoryC g_comboLine158;

} // namespace
