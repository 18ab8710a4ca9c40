#pragma once
// The time zone page (controller 422, command 808): the zone of the time
// item (system item 10) of the set the page's model names, with the local
// time and date of the zone chosen on the line, shown afresh every second
// while the page is shown.
//
// Local time is the receiver's GPS time turned into UTC (its leap seconds)
// and moved by the zone's shift. CONT stores the chosen zone; a set that
// refuses it keeps the page open, saying so. SHIFT+F6 leaves without
// storing.
#include "appframe/ABL_ConfigModel.h"
#include "ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigPageController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Timer.h"

#include <cstdint>

namespace GBL {

class ConfigTimeInitPosModelC : public ABL::ConfigModelC {
public:
    uint16_t GetTimeZone() const { return m_uiTimeZone; }
    void SetTimeZone(uint16_t zone) { m_uiTimeZone = zone; }

    // The page reads the zone when it is shown; nothing to load here.
    // The chosen zone into the time item of the model's set with its check;
    // true when the set took it.
    [[nodiscard]] bool StoreConfigData() override;

private:
    uint16_t m_uiTimeZone = 0;
};

class ConfigTimeInitPosDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Apart from the ids the screens give their pages (1 and up).
    enum LineIdT : long { LINE_ZONE = 11, LINE_TIME = 12, LINE_DATE = 13 };
    static constexpr long REFRESH_MS = 1000;

    explicit ConfigTimeInitPosDlgC(ConfigTimeInitPosModelC* model);
    ~ConfigTimeInitPosDlgC() override;

    // The stored zone on the line, with its time and date.
    void OnDialogActivated() override;
    void RefreshControls() override;
    // The chosen zone into the model, which is marked modified.
    void UpdateData() override;
    // The time and date of the chosen zone.
    void OnTimeZoneChanged(unsigned short event, unsigned long data);
    void OnTimer(unsigned short event, unsigned long data);

    // The text of a zone on the line ("-4:30", "0:00", "+13:00").
    static StringC ZoneText(uint8_t zone);

protected:
    void OnShown(bool shown) override;

private:
    ConfigTimeInitPosModelC* Model() const { return dynamic_cast<ConfigTimeInitPosModelC*>(GetModel()); }
    // The zone of the time item of the model's set; its default when the
    // set has none.
    uint16_t StoredZone() const;

    GUI::ComboLineCtrlC* m_zone;
    GUI::ComboLineCtrlC* m_time;
    GUI::ComboLineCtrlC* m_date;
    GUI::TimerC m_timer;
    OBS::ObserverC m_zoneObserver;
    OBS::ObserverC m_timerObserver;
};

class ConfigTimeInitPosControllerC : public ABL::ConfigPageScreenC<ConfigTimeInitPosModelC, ConfigTimeInitPosDlgC> {
public:
    static constexpr unsigned short TOK_QUIT = ABL::TOK_QUIT;

protected:
    void OnInitController() override;
};

} // namespace GBL
