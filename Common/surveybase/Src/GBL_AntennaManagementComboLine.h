#pragma once
// The antenna choice of the configuration pages and the begin panels: a
// combo line (info line 214) whose choice box lists the antennas of the
// receiver's antenna list by their display names and first stands on the
// antenna the line's configuration set names, the receiver's own antenna
// or the reference station's.
//
// The line's configuration set (empty: the active user set) is the set the
// box reads the configured name from and the set its model writes the
// chosen antenna into (AntennaMgtModelC).
#include "GBL_AntennaManagementModel.h"

#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

namespace GBL {

class AntennaComboBoxCtrlC;

class AntennaComboLineC : public GUI::ComboLineCtrlC {
public:
    enum AntennaKindT { AK_Receiver = 0, AK_Reference = 1 };

    static constexpr long COMBO_LINE_ID = 214;
    static constexpr unsigned short TOK_ANTENNA = 6488;

    AntennaComboLineC();

    // Each does nothing (answers empty, false) when the line's input is not
    // an antenna box.
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy);
    void SetAntennaKind(AntennaKindT kind);
    // Lists offer "no antenna" as their first entry.
    void AddUnknownAntennaEntry();
    // The chosen antenna becomes the configured one of the line's set; the
    // "no antenna" entry changes nothing.
    void Activate();
    // The chosen antenna; empty for none.
    AntennaMgtModelC::AntennaPtrT GetAntenna();
    // Its stored name; empty for none or when its record cannot be read.
    StringC GetAntennaName();
    // Whether the list holds an antenna stored under `name`; the choice stays.
    [[nodiscard]] bool SetAntenna(const StringC& name);

private:
    AntennaComboBoxCtrlC* Box() const;
};

class AntennaComboBoxCtrlC : public OBS::CommandC, public GUI::ComboBoxCtrlC, public GUI::ModelHandlerC {
public:
    // Item 0 is "no antenna" when the model offers it; the antennas follow
    // by their place in the list.
    static constexpr unsigned short TOK_UNKNOWN = 6528;

    // `line` is the line the box is the input of: a choice handed back from
    // the antenna list's screen is announced on its subject
    // (GUI::ComboLineCtrlC::EV_CHANGED, the line's id), as the line announces
    // any new choice.
    explicit AntennaComboBoxCtrlC(GUI::ComboLineCtrlC& line);

    AntennaMgtModelC* GetAntennaModel() const { return static_cast<AntennaMgtModelC*>(GetModel()); }
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy);
    void SetAntennaKind(AntennaComboLineC::AntennaKindT kind) { m_eKind = kind; }
    void Activate();

    // Fills the box and stands on the configured antenna (when the reload
    // flag is set, else on the antenna chosen before).
    void OnPreShow() override;
    // The model's current antenna becomes the chosen one.
    void UpdateModelWithCurrentSelection();

private:
    void FillComboBox();
    // The configured antenna's stored name in the line's set.
    StringC ConfiguredName();
    // The model handed back a choice.
    void OnApplObserver(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC& m_line;
    OBS::ObserverC m_oApplObserver;
    bool m_bReload = true;
    CCF::ConfigSetProxyPtrT m_spConfigSetProxy;
    AntennaComboLineC::AntennaKindT m_eKind = AntennaComboLineC::AK_Receiver;
};

} // namespace GBL
