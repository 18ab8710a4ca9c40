#pragma once
// What the line and arc calculation screens share: the model's run part
// (the settings set, the run's application record, the point stored, the
// active input line) and the screen's frame: an input page and a map
// page; each activation makes the run's application record "COGO" of the
// calculation's type; SHIFT+F2 opens the settings (child 10); the map is
// computed from the inputs when its tab is shown; the result screen, the
// segmentation (child 3) and the settings come back to the input page,
// "Point stored" after a store, a new run's record after a store or a
// segmentation; 3 (quit) closes the screen; closing keeps its settings.
#include "COG_CogoModel.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

namespace ODM {
class DbApplicationC;
}

namespace COG {

class COGOMapViewControllerC;
class ElementInputControllerC;

class ElementModelC : public CogoModelC {
public:
    const StringC& GetConfigSetName() const { return m_strConfigSetName; }
    void SetConfigSetName(const StringC& name) { m_strConfigSetName = name; }

    StringC m_strConfigSetName;
    StringC m_strNewPointId;
    ODM::DbTechnicalPointRefC m_oStoredPointRef;
    ODM::DbApplicationRefC m_oApplicationRef;
    long m_lActiveControl = 102;
};

class ElementCalcsControllerC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    static constexpr long INPUT_PAGE_ID = 1;
    static constexpr long SEGMENTATION_ID = 3;
    static constexpr long CONFIG_CONTROLLER_ID = 10; // the pages take the first ids
    static constexpr int TAB_INPUT = 0;
    static constexpr int TAB_MAP = 1;

    ElementModelC* GetElementModel() const { return dynamic_cast<ElementModelC*>(GetModel()); }

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    void OnSHF2Pressed() override;

    // The message of a calculation's error, the focus then on the model's
    // active line.
    void ShowError(unsigned long message) const;
    [[nodiscard]] virtual bool StoreConfigData() = 0;

protected:
    struct ScreenT {
        unsigned long type;          // the run's application type
        unsigned short title;        // the screen's title token
        unsigned short stored;       // the token shown after a store
        long resultId;               // the result screen's child id
        const char* logSource;
    };
    explicit ElementCalcsControllerC(const ScreenT& screen);
    // The pages, added as the screen's tabs (the screen owns them from then
    // on; a page it could not add is deleted and left null).
    void AddPages(ElementModelC* model, ElementInputControllerC* input, unsigned short inputTab,
                  COGOMapViewControllerC* map, unsigned short mapTab);
    ElementInputControllerC* InputPage() const { return m_inputPage; }
    COGOMapViewControllerC* MapPage() const { return m_mapPage; }

    // Attaches the run's record to the new application record, with its
    // defaults and task.
    virtual void InitRecord(ODM::DbApplicationC& application) const = 0;
    // Validates the inputs and computes: true when the map has a result.
    virtual bool CalculateForMap() = 0;

private:
    [[nodiscard]] bool CreateApplicationRecord();

    ScreenT m_screen;
    ElementInputControllerC* m_inputPage = nullptr;
    COGOMapViewControllerC* m_mapPage = nullptr;
};

} // namespace COG
