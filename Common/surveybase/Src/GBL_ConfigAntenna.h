#pragma once
// The antenna page (controller 400, command 201): the antenna the receiver
// uses and the static and moving antenna heights of a configuration set,
// kept in the set's antenna item. The chosen antenna's vertical and
// horizontal offsets from the antenna list are shown beside them.
//
// Everything the page decides it reads from the set it was handed: a set in
// reference mode hides the moving height (the receiver does not move), even
// when the active set is a rover's. While the sensor is activated the page
// shows the values and allows no change.
//
// CONT stores the item into the set; a store the set refuses is shown on the
// message line and the page stays open. SHIFT F6 leaves without storing.
#include "GBL_AntennaManagementComboLine.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_ConfigPageController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigAntennaModelC : public ABL::ConfigModelC {
public:
    bool IsReadOnly() const { return m_readOnly; }
    bool IsReference() const { return m_reference; }
    const QCF::AntennaConfigC& GetAntennaHeights() const { return m_antenna; }
    void SetAntennaHeights(const QCF::AntennaConfigC& antenna) { m_antenna = antenna; }

    // The set's antenna item (a failed read is logged and the defaults
    // stay), its real-time mode and whether the sensor is activated. True.
    [[nodiscard]] bool LoadConfigData() override;
    // Stores and activates the item in the set; whether the set took it.
    [[nodiscard]] bool StoreConfigData() override;

private:
    bool m_readOnly = false;
    bool m_reference = false;
    QCF::AntennaConfigC m_antenna;
};

class ConfigAntennaDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Apart from the page's own id (ConfigPageControllerC::PAGE_ID).
    enum LineIdT : long {
        LINE_ANTENNA = 11,
        LINE_STATIC_HEIGHT,
        LINE_VERTICAL_OFFSET,
        LINE_MEAS_TYPE,
        LINE_HORIZONTAL_OFFSET,
        LINE_MOVING_HEIGHT
    };
    enum MeasTypeT : long { MT_Vertical = 0, MT_Slope = 1 };

    explicit ConfigAntennaDlgC(ConfigAntennaModelC* model);
    ~ConfigAntennaDlgC() override;

    void RefreshControls() override;
    // The chosen antenna's name, both heights and the measurement type into
    // the model's item; the model is marked modified.
    void UpdateData() override;
    void OnShow() override;

private:
    ConfigAntennaModelC* Model() const { return static_cast<ConfigAntennaModelC*>(GetModel()); }
    void OnAntennaChanged(unsigned short event, unsigned long param);
    void OnMeasTypeChanged(unsigned short event, unsigned long param);
    // The chosen antenna's offsets, or empty lines without one; whether
    // there is one.
    bool ShowOffsets();

    AntennaComboLineC* m_antenna;
    GUI::ComboLineCtrlC* m_staticHeight;
    GUI::ComboLineCtrlC* m_verticalOffset;
    GUI::ComboLineCtrlC* m_measType;
    GUI::ComboLineCtrlC* m_horizontalOffset;
    GUI::ComboLineCtrlC* m_movingHeight;
    OBS::ObserverC m_antennaObserver;
    OBS::ObserverC m_measTypeObserver;
};

class ConfigAntennaControllerC : public ABL::ConfigPageControllerC {
public:
    ConfigAntennaControllerC();

protected:
    GUI::StandardDialogC* CreatePage(ABL::ConfigModelC* model) const override;
};

} // namespace GBL
