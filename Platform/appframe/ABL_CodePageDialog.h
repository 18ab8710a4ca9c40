#pragma once
// The code page: the code group, the code of the job's code list and the
// values of its attributes, kept in a CodesStoreC of its owner (the survey
// model's codes, or a code page controller's own).
//
// Decisions of this stand-in:
// - Lines: the code group (LINE_GROUP: "All groups", then the job's groups
//   in the order of the job), the code (LINE_CODE: "-----" for no code,
//   then the codes of the chosen group, or all codes, that fit a point: line
//   and area codes are chosen by quick coding, not here), then one text
//   line per attribute of the chosen code (LINE_ATTRIBUTE + its index,
//   labelled with its name, at most 255 characters).
// - Choosing a code sets the codes' code (its attributes to their defaults)
//   and rebuilds the attribute lines; a confirmed attribute value is kept
//   as typed and checked at once: a refused value is told in its message
//   box and stays on the line, so that storing refuses it again. Each
//   change is told on the codes-changed subject (event CODES_CHANGED).
// - The lists are read from the measurement job when the page is built and
//   when the group changes; without a job the page offers no code.
// - A page that offers free codes (the measuring screen's) ends with the
//   line LINE_FREE_CODE ("Free code", selectable): ENTER on it checks the
//   attribute values and tells the codes-changed subject FREE_CODE, for
//   the screen to record the chosen code on its own; without a code chosen
//   it tells why (MSG_NO_CODE) and nothing else.
#include "appframe/ABL_CodesStore.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include "Api/ODM_DbCodeGroupRef.h"

#include <vector>

namespace ABL {

class CodePageDialogC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    static constexpr long LINE_GROUP = 1;
    static constexpr long LINE_CODE = 2;
    static constexpr long LINE_FREE_CODE = 3;
    static constexpr long LINE_ATTRIBUTE = 10;
    static constexpr unsigned short CODES_CHANGED = 8;
    static constexpr unsigned short FREE_CODE = 9;

    explicit CodePageDialogC(CodesStoreC* codes, bool offerFreeCode = false);
    ~CodePageDialogC() override;

    [[nodiscard]] OBS::SubjectC* GetCodesChangedSubject() { return &m_changed; }
    [[nodiscard]] GUI::ComboLineCtrlC* GetCodeLine() const { return m_code; }
    // The attribute values as the lines show them, kept and checked; false
    // (told in its box, the focus on its line) for the first refused one.
    [[nodiscard]] bool CheckAndStoreNewAttributes();
    // Reads the job's code list again and shows the codes' code.
    void Reload();
    // Whether the user chose a code or confirmed a value on the page.
    [[nodiscard]] bool IsChangedByUser() const { return m_userChanged; }

private:
    void OnGroupChanged(unsigned short event, unsigned long param);
    void OnCodeChanged(unsigned short event, unsigned long param);
    void OnAttributeChanged(unsigned short event, unsigned long param);
    void OnFreeCodeEntered(unsigned short event, unsigned long param);
    void fillCodes();
    void buildAttributeLines();

    CodesStoreC* m_codes;
    GUI::ComboLineCtrlC* m_group;
    GUI::ComboLineCtrlC* m_code;
    std::vector<GUI::ComboLineCtrlC*> m_attributeLines;
    // The page's last line, or null.
    GUI::ComboLineCtrlC* m_freeCode = nullptr;
    std::vector<ODM::DbCodeGroupRefC> m_groupRefs;
    std::vector<ODM::DbCodeDescriptorRefC> m_codeRefs;
    OBS::SubjectC m_changed;
    bool m_userChanged = false;
    OBS::ObserverC m_groupObserver;
    OBS::ObserverC m_codeObserver;
    OBS::ObserverC m_freeCodeObserver;
    std::vector<std::unique_ptr<OBS::ObserverC>> m_attributeObservers;
};

} // namespace ABL
