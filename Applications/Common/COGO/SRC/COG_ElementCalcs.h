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
#include "mathkit/MAT_Survey.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

namespace ODM {
class DbApplicationC;
}

namespace COG {

class ElementInputControllerC;
class ElementMapViewC;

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

// The errors the line and the arc calculation report alike, as the values
// of each one's enumeration; the arithmetic's answers and the conversion's
// error kinds mapped to them, and their messages.
template <class E>
struct CalcErrorsT {
    E ok, same, failed, code17, projection, geoid, grid, notComputable, conversion12;

    E OfArithmetic(long code) const
    {
        switch (code) {
        case MAT::RC_OK: return ok;
        case MAT::RC_SAME_POSITION: return same;
        case 17: return code17;
        case MAT::RC_OUTSIDE_PROJECTION: return projection;
        case MAT::RC_OUTSIDE_GEOID: return geoid;
        case MAT::RC_OUTSIDE_GRID_FILE: return grid;
        case MAT::RC_NOT_COMPUTABLE: return notComputable;
        default: return failed;
        }
    }
    E OfConversion(long kind) const
    {
        switch (kind) {
        case 10: case 11: case 20: case 30: case 40: case 50: case 60: case 70: return notComputable;
        case 12: return conversion12;
        case 21: return projection;
        case 61: return geoid;
        case 71: return grid;
        default: return failed;
        }
    }
    // 5508 for the errors of no message of their own.
    unsigned long MessageOf(E error) const
    {
        return error == code17 || error == notComputable ? 1694
               : error == projection                     ? 5512
               : error == geoid                          ? 6202
               : error == grid                           ? 5513
               : error == conversion12                   ? 5511
                                                         : 5508;
    }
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
                  ElementMapViewC* map, unsigned short mapTab);
    ElementInputControllerC* InputPage() const { return m_inputPage; }
    ElementMapViewC* MapPage() const { return m_mapPage; }

    // Attaches the run's record to the new application record, with its
    // defaults and task.
    virtual void InitRecord(ODM::DbApplicationC& application) const = 0;
    // Validates the inputs and computes: true when the map has a result.
    virtual bool CalculateForMap() = 0;

private:
    [[nodiscard]] bool CreateApplicationRecord();

    ScreenT m_screen;
    ElementInputControllerC* m_inputPage = nullptr;
    ElementMapViewC* m_mapPage = nullptr;
};

} // namespace COG
