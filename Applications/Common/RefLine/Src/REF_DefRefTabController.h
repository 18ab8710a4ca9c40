#pragma once
// The definition screen of the reference line application: a main page
// (task, new or stored reference, method, points and values) and a map page
// that draws the definition and picks points, both under the screen's title
// (on each page, where the desktop reads it). CONT completes the
// definition: the main page's checks, then one line or arc in the model,
// built from the points and values (new) or taken from the job (stored),
// brought into the grid of the model's grid converter and moved by the
// model's offsets; the screen then closes with 1. A definition that cannot
// be completed empties the model's line or arc, shows message 465 and stays.
//
// The user's last choices are kept for the next run: the points and values
// of a new reference in the temporary archive (10010, 6), the task, mode,
// methods and stored names in the configuration set archive (10010, set
// number); both written by CONT only when the model changed. Texts read
// back from them hold at most 17 characters.
#include "REF_ConfigModel.h"
#include "REF_RefLineModel.h"

#include "uikit/GUI_TabbedDialog.h"

#include <cstddef>

namespace STO {
class ManageReferenceNewEditModelC;
class RefLineMapViewControllerC;
}

namespace REF {

class DefRefMainPageControllerC;
class DefRefMainPageDialogC;


class DefRefTabControllerC : public GUI::TabbedControllerC {
public:
    enum PageT : int { PAGE_MAIN = 0, PAGE_MAP = 1 };
    static constexpr long RESULT_DEFINED = 1;
    static constexpr unsigned long TEMPORARY_ARCHIVE = 6;
    // Longest text kept in the archives, in characters.
    static constexpr std::size_t ARCHIVE_TEXT_CHARS = 17;
    static constexpr unsigned long MSG_NOT_DEFINED = 465;

    // Without `model` the screen makes one on `configuration`, which the
    // application then takes as its own.
    DefRefTabControllerC(GUI::ApplicationC* application, RefLineModelC* model, ConfigModelC* configuration);
    ~DefRefTabControllerC() override;

    void OnInitController() override;
    bool OnPreSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous) override;
    void OnTabChange(unsigned char page, unsigned char previous) override;
    void OnPostSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous) override;
    // CONT: completes the definition.
    void OnF1Pressed() override;

    // The main page's checks; on a refusal the main page is shown with the
    // refused line focused. 2 without a main page.
    [[nodiscard]] long ValidateMainPage();

    // The remembered values (true when they were read or written).
    [[nodiscard]] bool ReadTemporaryData();
    [[nodiscard]] bool SaveTemporaryData();
    // Into `into`, or the screen's model when null.
    [[nodiscard]] bool ReadConfigSetData(RefLineModelC* into = nullptr);
    [[nodiscard]] bool SaveConfigSetData();

    // The steps of completing a definition (true on success).
    [[nodiscard]] bool DefineLine();
    [[nodiscard]] bool DefineArc();
    [[nodiscard]] bool ReadStoredLine();
    [[nodiscard]] bool ReadStoredArc();
    [[nodiscard]] bool InitLineGridConverter();
    [[nodiscard]] bool InitArcGridConverter();
    [[nodiscard]] bool ConvertLine2Grid();
    [[nodiscard]] bool ConvertArc2Grid();
    [[nodiscard]] bool ShiftLine();
    [[nodiscard]] bool ShiftArc();

    [[nodiscard]] RefLineModelC* GetRefLineModel() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
    [[nodiscard]] DefRefMainPageDialogC* GetMainPageDialog() const;
    [[nodiscard]] STO::ManageReferenceNewEditModelC* GetMapModel() const { return m_mapModel; }

private:
    [[nodiscard]] bool CompleteLine();
    [[nodiscard]] bool CompleteArc();
    // The configuration set number of this instrument.
    [[nodiscard]] static int32_t ConfigSetNumber();

    long m_applicationNumber;
    STO::ManageReferenceNewEditModelC* m_mapModel;
    DefRefMainPageControllerC* m_mainPage = nullptr;
    STO::RefLineMapViewControllerC* m_mapPage = nullptr;
};

} // namespace REF
