#pragma once
// The stake-out application: it owns the begin panel (controller 0, only
// when the framework shows one) and the stake-out controller (controller 1),
// switches between them, and remembers the stake-out and terrain-model jobs
// last used in its archive section (application 10005, part 3: version 1,
// then the two job names as wide strings). The sensor's application makes
// the three controllers.
#include "STO_ConfigController.h"
#include "STO_ConfigModel.h"

#include "uikit/GUI_AppBase.h"
#include "utilkit/String.h"

namespace STO {

class StakeoutApplC : public GUI::ApplicationC {
public:
    static constexpr long APPLICATION_NUMBER = static_cast<long>(ConfigControllerC::APPLICATION_NUMBER);
    static constexpr unsigned short CAPTION_TOKEN = 2;
    static constexpr unsigned short BEGIN_PANEL_TITLE_TOKEN = 75;
    static constexpr unsigned long ARCHIVE_PART = 3;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr long BEGIN_PANEL_ID = 0;
    static constexpr long STAKEOUT_ID = 1;

    StakeoutApplC();

    void OnActiveControllerClosed(long id, long result) override;
    void OnApplicationClosed(long result) override;

    const StringC& GetStakeoutJobLastUsed() const { return m_stakeoutJobLastUsed; }
    const StringC& GetDtmJobLastUsed() const { return m_dtmJobLastUsed; }
    // The configuration of the begin panel's configuration screen; null
    // when no begin panel was made.
    ConfigModelC* GetConfigModel() const { return m_configModel; }

protected:
    virtual GUI::ControllerC* CreateBeginPanelController() = 0;
    virtual GUI::ControllerC* CreateConfigController() = 0;
    virtual GUI::ControllerC* CreateStakeoutController() = 0;
    // Reads the two job names; a missing or unreadable section, or one of
    // another version (logged), leaves both empty. Always true.
    virtual bool LoadApplArchive(unsigned long part);
    [[nodiscard]] virtual bool StoreApplArchive(unsigned long part);

    // The derived application's constructor calls this once its creators
    // are in place: the begin panel with its configuration screen, or the
    // stake-out controller at once.
    void CreateControllers();
    // Whether a job name changed since the archive was read.
    bool IsChanged() const { return m_changed; }

private:
    // Makes the stake-out controller and adds it as controller 1, not
    // activated; false when it could not be made or added.
    bool addStakeoutController();
    // Without a begin panel: the measurement job's name and device go to
    // the stake-out model as its data job.
    void handOverMeasurementJob();

    ConfigModelC* m_configModel = nullptr; // not owned
    StringC m_stakeoutJobLastUsed;
    StringC m_dtmJobLastUsed;
    bool m_changed = false;
};

} // namespace STO
