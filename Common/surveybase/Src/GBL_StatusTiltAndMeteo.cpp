/*
 * Fills a status page with the latest reading of the first configured tilt or meteo sensor. The
 * controller's constructor sets the model; OnInitController writes the variant into it and only
 * then adds the dialog, because OnInitDialog picks its lines by that variant. The first fill and
 * the data events both end in Update, which looks up the port in the configuration, fetches the
 * reading and the device on that port, and writes the lines. Update reads the variant again each
 * time, so it has to stay as it was when the lines were made.
 */
#include "GBL_StatusTiltAndMeteo.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "os/FixedText.h"
#include "uikit/GUI_EditCtrl.h"

namespace GBL {

namespace {

constexpr unsigned short STATUS_TILT_AND_METEO_TOK_CONT = 6225;
// The identification a sensor sends, in characters.
constexpr std::size_t IDENTIFICATION_CHARACTERS = 10;
// The serial number a sensor proxy is asked for, in characters.
constexpr unsigned short SERIAL_CHARACTERS = 17;

// The port of the first configured sensor of the variant; false when none
// is configured.
bool ConfiguredPort(bool tilt, unsigned short& port)
{
    // Both sets are constructed but only the variant's own is read. A failed read is reported by
    // Expect and still goes on to the empty check below.
    const QCF::MeteoTiltConfigC* sensors = nullptr;
    QCF::TiltConfigC tiltItem;
    QCF::MeteoConfigC meteoItem;
    if (tilt) {
        (void)Expect(tiltItem.get() == CPI::RC_OK, __FILE__, __LINE__, "0==oTiltConfig.get()");
        sensors = &tiltItem;
    } else {
        (void)Expect(meteoItem.get() == CPI::RC_OK, __FILE__, __LINE__, "0==oMeteoConfig.get()");
        sensors = &meteoItem;
    }
    if (sensors->m_vecItems.empty()) {
        return false;
    }
    // With several sensors configured the first one wins. `port` is written on this path only, so
    // the caller may use it only after true.
    port = sensors->m_vecItems.front().getPort();
    return true;
}

// Gives the text token of the sensor's type, or 0 for a type not listed, which Update turns into
// an empty text.
unsigned short TypeToken(unsigned short deviceType)
{
    switch (deviceType) {
    case QCF::ITF::TiltMD900TProxyC::DEVICE_TYPE:
        return 4437;
    case QCF::ITF::TiltDMCSXProxyC::DEVICE_TYPE:
        return 4438;
    case QCF::ITF::Met3ProxyC::DEVICE_TYPE:
        return 4439;
    default:
        return 0;
    }
}

// Shows `value` when `valid`, else empties the line.
void ShowValue(GUI::ComboLineCtrlC* line, bool valid, double value)
{
    if (valid) {
        StatusLines::ShowNumber(line, value);
    } else {
        // Clearing matters on a renewal: without it the number of an earlier reading would stay on
        // the line.
        line->SetEmptyAllowed(true);
        StatusLines::Clear(line);
    }
}

} // namespace

// The observer is bound to its handler here but attached to a subject only in OnInitDialog, once a
// status controller is known to exist.
StatusTiltAndMeteoDlgC::StatusTiltAndMeteoDlgC(StatusTiltAndMeteoModelC* model)
    : m_dataObserver(&StatusTiltAndMeteoDlgC::OnTiltMeteoData, this)
{
    (void)SetModel(model); // a page takes any model
    SetCaptionTok(6915);
}

GUI::ComboLineCtrlC* StatusTiltAndMeteoDlgC::AddLine(long id, unsigned short label,
                                                     GUI::ComboLineCtrlC::InputControlT kind)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(*this, label, kind);
    line->SetId(id);
    return line;
}

void StatusTiltAndMeteoDlgC::OnInitDialog()
{
    // Without a status controller no line is made. m_name then stays null, which is how Update
    // knows there is nothing to fill.
    QSC::STA::CorvoStatusControllerC* status = CorvoStatusController();
    if (status == nullptr) {
        return;
    }
    m_dataObserver.AttachHandle(status->getDataDeviceSubject());
    // The lines of the other variant are never made and their members stay null.
    const auto* model = dynamic_cast<const StatusTiltAndMeteoModelC*>(GetModel());
    const bool tilt = model != nullptr && model->IsTilt();
    m_name = AddLine(LINE_NAME, 5540, GUI::ComboLineCtrlC::IC_String);
    (void)InsertEmptyLine();
    m_type = AddLine(LINE_TYPE, 5565, GUI::ComboLineCtrlC::IC_String);
    m_identification = AddLine(LINE_IDENTIFICATION, 7926, GUI::ComboLineCtrlC::IC_String);
    (void)InsertEmptyLine();
    if (tilt) {
        m_tiltTemperature = AddLine(LINE_TILT_TEMPERATURE, 7521, GUI::ComboLineCtrlC::IC_Temperature);
    }
    m_time = AddLine(LINE_TIME, 4422, GUI::ComboLineCtrlC::IC_Time);
    if (tilt) {
        // The second angle stands above the first; Update fills it from tiltE and the first from
        // tiltN.
        m_secondAngle = AddLine(LINE_SECOND_ANGLE, 4423, GUI::ComboLineCtrlC::IC_Float);
        m_secondAngle->GetValueInputCtrl()->SetDecimalPlaces(2);
        m_firstAngle = AddLine(LINE_FIRST_ANGLE, 4424, GUI::ComboLineCtrlC::IC_Float);
        m_firstAngle->GetValueInputCtrl()->SetDecimalPlaces(2);
    } else {
        m_pressure = AddLine(LINE_PRESSURE, 4421, GUI::ComboLineCtrlC::IC_Pressure);
        m_meteoTemperature = AddLine(LINE_METEO_TEMPERATURE, 7521, GUI::ComboLineCtrlC::IC_Temperature);
        m_humidity = AddLine(LINE_HUMIDITY, 6887, GUI::ComboLineCtrlC::IC_Value);
        m_humidity->GetValueInputCtrl()->SetUnitStr(u"%");
        m_humidity->GetValueInputCtrl()->SetRangeStd(0.0, 100.0);
    }
    // Event 0 names no port and so passes the port check in Update, which lets the page show a
    // reading before new data arrives.
    Update(0);
}

void StatusTiltAndMeteoDlgC::OnTiltMeteoData(unsigned short event, unsigned long)
{
    // The event number is the port that delivered the data.
    Update(event);
}

void StatusTiltAndMeteoDlgC::Update(unsigned short event)
{
    const auto* model = dynamic_cast<const StatusTiltAndMeteoModelC*>(GetModel());
    if (model == nullptr || m_name == nullptr) {
        return;
    }
    const bool tilt = model->IsTilt();
    unsigned short port = 0;
    // With the sensor configured on port 2, events 0 and 2 go on and event 3 ends here. The port
    // is looked up on each call, so a changed configuration counts from the next event.
    if (!ConfiguredPort(tilt, port) || (event != 0 && event != port)) {
        return; // no sensor, or the data of another device
    }
    QSC::STA::CorvoStatusControllerC* status = CorvoStatusController();
    if (status == nullptr) {
        return;
    }
    QDV::QDV_DATA reading;
    (void)Expect(status->getDeviceData(port, reading) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK==poCorvoStatusController->getDeviceData(ucPortNum, oTiltMeteoData)");
    CCF::PortDeviceConfigC ports;
    (void)ports.get(); // a set that does not read has no device on the port
    // `device` has to stay in scope to the end of the method, as `sensor` below is only a plain
    // pointer to the same object.
    const CCF::PortDeviceConfigC::DeviceProxyPtrT device = ports.getDeviceOnPort(static_cast<short>(port));
    QCF::ITF::SensorProxyI* sensor = nullptr;
    if (tilt) {
        sensor = dynamic_cast<QCF::ITF::TiltProxyC*>(device.get());
    } else {
        sensor = dynamic_cast<QCF::ITF::MeteoProxyC*>(device.get());
    }
    // A port without a device ends here too, since the cast of a null pointer gives null. The
    // lines keep what they showed before.
    if (sensor == nullptr) {
        return; // no sensor of this variant on the port
    }

    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    StatusLines::ShowText(m_name, StringC(name));
    const unsigned short typeToken = TypeToken(device->getDeviceType());
    StatusLines::ShowText(m_type, typeToken != 0 ? StringC(0, typeToken) : StringC());

    // Texts of the sensor land in buffers of their size plus the terminator:
    // a longer answer is cut.
    char identification[SERIAL_CHARACTERS + 1] = {};
    // The identification in the reading goes first; the proxy is asked for its serial number only
    // when the reading has none. A result other than 0 empties the buffer, so that no partial
    // answer is shown.
    if (reading.sensorIdValid != 0) {
        OS::copyText(identification, reading.sensorId, IDENTIFICATION_CHARACTERS);
    } else if (sensor->getSerialNo(identification, SERIAL_CHARACTERS) != 0) {
        identification[0] = '\0';
    }
    // Index 17 is the last of the 18 characters, so the text ends inside the buffer whichever
    // branch filled it.
    identification[SERIAL_CHARACTERS] = '\0';
    StatusLines::ShowAscii(m_identification, identification);

    // A time of 0 milliseconds counts as no time and empties the line.
    if (reading.time.getAsMilliseconds() != 0) {
        StatusLines::ShowTime(m_time, BSS::TIM::ModJulC(reading.time).getDate());
    } else {
        StatusLines::Clear(m_time);
    }
    // These branches must match those in OnInitDialog: a line of the other variant is a null
    // pointer, and ShowValue does not check for that.
    if (tilt) {
        ShowValue(m_tiltTemperature, reading.temperatureValid != 0, reading.temperature);
        ShowValue(m_secondAngle, reading.tiltEValid != 0, reading.tiltE);
        ShowValue(m_firstAngle, reading.tiltNValid != 0, reading.tiltN);
    } else {
        ShowValue(m_pressure, reading.pressureValid != 0, reading.pressure);
        ShowValue(m_meteoTemperature, reading.temperatureValid != 0, reading.temperature);
        ShowValue(m_humidity, reading.humidityValid != 0, reading.humidity);
    }
}

// The model is set here so that OnInitController finds it when it stores the variant.
StatusTiltAndMeteoControllerC::StatusTiltAndMeteoControllerC()
{
    (void)Expect(GUI::ControllerC::SetModel(new StatusTiltAndMeteoModelC), __FILE__, __LINE__,
                 "GUI::ControllerC::SetModel(poModel)");
    SetFunctionKey(GUI::FK_F1, FKDef(STATUS_TILT_AND_METEO_TOK_CONT, this));
}

void StatusTiltAndMeteoControllerC::OnInitController()
{
    auto* model = dynamic_cast<StatusTiltAndMeteoModelC*>(GetModel());
    if (model != nullptr) {
        // Only type 421 gives the tilt variant; any other type, 407 among them, gives the meteo
        // lines.
        model->SetTilt(GetType() == TYPE_TILT);
    }
    (void)Expect(AddDialog(DIALOG_ID, new StatusTiltAndMeteoDlgC(model), true), __FILE__, __LINE__,
                 "AddDialog( 0, poStatusTiltAndMeteoDlg, true )");
    (void)SetActiveDialog(DIALOG_ID); // the dialog was just added: taken
    if (GetType() == TYPE_TILT) {
        SetTitleTok(0, 5441);
        // GetDialog is checked for null because a failed AddDialog above is reported but does not
        // end the method.
        if (GUI::BaseDialogC* dialog = GetDialog(DIALOG_ID)) {
            dialog->SetHelpTok(4419);
        }
    } else if (GetType() == TYPE_METEO) {
        SetTitleTok(0, 5442);
        if (GUI::BaseDialogC* dialog = GetDialog(DIALOG_ID)) {
            dialog->SetHelpTok(4418);
        }
    }
    GUI::ControllerC::OnInitController();
}

void StatusTiltAndMeteoControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // a controller closes once: a second press finds it closed
}

} // namespace GBL
