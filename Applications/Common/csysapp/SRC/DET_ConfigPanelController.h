#pragma once
// The determination's settings: a tabbed dialog of the method page and, by
// the procedure, the residual and classic 3D pages (procedure 0) or the
// three localisation pages (procedure 1). Every construction loads the
// stored record into the model (no record, or one that cannot be read: the
// defaults, the procedure as it was). F1 takes the pages over and stores
// the record when something changed; F5 shows the defaults.
//
// The record: configuration set archive (10030, 0), version 1, 24 values
// (DET_ConfigModel.h). A set name the archive refuses loads and stores
// nothing.
#include "DET_ConfigModel.h"
#include "DET_Helmert3dLines.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <vector>

namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

// A page of the settings: shows the model's values and takes them back.
class ConfigPageI {
public:
    virtual ~ConfigPageI() = default;
    virtual void LoadFromModel() = 0;
    // The model's modified flag.
    virtual bool StoreToModel() = 0;
};

class ConfigMethodDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC,
                            public ConfigPageI {
public:
    enum LineT : long { LINE_PROCEDURE = 1, LINE_TYPE = 2, LINE_HEIGHT = 3, LINE_PAIR_USE = 4 };

    ConfigMethodDialogC(unsigned short textAppId, ConfigModelC* model);

    void LoadFromModel() override;
    bool StoreToModel() override;
    void OnDialogActivated() override;
    GUI::ComboLineCtrlC* GetProcedureLine() const { return m_procedure; }
    GUI::ComboLineCtrlC* GetPairUseLine() const { return m_pairUse; }

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnTypeChanged(unsigned short event, unsigned long parameter);
    void OnProcedureChanged(unsigned short event, unsigned long parameter);
    void makePairUse();
    void fillPairUse(long type);

    unsigned short m_text;
    GUI::ComboLineCtrlC* m_procedure;
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_height;
    GUI::ComboLineCtrlC* m_pairUse = nullptr;
    OBS::ObserverC m_typeObserver;
    OBS::ObserverC m_procedureObserver;
};

class ConfigResidualsDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC,
                               public ConfigPageI {
public:
    enum LineT : long { LINE_LIMIT_A = 1, LINE_LIMIT_B = 2, LINE_LIMIT_HEIGHT = 3, LINE_DISTRIBUTION = 4 };
    static constexpr double LIMIT_MIN = 0.001;
    static constexpr double LIMIT_MAX = 10;

    ConfigResidualsDialogC(unsigned short textAppId, ConfigModelC* model);

    void LoadFromModel() override;
    bool StoreToModel() override;
    void OnDialogActivated() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnCoordOrderChanged(unsigned short event, unsigned long parameter);
    void placePlanLines();

    GUI::ComboLineCtrlC* m_limitA; // label 6482
    GUI::ComboLineCtrlC* m_limitB; // label 6481
    GUI::ComboLineCtrlC* m_limitHeight;
    GUI::ComboLineCtrlC* m_distribution;
    GUI::ComboLineCtrlC* m_firstPlan = nullptr;
    bool m_planLinesPlaced = false;
    OBS::ObserverC m_orderObserver;
};

class ConfigClassic3dDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC,
                               public ConfigPageI {
public:
    ConfigClassic3dDialogC(unsigned short textAppId, ConfigModelC* model);

    void LoadFromModel() override;
    bool StoreToModel() override;
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;
    void OnF4Pressed() override;
    Helmert3dLinesC& GetLines() { return m_lines; }

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnScaleEdited(unsigned short event, unsigned long parameter);
    void showF4();

    unsigned short m_text;
    Helmert3dLinesC m_lines;
    OBS::ObserverC m_scaleObserver;
};

// The localisation pages: choice lines of the model's localisation values.
class ConfigLocalisationDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC,
                                  public ConfigPageI {
public:
    enum PageT { PAGE_ONE_STEP, PAGE_TWO_STEP, PAGE_CLASSIC };

    ConfigLocalisationDialogC(unsigned short textAppId, ConfigModelC* model, PageT page);
    ~ConfigLocalisationDialogC() override;
    ConfigLocalisationDialogC(const ConfigLocalisationDialogC&) = delete;
    ConfigLocalisationDialogC& operator=(const ConfigLocalisationDialogC&) = delete;

    void LoadFromModel() override;
    bool StoreToModel() override;
    void OnDialogActivated() override;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnScaleMethodChanged(unsigned short event, unsigned long parameter);
    void showScaleLines();

    PageT m_page;
    std::vector<GUI::ComboLineCtrlC*> m_choices;
    bool m_scaleLinesParked = false;
    OBS::ObserverC m_scaleObserver;
};

class ConfigDialogC : public OBS::CommandC, public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    ConfigDialogC(unsigned short textAppId, ConfigModelC* model);

    void LoadFromModel();
    bool StoreToModel();
    ConfigMethodDialogC* GetMethodPage() const { return m_method; }
    ConfigPageI* GetPage(int index) const;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnProcedureChanged(unsigned short event, unsigned long parameter);
    void addProcedurePages(int procedure);

    unsigned short m_text;
    ConfigMethodDialogC* m_method;
    int m_procedure;
    OBS::ObserverC m_procedureObserver;
};

class ConfigPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_CONFIG = 0;

    // The first argument is not used; a null model: one of its own.
    ConfigPanelControllerC(GUI::ControllerC* unused, long textAppId, ConfigModelC* model);

    ConfigModelC* GetConfigModel() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    ConfigDialogC* GetConfigDialog() const { return dynamic_cast<ConfigDialogC*>(GetDialog(DLG_CONFIG)); }

    virtual void SetConfigSetName(const StringC& name);
    virtual void SetDefaults();
    // False without a model or when the set's name is refused.
    virtual bool Load();
    virtual bool Store();

    void OnF1Pressed() override;
    void OnF5Pressed() override;
};

} // namespace DET
