#pragma once
// The twelve NMEA messages of one output (behind F2 of the NMEA output
// page, GBL_ConfNmeaOutput.h):
// - the message list, a table of each message's use, rate and trigger; F5
//   switches the chosen message, F4 all of them, F3 edits it; the list works
//   on a copy of the output page's entry and hands it back only on CONT;
// - the message settings page for one message: use, trigger (ZDA goes out
//   by epoch only), delay after the epoch, rate, and a coordinate-quality
//   limit; it hands its copy back to the list on CONT.
// A stored rate the rate list does not offer (1500 ms) shows no rate and is
// kept unless the user picks one.
#include "GBL_ConfNmeaOutput.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TableDialog.h"

#include <cstdint>

namespace GBL {

class ConfigNmeaMessagesDlgC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    enum ColumnT : long { NMEA_Message = 1, NMEA_Use, NMEA_Rate, NMEA_Output };

    explicit ConfigNmeaMessagesDlgC(ConfigNmeaOutputModelC* model);

    // Each message's row from the model's entry.
    void RefreshTable();
    // The chosen row's id: the message type.
    unsigned char GetSelectedMessage() const;

protected:
    void BuildTable();

private:
    ConfigNmeaOutputModelC* Model() const { return dynamic_cast<ConfigNmeaOutputModelC*>(GetModel()); }

    GUI::ListMultiColCtrlC* m_poListMultiCol;
};

class ConfigNmeaMessagesControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_Main = 0;
    static constexpr long CTL_MessageToSend = 1;
    static constexpr unsigned short TOK_ALL_ON = 6608;
    static constexpr unsigned short TOK_ALL_OFF = 5861;

    // Edits a copy of `model`'s entry; `model` gets it back on CONT.
    explicit ConfigNmeaMessagesControllerC(ConfigNmeaOutputModelC* model);

    ConfigNmeaOutputModelC* GetEditModel() const
    {
        return dynamic_cast<ConfigNmeaOutputModelC*>(m_oEditModelHandler.GetModel());
    }
    ConfigNmeaMessagesDlgC* GetListDialog() const { return dynamic_cast<ConfigNmeaMessagesDlgC*>(GetDialog(DLG_Main)); }

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long controllerId, long reason) override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

private:
    ConfigNmeaOutputModelC* MainModel() const { return dynamic_cast<ConfigNmeaOutputModelC*>(GetModel()); }
    // The edited entry's message of the type, or null.
    static QCF::NmeaMessageCfgT* Find(QCF::NmeaOutConfigItemC& entry, unsigned char type);
    // The entry into the edit model, and the table with it.
    void Edited(const QCF::NmeaOutConfigItemC& entry);

    GUI::ModelHandlerC m_oEditModelHandler;
};

class ConfigNmeaMsgSendModelC : public GUI::ModelC {
public:
    ConfigNmeaMsgSendModelC();

    const QCF::NmeaMessageCfgT& GetData() const { return m_data; }
    void SetData(const QCF::NmeaMessageCfgT& data) { m_data = data; }

private:
    QCF::NmeaMessageCfgT m_data;
};

class ConfigNmeaMsgSendDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_NAME = 1, LINE_USE, LINE_OUTPUT, LINE_DELAY, LINE_EMPTY, LINE_POINT_TYPE, LINE_RATE, LINE_CQ, LINE_MAX_CQ };
    static constexpr long TRIGGER_EPOCH = 0;
    static constexpr long TRIGGER_IMMEDIATELY = 1;
    static constexpr long TRIGGER_POINT = 2;

    explicit ConfigNmeaMsgSendDlgC(ConfigNmeaMsgSendModelC* model);
    ~ConfigNmeaMsgSendDlgC() override;

    // The message handed over by the list, each time it is shown.
    void OnDialogActivated() override { RefreshControls(); }
    void RefreshControls() override;
    void UpdateData() override;
    void RefreshControlStates();
    void OnUseMsgChanged(unsigned short event, unsigned long param);
    void OnOutputChanged(unsigned short event, unsigned long param);
    void OnRateChanged(unsigned short event, unsigned long param);

    // The control the fourth line shows: delay, empty line or point type.
    GUI::BaseCtrlC* GetLine4Ctrl() const { return m_poLine4Ctrl; }

    // The rate line's id of a rate in ms (negative: ms, positive: s), and
    // back; RATE_NONE for a rate the list does not offer.
    static constexpr long RATE_NONE = 0;
    static long RateId(uint32_t rateMs);
    static uint32_t RateMs(long id);

private:
    ConfigNmeaMsgSendModelC* Model() const { return dynamic_cast<ConfigNmeaMsgSendModelC*>(GetModel()); }
    // The rate shown, in s; the stored one while the line shows none.
    double RateSeconds() const;

    GUI::ComboLineCtrlC* m_poNmeaMessageCtrl;
    GUI::ComboLineCtrlC* m_poUseMessageCtrl;
    GUI::ComboLineCtrlC* m_poOutputCtrl;
    GUI::ComboLineCtrlC* m_poPntTypeCtrl;
    GUI::ComboLineCtrlC* m_poDelayCtrl;
    GUI::TextCtrlC* m_poEmptyLineCtrl;
    GUI::ComboLineCtrlC* m_poRateCtrl;
    GUI::ComboLineCtrlC* m_poCqControlCtrl;
    GUI::ComboLineCtrlC* m_poMaxCqCtrl;
    GUI::BaseCtrlC* m_poLine4Ctrl;
    OBS::ObserverC m_useObserver;
    OBS::ObserverC m_cqObserver;
    OBS::ObserverC m_outputObserver;
    OBS::ObserverC m_rateObserver;
};

class ConfigNmeaMsgSendControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_Main = 0;

    ConfigNmeaMsgSendControllerC();

    ConfigNmeaMsgSendModelC* GetSendModel() const { return dynamic_cast<ConfigNmeaMsgSendModelC*>(GetModel()); }

    void OnF1Pressed() override;
};

} // namespace GBL
