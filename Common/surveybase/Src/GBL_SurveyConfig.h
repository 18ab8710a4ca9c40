#pragma once
// The survey application's configuration screen (controller 115): a tabbed
// screen with the auto-points settings on page 0 and the hidden-point
// settings (GBL_ConfigHiddenPt.h) on page 1. Its models are lent to the
// survey screen, which follows their notifications.
//
// The auto-points settings are the receiver's item 2122 of the current user
// set. Item to model: available, condition, time difference, distance and
// height differences, stationary limit and time as they are; store kind
// 0 -> 1 (raw data), 1 -> 0 (job); automatic start 0 -> on, 1 -> off; CQ
// monitoring and limit as they are; beep 0 -> after each point, 1 -> while
// the CQ is exceeded, 2 -> never. A value outside these pairs leaves the
// model's value (reading) or the item's default (writing). A set whose item
// does not read gives the fallback settings (FALLBACK below).
//
// Each page stores itself when the screen is left with CONT: the
// auto-points page activates the item in the current user set when its
// values changed, the hidden-point page writes its model.
#include "GBL_ConfigHiddenPt.h"
#include "appframe/ABL_AppConfigController.h"
#include "appframe/ABL_AppConfigModel.h"
#include "appframe/ABL_AutoPntsConfigModel.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TabbedDialog.h"

namespace QCF {
class RawDataAutoLogConfigC;
}

namespace GBL {

class AutoPointsPageC;

class AutoPntsConfigModelC : public ABL::AutoPntsConfigModelC {
public:
    enum BeepBehaviourT : long { BB_Never = 0, BB_PointStored = 1, BB_CQExceeded = 2 };
    // On the model's subject when the automatic start changes, with
    // parameter 0 as the framework's own notifications.
    static constexpr unsigned short NC_ON_AUTO_LOG_AUTO_START_CHANGED = 1;

    void SetAutoStartMode(bool on);
    bool IsAutoStartEnabled() const { return m_bAutoStart; }
    void SetMonitoringCQMode(bool on) { m_bMonitoringCQ = on; }
    bool IsMonitoringCQEnabled() const { return m_bMonitoringCQ; }
    void Set3DCQLimit(double metres) { m_d3DCQLimit = metres; }
    double Get3DCQLimit() const { return m_d3DCQLimit; }
    void SetBeepBehaviour(BeepBehaviourT beep) { m_eBeep = beep; }
    BeepBehaviourT GetBeepBehaviour() const { return m_eBeep; }

    // The settings a set without the item gives.
    void SetFallback();
    // Item to model and back, as the header says.
    void ReadItem(const QCF::RawDataAutoLogConfigC& item);
    void WriteItem(QCF::RawDataAutoLogConfigC& item) const;

private:
    bool m_bAutoStart = true;
    bool m_bMonitoringCQ = true;
    double m_d3DCQLimit = 0.5;
    BeepBehaviourT m_eBeep = BB_PointStored;
};

class SurveyConfigModelC : public ABL::AppConfigModelC {
public:
    // The auto-points model, made on first use.
    AutoPntsConfigModelC* GetAutoPntsConfigModel();

private:
    GUI::ModelHandlerC m_oAutoPntsConfigModelHandler;
};

// Page 0: the auto-points settings.
class AutoPntsConfigPageControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_AUTO_POINTS = 1;

    // Null: a model of its own. A model not loaded yet is loaded.
    explicit AutoPntsConfigPageControllerC(AutoPntsConfigModelC* model = nullptr);

    AutoPntsConfigModelC* GetAutoPntsModel() const { return static_cast<AutoPntsConfigModelC*>(GetModel()); }
    AutoPointsPageC* GetPage() const { return m_page; }

    // False without a model.
    [[nodiscard]] bool LoadConfigData();
    // True when the current user set took the item.
    [[nodiscard]] bool StoreConfigData();

    void OnControllerClosed(long code) override;
    // The title of the screen the page is on.
    StringC GetTitleStr() const override;

private:
    AutoPointsPageC* m_page = nullptr;
};

class SurveyConfigControllerC : public ABL::AppConfigControllerC {
public:
    static constexpr unsigned short TOK_TITLE = 4981;
    static constexpr unsigned short TT_AUTO_POINTS_TOK = 4980;
    static constexpr unsigned short TT_CNF_HIDDEN_PT_TOK = 5329;
    static constexpr unsigned long MSG_INTERVAL_TOO_SHORT = 1095;

    // Null: a model of its own.
    explicit SurveyConfigControllerC(SurveyConfigModelC* model = nullptr);

    AutoPntsConfigPageControllerC* GetAutoPointsPage() const;
    ConfigHiddenPtBaseCtrlC* GetHiddenPointPage() const;

    // Page 0, then (when that loaded) page 1; page 1's answer.
    [[nodiscard]] bool LoadConfigData() override;
    void SetConfigSetName(const StringC& name) override;

    void OnF1Pressed() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    bool m_bClosing = false;
};

} // namespace GBL
