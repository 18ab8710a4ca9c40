#pragma once
// The framework's satellite status screen: a list of the satellites with
// their elevation, azimuth, signal strengths and use in the position, and a
// page with the summary text, refreshed once a second from a model that
// the system fills.
//
// Decisions of this stand-in:
// - GPSSatModelC holds what the list shows, per satellite (record i for
//   satellite number i + 1) as the system copies it in, and the order of the
//   list; its two operations answer the elevation mask (radians; false when
//   none is known) and the summary text.
// - GPSSatelliteControllerC owns its model. When first shown it makes a
//   tabbed dialog with the list ("Satellites") and the summary ("General"),
//   asks the system to fill the model (FillSatelliteStatus) and shows it;
//   then once a second again. A refresh writes the shown page only, and
//   renews the texts of its lines in place (lines come and go at the end
//   when the number of satellites changes), so scroll position and focus
//   stay; choosing a tab refreshes at once. A refresh whose fill fails
//   keeps the pages as they are. F1 CONT closes the screen with code 1.
// - The list has a heading and one line per satellite in the model's
//   order that the rover or the reference tracks (flag bits 5 and 6):
//   number, elevation and azimuth in the user's angle unit with one
//   decimal ("-" while unknown, flag bit 0), the rover's signal strengths on
//   both frequencies in whole dB-Hz, and "*" when the position uses the
//   satellite. A satellite below the elevation mask is marked with "v".
// - The summary page shows the summary text line by line.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_Timer.h"
#include "utilkit/String.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ABL {

class GPSSatModelC : public GUI::ModelC {
public:
    static constexpr unsigned SATELLITES = 32;
    // Flag bits of a satellite record.
    static constexpr uint8_t FLAG_POSITION_KNOWN = 0x01;
    static constexpr uint8_t FLAG_ROVER_TRACKED = 0x20;
    static constexpr uint8_t FLAG_REFERENCE_TRACKED = 0x40;

    struct SatelliteT {
        uint8_t flags = 0;
        uint8_t value = 0;
        float elevation = 0.0f; // radians
        float azimuth = 0.0f;
        float roverStrength[2] = {};
        uint8_t usedL1 = 0;
        uint8_t usedL2 = 0;
        float referenceStrength[2] = {};
    };

    ~GPSSatModelC() override = default;
    [[nodiscard]] virtual bool GetElevationMask(double* radians) = 0;
    virtual StringC GetSummaryText() = 0;

    const SatelliteT& GetSatellite(unsigned index) const { return m_satellites.at(index); }
    // Satellite numbers in the list's order.
    const std::array<uint8_t, SATELLITES>& GetOrder() const { return m_order; }

protected:
    uint8_t m_almanacTimeKnown = 0;
    uint32_t m_almanacTime[2] = {}; // GPS week, milliseconds of the week
    std::array<SatelliteT, SATELLITES> m_satellites{};
    std::array<uint8_t, SATELLITES> m_order{};
    uint8_t m_realTime = 0;
    uint16_t m_referenceToken = 0;
};

class GPSSatelliteControllerC : public OBS::CommandC, public GUI::TabbedControllerC, public GUI::TimerC {
public:
    ~GPSSatelliteControllerC() override;
    GPSSatelliteControllerC(const GPSSatelliteControllerC&) = delete;
    GPSSatelliteControllerC& operator=(const GPSSatelliteControllerC&) = delete;

    void OnInitController() override;
    void OnF1Pressed() override;
    GPSSatModelC* GetSatModel() const { return m_model; }

protected:
    // Takes the model (not null).
    explicit GPSSatelliteControllerC(GPSSatModelC* model);
    // Fills the model from the system; false when there is no status.
    [[nodiscard]] virtual bool FillSatelliteStatus() = 0;

private:
    class TextPageC;
    class TabsC;

    void Refresh();
    void OnTick(unsigned short event, unsigned long param);

    GPSSatModelC* m_model;
    GUI::TabbedDialogC* m_tabs = nullptr;
    TextPageC* m_list = nullptr;
    TextPageC* m_summary = nullptr;
    OBS::ObserverC m_tick;
};

} // namespace ABL
