#pragma once
// The additional real-time options, behind F2 of the real-time mode page:
// a General tab (the rover's or the reference's options) and an NTRIP tab
// (the client's or the server's settings) over one options model. The
// General tab's Use-NTRIP choice switches the NTRIP tab's lines (and the
// client's source-table key) at once. CONT refuses incomplete NTRIP
// settings while NTRIP is used (977, on the NTRIP tab's empty line), then
// hands the NTRIP texts and the General tab's values to the real-time mode
// page's model, NTRIP first; a General tab whose store is refused is said
// and the screen stays.
#include "GBL_ConfigAddOptionsModel.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TabbedDialog.h"

namespace GBL {

class ConfigNtripControllerC;
class ConfigAddRoverOptionsControllerC;
class ConfigAddRefOptionsControllerC;

class ConfigAddOptTabbedControllerC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    enum TabT : int { TAB_General = 0, TAB_Ntrip = 1 };
    static constexpr unsigned long MSG_NTRIP_INCOMPLETE = 977;

    ~ConfigAddOptTabbedControllerC() override;

    // The real-time mode page's model, handed to both tabs before the
    // screen is shown.
    void SetRtmModel(ConfigRealTimeModeModelC* model);
    ConfigAddOptionsModelC* GetOptionsModel() const { return static_cast<ConfigAddOptionsModelC*>(GetModel()); }
    ConfigNtripControllerC* GetNtripPage() const;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnF1Pressed() override;

protected:
    explicit ConfigAddOptTabbedControllerC(ConfigAddOptionsModelC* model);
    // Adds the General tab over the options model, whose Use-NTRIP choice
    // the screen follows, and the NTRIP tab in the variant's mode; the
    // screen's title stands over both.
    void AddTabs(GUI::ControllerC* general, OBS::SubjectC* useNtrip, int ntripMode, unsigned short title);

    // The General tab: its model handover, its store with the hand-over to
    // the real-time mode model (false when refused), and its Use-NTRIP line.
    virtual void SetGeneralRtmModel(ConfigRealTimeModeModelC* model) = 0;
    [[nodiscard]] virtual bool StoreGeneralPage() = 0;
    virtual int GetGeneralUseNtrip() const = 0;
    // The NTRIP tab's source-table key was pressed.
    virtual void OnNtripSourceTableRequested() {}
    // Both tabs into the real-time mode model, NTRIP first; a refused store
    // is said and leaves that model as it was.
    [[nodiscard]] bool StoreTabs();

private:
    void OnUseNtripChanged(unsigned short event, unsigned long useNtrip);
    void OnSourceTableRequested(unsigned short event, unsigned long param);
    void FollowUseNtrip(bool useNtrip);

    OBS::ObserverC m_useNtripObserver;
    OBS::ObserverC m_sourceTableObserver;
};

class ConfAddRoverOptTabbedControllerC : public ConfigAddOptTabbedControllerC {
public:
    ConfAddRoverOptTabbedControllerC();
    ConfigAddRoverOptionsControllerC* GetRoverPage() const;

protected:
    void SetGeneralRtmModel(ConfigRealTimeModeModelC* model) override;
    [[nodiscard]] bool StoreGeneralPage() override;
    int GetGeneralUseNtrip() const override;
    // Stores both tabs, then fetches the caster's table for the mountpoint.
    void OnNtripSourceTableRequested() override;
};

class ConfAddRefOptTabbedControllerC : public ConfigAddOptTabbedControllerC {
public:
    ConfAddRefOptTabbedControllerC();
    ConfigAddRefOptionsControllerC* GetRefPage() const;

protected:
    void SetGeneralRtmModel(ConfigRealTimeModeModelC* model) override;
    [[nodiscard]] bool StoreGeneralPage() override;
    int GetGeneralUseNtrip() const override;
};

} // namespace GBL
