#pragma once
// The ring buffer page (controller 426, command 811): the ten raw-data ring
// buffers of the ring-buffer item (2127) of the set the page's model names,
// one at a time. An inactive buffer is configured here: its kind (1 a
// length of data kept, 2 a number of files of a length), logging rate,
// dynamics and storage device; F3 starts it, F4 deletes its files. An
// active buffer shows its settings read-only and F3 stops it. Only one
// buffer runs at a time: while another is active, F3 cannot start.
//
// Starting a buffer whose settings differ from the stored ones asks first
// (message 1728) and deletes its old files on yes; files that could not be
// deleted are shown and the buffer stays stopped. A start the set refuses
// to store shows message 967 and the page shows the stored buffers again.
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigRingBufferModelC : public ABL::ConfigModelC {
public:
    const QCF::RawDataRingBufferConfigC& GetConfig() const { return m_oConfig; }
    void SetConfig(const QCF::RawDataRingBufferConfigC& config) { m_oConfig = config; }
    short GetSelectedBuffer() const { return m_sSelectedBuffer; }
    void SetSelectedBuffer(short buffer) { m_sSelectedBuffer = buffer; }

    // The item of the model's set; true when it read.
    [[nodiscard]] bool LoadConfigData() override;
    // The item into the model's set with its check; true when the set took it.
    [[nodiscard]] bool StoreConfigData() override;

private:
    QCF::RawDataRingBufferConfigC m_oConfig;
    short m_sSelectedBuffer = 0;
};

class ConfigRingBufferDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_BUFFER_NO = 11,
        LINE_STATUS,
        LINE_KIND,
        LINE_RATE,
        LINE_DYNAMICS,
        LINE_DEVICE,
        LINE_DATA_INTERVAL,
        LINE_FILE_LENGTH,
        LINE_NO_OF_FILES
    };
    enum KindT : uint8_t { KIND_DATA_INTERVAL = 1, KIND_FILES = 2 };
    static constexpr unsigned short TOK_START = 5246;
    static constexpr unsigned short TOK_STOP = 6616;
    static constexpr unsigned short TOK_DELETE = 6500;

    // `keys` gets the page's F3 and F4.
    ConfigRingBufferDlgC(ConfigRingBufferModelC* model, GUI::FunctionKeyEventI* keys);
    ~ConfigRingBufferDlgC() override;

    void RefreshControls() override;
    // The edit copy into the model, which is marked modified.
    void UpdateData() override;
    void RefreshBufferControls();
    // The lines into the edit copy's selected buffer.
    void UpdateBufferData();
    void OnBufferNoChanged(unsigned short event, unsigned long data);
    void OnConfigurationChanged(unsigned short event, unsigned long data);

private:
    ConfigRingBufferModelC* Model() const { return dynamic_cast<ConfigRingBufferModelC*>(GetModel()); }
    unsigned Selected() const;
    void ShowKindLine(GUI::ComboLineCtrlC* line, bool shown);

    QCF::RawDataRingBufferConfigC m_oConfigEdit;
    GUI::FunctionKeyEventI* m_poKeys;
    GUI::ComboLineCtrlC* m_poBufferNoCtrl;
    GUI::ComboLineCtrlC* m_poStatusCtrl;
    GUI::ComboLineCtrlC* m_poConfigCtrl;
    GUI::ComboLineCtrlC* m_poLogRateCtrl;
    GUI::ComboLineCtrlC* m_poDynamicsCtrl;
    GUI::ComboLineCtrlC* m_poDeviceCtrl;
    GUI::ComboLineCtrlC* m_poDataIntervalCtrl;
    GUI::ComboLineCtrlC* m_poFileLengthCtrl;
    GUI::ComboLineCtrlC* m_poNoOfFilesCtrl;
    OBS::ObserverC m_bufferNoObserver;
    OBS::ObserverC m_configObserver;
};

class ConfigRingBufferControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_RING_BUFFER = 1;
    static constexpr unsigned long MSG_DELETE_FILES = 1728;
    static constexpr unsigned long MSG_NO_CF_CARD = 1157;
    static constexpr unsigned long MSG_NOT_SAVED = 967;
    static constexpr long ANSWER_YES = 4;
    static constexpr long ANSWER_GIVE_UP = 32;

    ConfigRingBufferControllerC();

    void OnInitController() override;
    void OnF1Pressed() override;
    // Starts or stops the selected buffer.
    void OnF3Pressed() override;
    // Deletes the selected buffer's files.
    void OnF4Pressed() override;

private:
    // Asks 1728, then deletes the files of `buffer`; false when the user
    // said no or the files could not be deleted (shown).
    bool AskAndDeleteFiles(unsigned buffer);

    ConfigRingBufferDlgC* m_poDialog = nullptr;
};

} // namespace GBL
