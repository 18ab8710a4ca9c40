#pragma once
// The tabbed dialog of measuring relative to a reference (dialog 0 of the
// survey controller), titled "Survey to reference": the survey page
// (REF_SurveyPage.h; its tab names the line or the arc of the task), the
// page of the settings' display mask and the map, laid out as
// STO_DisplayMaskPage.h says. A change of the display mask (or of the
// position update rate, which the mask's lines follow) lays the display
// page anew. The sensor's dialog makes the display page. Quick coding
// (ABL_QuickCodeHandler.h) on the survey model: the job's table is read at
// each activation, and a digit key it takes is told on the quick-code
// subject, on which the survey controller stores with a point code or opens
// a line or an area.
#include "appframe/ABL_QuickCodeHandler.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"

namespace ABL {
class MapDialogC;
}

namespace REF {

class SurveyModelC;
class SurveyPageDialogC;

class SurveyDialogC : public OBS::CommandC, public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TOK_TITLE = 77;
    static constexpr unsigned short TOK_LINE_TAB = 78;
    static constexpr unsigned short TOK_ARC_TAB = 171;
    static constexpr unsigned short TOK_MAP_TAB = 52;

    // `model`: the GNSS survey model, also the reference line part; the
    // dialog owns `mapPage` from the start.
    SurveyDialogC(unsigned short textApplicationId, GUI::ModelC* model, ABL::MapDialogC* mapPage);
    ~SurveyDialogC() override;

    [[nodiscard]] SurveyPageDialogC* GetSurveyPage() const;
    [[nodiscard]] ABL::MapDialogC* GetMapPage() const { return m_mapPage; }
    OBS::SubjectC* GetQuickCodeSubject() { return &m_quickCodeSubject; }

    void OnInitDialog() override;
    void OnDialogActivated() override;
    bool OnKeyPress(char16_t key, bool pressed) override;

protected:
    // The page of the settings' display mask; null when it is none of the
    // framework's masks 0 to 3.
    virtual GUI::BaseDialogC* CreateDisplayPage();
    void OnConfigChanged(unsigned short event, unsigned long param);

private:
    SurveyModelC* Part() const;
    // The survey page's tab for the task: line or arc.
    [[nodiscard]] unsigned short SurveyTab() const;
    // The pages, each time the survey page's tab changes with the task.
    void LayPages();

    SurveyPageDialogC* m_surveyPage;
    ABL::MapDialogC* m_mapPage;
    unsigned short m_surveyTab = 0;
    // The dialog owns the map page from the start: once added, as a page.
    bool m_mapAdded = false;
    OBS::MultipleObserverC m_configObserver;
    OBS::SubjectC m_quickCodeSubject;
    ABL::QuickCodeHandlerC m_quickCodes;
};

} // namespace REF
