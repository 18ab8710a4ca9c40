// The library's registrations with the framework's three containers, held
// against a table written out by hand: in this program, which links the
// library, and in a program that loads it as the host loads a plug-in,
// where they must go again with the unload, also while another holder keeps
// the library mapped, and come back with the next load.
#include "GBL_AntennaHeightCtrl.h"
#include "GBL_AtCommandLine.h"
#include "GBL_InternetSerial.h"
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
#include "GBL_AntennaManagementApp.h"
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
#include "GBL_SurveySetupRefPanel.h"
#include "GBL_ConnectGsmImpl.h"
#include "GBL_GpsConfPowerUpDn.h"
#include "GBL_GpsRefStatusCmd.h"
#include "GBL_InterfacesEdit.h"
#include "GBL_InterfacesStatus.h"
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
#include "GBL_WakeUpController.h"
#include "GBL_SurveyController.h"

#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "appframe/ABL_CnfSetMgmtExecTester.h"
#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfLightsBeepController.h"
#include "appframe/ABL_ConfigIPPortPage.h"
#include "appframe/ABL_ConfigWizardModePage.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_JobComboLine.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_PointIdLine.h"
#include "appframe/ABL_PortUsePage.h"
#include "appframe/ABL_QualityLine.h"
#include "appframe/ABL_StatusAsciiInput.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_NewJobController.h"
#include "appframe/ABL_StatusInternet.h"
#include "appframe/ABL_ToggleFactories.h"
#include "uikit/tests/ScreenFixture.h"
#include "utilkit/UTL_Command.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

namespace GblRegistrationTests {

// Only listTok is compared with this, so in such a row the menuTok column goes unread as well. The
// two toggle rows at the end of COMMAND_ROWS use it.
constexpr unsigned short NO_TOKEN = 0; // a row whose tokens the framework's factory decides
// Unlike NO_TOKEN these two are compared like any text number: a row with NO_TEXT fails when the
// factory answers with some other token, NO_MENU_TEXT included if the two differ.
constexpr unsigned short NO_TEXT = UTL::TextTableC::NO_TEXT;
constexpr unsigned short NO_MENU_TEXT = UTL::TextTableC::NO_MENU_TEXT;
// No object has type void, so this value can't be mistaken for the type of a real tester. It has
// to stay above COMMAND_ROWS, which copies it: objects of one source file are initialised in the
// order of their definitions.
const std::type_index NO_TESTER = typeid(void); // a plain command that brings no tester

// One controller expected in the container: the id to ask for and the exact class that must come
// back. A std::type_index is used because, unlike std::type_info, it can be copied into a table.
struct ControllerRowT {
    long id;
    std::type_index controller;
};

// One command expected in the container. The first four columns are checked against its factory,
// the id once more against the command object, and the last two against the objects that are made.
struct CommandRowT {
    long id;
    // What the factory's GetCommandType() must return. In the table, rows of ControllerCommandC
    // have 1, those of FunctionCommandC 3, those of ApplicationCommandC 0 or 2, and the plain
    // commands without a tester 0.
    long type;
    unsigned short listTok;
    unsigned short menuTok;
    std::type_index command; // the class of the command object made
    // The class of the tester that the command object creates. Where the command's class names a
    // tester as its third template argument it is that one, otherwise ABL::DefaultExecuteTesterC,
    // or NO_TESTER for a plain command.
    std::type_index tester;
};

// The table must be complete, since its length, 45 rows, is compared with the container's count: a
// controller that is registered or dropped needs its row changed here too. Ids are unique but
// classes are not, for example 408 and 409 both make a ConfigNmeaOutputControllerC. The ids are
// separate from those of the commands: controller 403 is ConfigHiddenPtCtrlC, while command 403
// belongs to GpsConfigInterfacesStatusCtrlC. The rows need no sorting (13 stands before 11).
const ControllerRowT CONTROLLER_ROWS[] = {
    {0, typeid(ABL::ConfigASCIIInputControllerC)},
    {3, typeid(GBL::GpsQuickAccessControllerC)},
    {4, typeid(GBL::GblConfigDisplayControllerC)},
    {9, typeid(ABL::ConfLightsBeepControllerC)},
    {10, typeid(GBL::GpsConfPowerUpDnControllerC)},
    {13, typeid(ABL::ConfigWizardModeControllerC)},
    {11, typeid(GBL::GblUnitsFormatsControllerC)},
    {100, typeid(GBL::GPSBeginPanelControllerC)},
    {106, typeid(GBL::VersionControllerC)},
    {109, typeid(GBL::GPSDevicesControllerC)},
    {114, typeid(GBL::SurveyControllerC)},
    {115, typeid(GBL::SurveyConfigControllerC)},
    {116, typeid(GBL::GPSSetupRefPanelControllerC)},
    {117, typeid(GBL::BluetoothDevicesControllerC)},
    {119, typeid(ABL::StatusAsciiInputControllerC)},
    {120, typeid(GBL::StatusEventInputControllerC)},
    {121, typeid(GBL::ConfGSMCmdLineControllerC)},
    {122, typeid(GBL::StatusRealTimeCtrlC)},
    {400, typeid(GBL::ConfigAntennaControllerC)},
    {402, typeid(GBL::ConfEventInputControllerC)},
    {403, typeid(GBL::ConfigHiddenPtCtrlC)},
    {405, typeid(GBL::ConfLogControllerC)},
    {406, typeid(GBL::ConfigTiltAndMeteoControllerC)},
    {407, typeid(GBL::StatusTiltAndMeteoControllerC)},
    {408, typeid(GBL::ConfigNmeaOutputControllerC)},
    {409, typeid(GBL::ConfigNmeaOutputControllerC)},
    {410, typeid(ABL::ConfigExportToJobControllerC)},
    {412, typeid(GBL::ConfigPPSOutputControllerC)},
    {413, typeid(GBL::ConfigPointOccupationControllerC)},
    {414, typeid(GBL::QualityControlControllerC)},
    {415, typeid(GBL::ConfigRealTimeModeControllerC)},
    {416, typeid(GBL::GpsConfigRemoteInterfacesCtrlC)},
    {418, typeid(GBL::ConfigSatSettingsControllerC)},
    {419, typeid(GBL::ConfigSeismicRecordControllerC)},
    {420, typeid(GBL::ConfigTiltAndMeteoControllerC)},
    {421, typeid(GBL::StatusTiltAndMeteoControllerC)},
    {422, typeid(GBL::ConfigTimeInitPosControllerC)},
    {424, typeid(GBL::ConfigExtOscillatorControllerC)},
    {425, typeid(GBL::ChooseNotificPortControllerC)},
    {426, typeid(GBL::ConfigRingBufferControllerC)},
    {428, typeid(ABL::ConfigIPPortControllerC)},
    {429, typeid(GBL::GpsStatusRemoteInterfacesCtrlC)},
    {430, typeid(GBL::ConfigRTDeviceControllerC)},
    {431, typeid(GBL::SerialNetConfControllerC)},
    {432, typeid(ABL::StatusInternetControllerC)},
};

// The command's id is part of its class, so two commands on one controller are still told apart by
// type. Where a fourth template argument is given, it is the id under which CONTROLLER_ROWS lists
// the same controller: command 416 carries 421, and both name StatusTiltAndMeteoControllerC;
// commands 802 and 807 carry 420 and 406 for ConfigTiltAndMeteoControllerC. A new command needs a
// row here, or the count in CommandsHaveTheirTypeTokensAndTester no longer agrees.
const CommandRowT COMMAND_ROWS[] = {
    // Its menu text without a connected phone.
    {6, 3, 5065, 5064, typeid(ABL::FunctionCommandC<&GBL::ToggleGsmConnect, 6>), typeid(ABL::DefaultExecuteTesterC)},
    // Its menu text while the tracking is normal.
    {24, 3, 5062, 5061, typeid(ABL::FunctionCommandC<&GBL::ToggleMaxTrack, 24, GBL::ToggleMaxTrackExecTesterC>),
     typeid(GBL::ToggleMaxTrackExecTesterC)},
    {201, 1, 5976, 5402, typeid(ABL::ControllerCommandC<GBL::ConfigAntennaControllerC, 201>),
     typeid(ABL::DefaultExecuteTesterC)},
    {206, 1, 5995, 5994, typeid(ABL::ControllerCommandC<GBL::GblConfigDisplayControllerC, 206>),
     typeid(ABL::DefaultExecuteTesterC)},
    {208, 1, 4730, 4729, typeid(ABL::ControllerCommandC<GBL::ConfEventInputControllerC, 208>),
     typeid(ABL::DefaultExecuteTesterC)},
    {216, 1, 5087, 5086, typeid(ABL::ControllerCommandC<GBL::GpsConfigInterfacesEditCtrlC, 216>),
     typeid(ABL::DefaultExecuteTesterC)},
    {218, 1, 7664, 7663, typeid(ABL::ControllerCommandC<ABL::ConfLightsBeepControllerC, 218>),
     typeid(ABL::DefaultExecuteTesterC)},
    {219, 1, 5975, 5974, typeid(ABL::ControllerCommandC<GBL::ConfLogControllerC, 219>),
     typeid(ABL::DefaultExecuteTesterC)},
    {221, 1, 4842, 4841, typeid(ABL::ControllerCommandC<GBL::GpsConfPowerUpDnControllerC, 221>),
     typeid(ABL::DefaultExecuteTesterC)},
    {222, 1, 5973, 5972, typeid(ABL::ControllerCommandC<GBL::ConfigPointOccupationControllerC, 222>),
     typeid(ABL::DefaultExecuteTesterC)},
    {223, 1, 7182, 5971, typeid(ABL::ControllerCommandC<GBL::QualityControlControllerC, 223>),
     typeid(ABL::DefaultExecuteTesterC)},
    {224, 1, 5961, 5962, typeid(ABL::ControllerCommandC<GBL::ConfigRef1CtrlC, 224, GBL::ConfigRef1ExecuteTesterC>),
     typeid(GBL::ConfigRef1ExecuteTesterC)},
    {225, 1, 5960, 5959, typeid(ABL::ControllerCommandC<GBL::ConfigRef2CtrlC, 225, GBL::ConfigRef2ExecuteTesterC>),
     typeid(GBL::ConfigRef2ExecuteTesterC)},
    {226, 1, 5964, 5963, typeid(ABL::ControllerCommandC<GBL::ConfigRoverCtrlC, 226, GBL::ConfigRoverExecuteTesterC>),
     typeid(GBL::ConfigRoverExecuteTesterC)},
    {228, 1, 5978, 5977, typeid(ABL::ControllerCommandC<GBL::ConfigRealTimeModeControllerC, 228>),
     typeid(ABL::DefaultExecuteTesterC)},
    {232, 1, 4494, 5404, typeid(ABL::ControllerCommandC<GBL::ConfigSeismicRecordControllerC, 232>),
     typeid(ABL::DefaultExecuteTesterC)},
    {235, 1, 7006, 7007, typeid(ABL::ControllerCommandC<GBL::GblUnitsFormatsControllerC, 235>),
     typeid(ABL::DefaultExecuteTesterC)},
    {236, 1, 4721, 4720, typeid(ABL::ControllerCommandC<GBL::ConfigExtOscillatorControllerC, 236>),
     typeid(ABL::DefaultExecuteTesterC)},
    {403, 1, 5085, 5084, typeid(ABL::ControllerCommandC<GBL::GpsConfigInterfacesStatusCtrlC, 403>),
     typeid(ABL::DefaultExecuteTesterC)},
    {404, 1, 5986, 5708, typeid(ABL::ControllerCommandC<GBL::VersionControllerC, 404>), typeid(ABL::DefaultExecuteTesterC)},
    {406, 1, 5965, 5967, typeid(ABL::ControllerCommandC<GBL::StatusLoggingControllerC, 406>),
     typeid(ABL::DefaultExecuteTesterC)},
    {407, 1, 4415, 4416,
     typeid(ABL::ControllerCommandC<GBL::StatusTiltAndMeteoControllerC, 407, ABL::DefaultExecuteTesterC, 407>),
     typeid(ABL::DefaultExecuteTesterC)},
    {410, 1, 5958, 5957, typeid(ABL::ControllerCommandC<GBL::StaSurveyOccupInfoControllerC, 410>),
     typeid(ABL::DefaultExecuteTesterC)},
    {411, 1, 5968, 5966, typeid(ABL::ControllerCommandC<GBL::StatusPositionControllerC, 411>),
     typeid(ABL::DefaultExecuteTesterC)},
    {412, 1, 4294, 4293, typeid(ABL::ControllerCommandC<GBL::StatusRealTimeCtrlC, 412, GBL::StatusRealExecuteTesterC>),
     typeid(GBL::StatusRealExecuteTesterC)},
    {413, 1, 5970, 5969, typeid(ABL::ControllerCommandC<GBL::SatelliteControllerC, 413>),
     typeid(ABL::DefaultExecuteTesterC)},
    {416, 1, 4426, 4425,
     typeid(ABL::ControllerCommandC<GBL::StatusTiltAndMeteoControllerC, 416, ABL::DefaultExecuteTesterC, 421>),
     typeid(ABL::DefaultExecuteTesterC)},
    {600, 0, 4849, 4848, typeid(ABL::ApplicationCommandC<GBL::AntennaMgtApplC, 600, GBL::AntennaMgtExecTesterC>),
     typeid(GBL::AntennaMgtExecTesterC)},
    {602, 0, 5903, 5902, typeid(ABL::ApplicationCommandC<GBL::GpsConfigManagementAppC, 602, ABL::CnfSetMgmtExecTesterC>),
     typeid(ABL::CnfSetMgmtExecTesterC)},
    {802, 1, 5639, 5641,
     typeid(ABL::ControllerCommandC<GBL::ConfigTiltAndMeteoControllerC, 802, ABL::DefaultExecuteTesterC, 420>),
     typeid(ABL::DefaultExecuteTesterC)},
    {804, 1, 5888, 5888, typeid(ABL::ControllerCommandC<GBL::ConfigNmeaOutputControllerC, 804>),
     typeid(ABL::DefaultExecuteTesterC)},
    {805, 1, 5886, 5886, typeid(ABL::ControllerCommandC<GBL::ConfigNmeaOutputControllerC, 805>),
     typeid(ABL::DefaultExecuteTesterC)},
    {806, 1, 5534, 5533, typeid(ABL::ControllerCommandC<GBL::ConfigPPSOutputControllerC, 806>),
     typeid(ABL::DefaultExecuteTesterC)},
    {807, 1, 5642, 5640,
     typeid(ABL::ControllerCommandC<GBL::ConfigTiltAndMeteoControllerC, 807, ABL::DefaultExecuteTesterC, 406>),
     typeid(ABL::DefaultExecuteTesterC)},
    {808, 1, 5092, 5408, typeid(ABL::ControllerCommandC<GBL::ConfigTimeInitPosControllerC, 808>),
     typeid(ABL::DefaultExecuteTesterC)},
    {809, 1, 6039, 6039, typeid(ABL::ControllerCommandC<GBL::ConfigSatSettingsControllerC, 809>),
     typeid(ABL::DefaultExecuteTesterC)},
    {811, 1, NO_TEXT, NO_TEXT, typeid(ABL::ControllerCommandC<GBL::ConfigRingBufferControllerC, 811>),
     typeid(ABL::DefaultExecuteTesterC)},
    {830, 0, NO_MENU_TEXT, NO_MENU_TEXT, typeid(GBL::GpsRefMemoryStatusCmdC), NO_TESTER},
    {831, 0, NO_TEXT, NO_TEXT, typeid(GBL::GpsRefBatteryStatusCmdC), NO_TESTER},
    {920, 2, 7897, 7898, typeid(ABL::ApplicationCommandC<GBL::UtiTransferAntennaAppC, 920>),
     typeid(ABL::DefaultExecuteTesterC)},
    // The framework's job screens.
    {940, 1, 7852, 7863, typeid(ABL::ControllerCommandC<ABL::JobManagementControllerC, 940>),
     typeid(ABL::DefaultExecuteTesterC)},
    {941, 1, 7853, 7864, typeid(ABL::ControllerCommandC<ABL::NewJobControllerC, 941>),
     typeid(ABL::DefaultExecuteTesterC)},
    {955, 0, NO_TEXT, NO_TEXT, typeid(GBL::RealTimeModeCheckCmdC), NO_TESTER},
    {958, 0, NO_MENU_TEXT, NO_MENU_TEXT, typeid(GBL::RealTimePredictionCheckCmdC), NO_TESTER},
    {964, 0, NO_TEXT, NO_TEXT, typeid(GBL::PortCheckC), NO_TESTER},
    {968, 0, NO_TEXT, NO_TEXT, typeid(GBL::ChildrenCommandC), NO_TESTER},
    {10060, 2, 5287, 5288, typeid(ABL::ApplicationCommandC<GBL::HiddenPtApplicationC, 10060, GBL::HiddenPtExecuteTesterC>),
     typeid(GBL::HiddenPtExecuteTesterC)},
    {10069, 2, 5251, 5250, typeid(ABL::ApplicationCommandC<GBL::WakeUpApplC, 10069>), typeid(ABL::DefaultExecuteTesterC)},
    // The framework's toggles: ids and texts are its own.
    {ABL::CMD_TOGGLE_TOUCH_SCREEN, 3, NO_TOKEN, NO_TOKEN,
     typeid(ABL::FunctionCommandC<&ABL::ToggleTouchScreen, ABL::CMD_TOGGLE_TOUCH_SCREEN>),
     typeid(ABL::DefaultExecuteTesterC)},
    {ABL::CMD_TOGGLE_SCREEN_ILLUM, 3, NO_TOKEN, NO_TOKEN,
     typeid(ABL::FunctionCommandC<&ABL::ToggleScreenIllumination, ABL::CMD_TOGGLE_SCREEN_ILLUM>),
     typeid(ABL::DefaultExecuteTesterC)},
};

// One combo line expected in the container: its id, the name token its factory must report and the
// exact class of the line control made.
struct ComboLineRowT {
    long id;
    unsigned short nameTok;
    std::type_index line;
};

const ComboLineRowT COMBO_LINE_ROWS[] = {
    // The framework's job lines and coordinate-system lists, made with ours.
    {60, NO_TEXT, typeid(ABL::UsageJobComboLineC)},
    {61, NO_TEXT, typeid(ABL::DtmJobComboLineC)},
    {62, NO_TEXT, typeid(ABL::JobComboLineC)},
    {70, NO_TEXT, typeid(ABL::CommonDbListLineT<70>)},
    {71, NO_TEXT, typeid(ABL::CommonDbListLineT<71>)},
    {72, NO_TEXT, typeid(ABL::CommonDbListLineT<72>)},
    {73, NO_TEXT, typeid(ABL::CommonDbListLineT<73>)},
    {74, NO_TEXT, typeid(ABL::CommonDbListLineT<74>)},
    {75, NO_TEXT, typeid(ABL::CommonDbListLineT<75>)},
    {90, 5259, typeid(GBL::ConfigSetComboLineCtrlC)},
    // The framework's point id, quality and on/off lines, made with ours.
    {150, 6970, typeid(ABL::PointIdLineCtrlC)},
    {154, 6894, typeid(ABL::QualityLineCtrlC)},
    {158, NO_TEXT, typeid(ABL::OnOffLineCtrlC)},
    {200, 6882, typeid(GBL::AntennaHtStatCtrlC)},
    {201, 6883, typeid(GBL::AntennaHtMovCtrlC)},
    {202, 6884, typeid(GBL::AtmosPresCtrlC)},
    {203, 6885, typeid(GBL::GDOPCtrlC)},
    {204, 6886, typeid(GBL::HDOPCtrlC)},
    {205, 6975, typeid(GBL::MeasuredRTKPosCtrlC)},
    {206, 6890, typeid(GBL::PDOPCtrlC)},
    {207, 6891, typeid(GBL::PercComplCtrlC)},
    {208, 6887, typeid(GBL::RelHumidCtrlC)},
    {209, 6888, typeid(GBL::StaticObsCtrlC)},
    {210, 6893, typeid(GBL::TempDryCtrlC)},
    {211, 6892, typeid(GBL::TempWetCtrlC)},
    {212, 6989, typeid(GBL::TimeAtPtCtrlC)},
    {213, 6889, typeid(GBL::VDOPCtrlC)},
    {214, 6488, typeid(GBL::AntennaComboLineC)},
    {215, 6598, typeid(GBL::HeightCtrlC)},
};

// Beside the survey base's commands, the framework's own, there with or
// without the survey base: line and area coding.
const long FRAMEWORK_COMMANDS[] = {ABL::LinesAreasManagerC::COMMAND_LINE_CODING,
                                   ABL::LinesAreasManagerC::COMMAND_AREA_CODING};

// A drive root of its own and the receiver's configurator, as the system
// has them: command 6's menu text asks the (absent) firmware, which the
// survey base's trace log records; command 24's reads the tracking mode of
// the current set.
class RegistrationTest : public ScreenTest::HeadlessScreen {
    // Members are built in the order they are declared and destroyed in reverse, so the drive root
    // is there before the configurator is built and is still there while it is torn down. Keep it
    // first.
    BSS::HAL::TEST::TestRootT m_root;
    // Before the configurator, whose tasks register with the task manager.
    struct TaskManagerT {
        // The call sits in the constructor of a member so that it runs at this place in the order,
        // after the drive root and ahead of the configurator. In the body of the fixture's
        // constructor it would come too late, as all members are built by then.
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_taskManager;
    // gtest makes a new fixture object for each test, so every test here starts with a
    // configurator of its own.
    QCF::CorvoConfiguratorC m_configurator;
};

// Looks in both directions: the count finds a registration that the table lacks, the walk over the
// rows finds one that is gone or makes another class.
TEST_F(RegistrationTest, ControllersMakeTheirScreens)
{
    // An EXPECT, not an ASSERT: when the count is off the rows are still walked, and their
    // messages can name the id that is to blame.
    EXPECT_EQ(ABL::ControllerFactoryContainerC::Instance()->GetCount(), std::size(CONTROLLER_ROWS));
    for (const ControllerRowT& row : CONTROLLER_ROWS) {
        // The unique_ptr takes over the new controller and deletes it at the end of each pass, so
        // only one of these screens exists at a time.
        std::unique_ptr<GUI::ControllerC> controller(ABL::ControllerFactoryContainerC::Instance()->CreateController(row.id));
        // This has to stop the test, because the pointer is dereferenced right below.
        ASSERT_NE(controller, nullptr) << "controller " << row.id;
        const auto& made = *controller; // typeid of the object, not of a call
        // Compares the exact dynamic class. A class derived from the expected one would fail here,
        // where a dynamic_cast would accept it.
        EXPECT_EQ(std::type_index(typeid(made)), row.controller) << "controller " << row.id;
    }
}

// Goes from the factory to the command it makes and on to the tester that the command makes, since
// each of the three carries a part of the registration.
TEST_F(RegistrationTest, CommandsHaveTheirTypeTokensAndTester)
{
    // The framework's own commands are checked for their presence only. They stand outside
    // COMMAND_ROWS but are in the same container, so the count below has to add them.
    for (const long id : FRAMEWORK_COMMANDS) {
        EXPECT_NE(ABL::CommandFactoryContainerC::Instance()->GetFactory(id), nullptr) << "command " << id;
    }
    // 50 rows and the 2 framework commands, so 52 factories are expected. A command registered
    // under an id without a row shows up here and nowhere else in this test.
    EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->GetCount(), std::size(COMMAND_ROWS) + std::size(FRAMEWORK_COMMANDS));
    for (const CommandRowT& row : COMMAND_ROWS) {
        // Borrowed from the container and not deleted here, in contrast to the command and the
        // tester made further down, which the test owns.
        ABL::CommandFactoryI* factory = ABL::CommandFactoryContainerC::Instance()->GetFactory(row.id);
        ASSERT_NE(factory, nullptr) << "command " << row.id;
        EXPECT_EQ(factory->GetCommandType(), row.type) << "command " << row.id;
        // Holds for every row, so the application id has no column. A command registered with
        // another one would need a column of its own in the table.
        EXPECT_EQ(factory->GetApplId(), 0u) << "command " << row.id;
        // Rows with NO_TOKEN skip both texts, but their type, command class and tester are still
        // checked.
        if (row.listTok != NO_TOKEN) {
            EXPECT_EQ(factory->GetListTok(), row.listTok) << "command " << row.id;
            EXPECT_EQ(factory->GetMenuTok(), row.menuTok) << "command " << row.id;
        }
        // Made by the factory directly, so the factory that answered for the type and tokens is
        // also the one whose product is examined.
        const std::unique_ptr<UTL::CommandI> command(factory->CreateCommandObject());
        ASSERT_NE(command, nullptr) << "command " << row.id;
        const auto& made = *command; // typeid of the object, not of a call
        EXPECT_EQ(std::type_index(typeid(made)), row.command) << "command " << row.id;
        // The object must know its id by itself: a factory registered under one id that makes the
        // command of another is caught here, even if the table's class column had the same slip.
        EXPECT_EQ(command->GetCommandId(), row.id);
        const std::unique_ptr<UTL::ExecuteTesterI> tester = command->CreateExecuteTester();
        // Has to come before the null check below: for a plain command a null tester is the right
        // answer, and the loop goes on with the next row. A tester that turns up unexpectedly is
        // reported as a failure.
        if (row.tester == NO_TESTER) {
            EXPECT_EQ(tester, nullptr) << "command " << row.id;
            continue;
        }
        ASSERT_NE(tester, nullptr) << "command " << row.id;
        const auto& madeTester = *tester; // typeid of the object, not of a call
        EXPECT_EQ(std::type_index(typeid(madeTester)), row.tester) << "command " << row.id;
    }
}

// The same two-way check for the combo lines: the count for lines without a row, the rows for
// lines that are absent or of another class.
TEST_F(RegistrationTest, ComboLinesMakeTheirLines)
{
    EXPECT_EQ(ABL::ComboLineFactoryContainerC::Instance()->GetCount(), std::size(COMBO_LINE_ROWS));
    for (const ComboLineRowT& row : COMBO_LINE_ROWS) {
        const ABL::ComboLineFactoryI* factory = ABL::ComboLineFactoryContainerC::Instance()->GetFactory(row.id);
        ASSERT_NE(factory, nullptr) << "combo line " << row.id;
        EXPECT_EQ(factory->GetNameTok(), row.nameTok) << "combo line " << row.id;
        // Like the application id of the commands, the value is the same for every row and
        // therefore has no column.
        EXPECT_EQ(factory->GetValue(), 0) << "combo line " << row.id;
        // Made through the container by id, not from the factory fetched above, so the container's
        // own way of creating a line is covered too.
        std::unique_ptr<GUI::ComboLineCtrlC> line(ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(row.id));
        ASSERT_NE(line, nullptr) << "combo line " << row.id;
        const auto& made = *line; // typeid of the object, not of a call
        EXPECT_EQ(std::type_index(typeid(made)), row.line) << "combo line " << row.id;
    }
}

// The keys of the table as the load probe names them.
std::vector<std::string> tableKeys()
{
    // The letter in front keeps the three id ranges apart, as the same number can occur in more
    // than one: 201 is both a command and a combo line and gives "m201" and "l201".
    std::vector<std::string> keys;
    for (const ControllerRowT& row : CONTROLLER_ROWS) {
        keys.push_back("c" + std::to_string(row.id));
    }
    // Includes the framework's toggles, which have rows, but not FRAMEWORK_COMMANDS: those are
    // there in every state of the library and enter the expected text only through the counts.
    for (const CommandRowT& row : COMMAND_ROWS) {
        keys.push_back("m" + std::to_string(row.id));
    }
    for (const ComboLineRowT& row : COMBO_LINE_ROWS) {
        keys.push_back("l" + std::to_string(row.id));
    }
    // 45 controllers, 50 commands and 29 combo lines give 124 keys, in the order of the tables.
    // The load test uses this order twice, for the probe's arguments and for the expected text.
    return keys;
}

// Needs a process of its own: this program links the library, so its registrations are already in
// the containers here and a state before the load can't be seen. That is also why the test has no
// fixture.
TEST(RegistrationLoadTest, LoadingRegistersTheTableAndUnloadingWithdrawsIt)
{
    // The link /proc/self/exe leads to the running test program, so the probe is found beside it
    // whatever the working directory is.
    const std::filesystem::path probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "surveybase_loadprobe";
    TestSupport::TempDir dir("loadprobe");
    const std::filesystem::path output = dir.path() / "probe.txt";
    // The module to load comes first, then the keys to look for.
    std::vector<std::string> arguments = {TestSupport::builtModule("surveybase").string()};
    const std::vector<std::string> keys = tableKeys();
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    {
        // The block ends the child object's life before the output is read for the final
        // comparison.
        TestSupport::ChildProcess child(probe, arguments, TestSupport::environmentWith({}), output);
        const std::optional<int> status = child.wait(120000);
        // An empty status means that the probe had not ended within the bound, and the next line
        // may not dereference it.
        ASSERT_TRUE(status.has_value()) << "the probe did not end";
        // The status is the raw one of a wait call: WEXITSTATUS means something only after
        // WIFEXITED said that the process ended normally. A probe killed by a signal fails here
        // too, and the message shows what it had written until then.
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TestSupport::readText(output);
    }
    // Every key brings its own leading space, so the list can follow the last count directly: " c0
    // c3 c4" and so on.
    std::string all;
    for (const std::string& key : keys) {
        all += " " + key;
    }
    std::ostringstream loaded;
    // The counts of controllers, commands and combo lines while the library is not registered: " 0
    // 2 0", the 2 being the line and area coding commands. The line break is included, which
    // loaded's text lacks.
    const std::string framework = " 0 " + std::to_string(std::size(FRAMEWORK_COMMANDS)) + " 0\n";
    // Begins "loaded 45 52 29" and goes on with all the keys. The 52 counts the framework's two
    // commands although no key names them.
    loaded << "loaded " << std::size(CONTROLLER_ROWS) << ' ' << std::size(COMMAND_ROWS) + std::size(FRAMEWORK_COMMANDS)
           << ' ' << std::size(COMBO_LINE_ROWS) << all;
    // Eight lines: before, loaded, unloaded, loaded, kept, loaded, kept, released. "kept" is an
    // unload while another holder still has the library mapped. Static constructors and
    // destructors don't run again as long as a library stays mapped, so the counts after "kept"
    // and the load that follows it hold only if registering and withdrawing don't depend on them
    // alone. The pieces after loaded's text start with a line break because it ends without one.
    const std::string expected = "before" + framework + loaded.str() + "\nunloaded" + framework + loaded.str() +
                                 "\nkept" + framework + loaded.str() + "\nkept" + framework + "released" + framework;
    // Compares the whole text, so a changed order, an additional line or a key left over after an
    // unload fails as much as a wrong count.
    EXPECT_EQ(TestSupport::readText(output), expected);
}

} // namespace GblRegistrationTests
