#pragma once
// The status screen of the external tilt sensor (controller 421, command
// 416) or meteo sensor (controller 407, command 407) on a serial port: the
// device's name, type and identification, the time of its latest reading
// and its values (temperature and two tilt angles, or pressure, temperature
// and humidity), renewed whenever the sensor on the configured port
// delivers data. The controller's type chooses the variant.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace GBL {

class StatusTiltAndMeteoModelC : public GUI::ModelC {
public:
    void SetTilt(bool tilt) { m_tilt = tilt; }
    bool IsTilt() const { return m_tilt; }

private:
    bool m_tilt = false;
};

class StatusTiltAndMeteoDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_NAME = 1, LINE_TYPE, LINE_IDENTIFICATION, LINE_TILT_TEMPERATURE, LINE_TIME, LINE_SECOND_ANGLE,
        LINE_FIRST_ANGLE, LINE_PRESSURE, LINE_METEO_TEMPERATURE, LINE_HUMIDITY
    };

    explicit StatusTiltAndMeteoDlgC(StatusTiltAndMeteoModelC* model);

    void OnInitDialog() override;

private:
    void OnTiltMeteoData(unsigned short event, unsigned long param);
    // Shows the reading of the configured sensor's port; `port` not 0 is
    // the port that has new data.
    void Update(unsigned short port);
    GUI::ComboLineCtrlC* AddLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind);

    OBS::ObserverC m_dataObserver;
    GUI::ComboLineCtrlC* m_name = nullptr;
    GUI::ComboLineCtrlC* m_type = nullptr;
    GUI::ComboLineCtrlC* m_identification = nullptr;
    GUI::ComboLineCtrlC* m_tiltTemperature = nullptr;
    GUI::ComboLineCtrlC* m_time = nullptr;
    GUI::ComboLineCtrlC* m_secondAngle = nullptr;
    GUI::ComboLineCtrlC* m_firstAngle = nullptr;
    GUI::ComboLineCtrlC* m_pressure = nullptr;
    GUI::ComboLineCtrlC* m_meteoTemperature = nullptr;
    GUI::ComboLineCtrlC* m_humidity = nullptr;
};

class StatusTiltAndMeteoControllerC : public GUI::ControllerC {
public:
    static constexpr long TYPE_TILT = 421;
    static constexpr long TYPE_METEO = 407;
    static constexpr long DIALOG_ID = 0;

    StatusTiltAndMeteoControllerC();

    void OnInitController() override;
    void OnF1Pressed() override;
};

} // namespace GBL
