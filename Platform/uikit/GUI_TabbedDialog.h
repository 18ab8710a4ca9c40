#pragma once
// Dialogs with tab pages, and controllers whose child controllers are the
// tabs.
//
// Decisions of this toolkit:
// - The tab row is the first row of the body: every tab's text, the active
//   one inverted. Keys go to the active page first; cursor left and right
//   that the page does not take change the tab. OnPreSelectTab(new, old)
//   may refuse a change; OnTabChange(new, old) follows an accepted one.
// - A tabbed dialog owns its pages. AddPage refuses null, a page that
//   belongs elsewhere and a page whose widget id is present; RemovePage
//   hands the page back, DestroyPage deletes it. A page's Close(code)
//   closes the tabbed dialog with that code. The active page's soft keys
//   come before the tabbed dialog's own.
// - ValidateInput answers the first failing page (the page is selected);
//   UpdateData and RefreshControls run over every page.
// - TabbedControllerC: AddPage(controller, tab token) adds the page as a
//   child controller (numbers 1, 2, ... in the order added) and marks it to
//   run in a tabbed dialog; the first page added is shown. The tab row
//   stands above the shown page; cursor left and right that the page does
//   not take change the tab. Changing the tab runs
//   OnPreSelectTab(page, previous) (false refuses), the previous page's
//   OnTabDeactivated, the new page's OnTabActivated, OnTabChange(new, old)
//   and OnPostSelectTab(page, previous). A child controller that is no page
//   (a screen such as the settings opened over the tabs) hides the tabs
//   while it is active; when it closes the active page is shown again.
// - A tab's text is read in the controller's text application at the time
//   the row is drawn, unless AddPage names the application of its token: a
//   screen of the framework that an application extends shows the
//   framework's tabs beside the application's.
// - A dialog page added with the tab token TAB_OWN_TITLE (the "no text"
//   token) shows its own title on its tab, read when the row is drawn: a
//   page whose title is a name rather than a text of the screen (the
//   framework's display-mask page) names its own tab.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/UTL_TextTable.h"

#include <vector>

namespace GUI {

class TabbedDialogC : public BaseDialogC {
public:
    // The tab token of a page whose tab shows the page's own title.
    static constexpr unsigned short TAB_OWN_TITLE = UTL::TextTableC::NO_TEXT;

    TabbedDialogC() = default;
    ~TabbedDialogC() override;

    [[nodiscard]] bool AddPage(BaseDialogC* page, unsigned short tabToken);
    BaseDialogC* RemovePage(int index);
    [[nodiscard]] bool DestroyPage(int index);
    [[nodiscard]] bool SelectPage(int index);
    int GetActivePage() const { return m_active; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    BaseDialogC* GetDialogAtTabIndex(int index) const;
    BaseDialogC* GetDialogForId(long id, int& index) const;

    virtual void OnTabChange(unsigned char /*newIndex*/, unsigned char /*oldIndex*/) {}
    virtual bool OnPreSelectTab(unsigned char /*newIndex*/, unsigned char /*oldIndex*/) { return true; }

    InputValidationC::ResultT ValidateInput(BaseCtrlC*& failed) override;
    // The check of a tabbed screen before it stores: the pages in order;
    // the first that refuses is shown and the line it named takes the
    // focus. False on a refusal.
    [[nodiscard]] bool ValidatePages();
    void UpdateData() override;
    void RefreshControls() override;
    BaseDialogC* GetShownPage() const override { return GetDialogAtTabIndex(m_active); }

    void Paint(CanvasC& canvas, const RectT& body) override;

protected:
    std::vector<WidgetC*> Children() override;
    bool DefaultKey(char16_t key) override;
    void OnShown(bool shown) override;

private:
    // ValidateInput, naming the refusing page's index in `page`.
    InputValidationC::ResultT validatePages(BaseCtrlC*& failed, int& page);

    struct PageT {
        BaseDialogC* dialog;
        unsigned short token;
    };
    std::vector<PageT> m_pages;
    int m_active = -1;
};

class TabbedControllerC : public ControllerC {
public:
    // The tab text application that means "the controller's own".
    static constexpr long OWN_TEXTS = -1;

    [[nodiscard]] bool AddPage(ControllerC* page, unsigned short tabToken, long tabTxtApp = OWN_TEXTS);
    [[nodiscard]] bool RemovePage(int index);
    [[nodiscard]] bool SelectPage(int index);
    int GetActivePage() const { return m_active; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    ControllerC* GetPage(int index) const;
    bool IsPageActive(const ControllerC* page) const;

    virtual void OnTabChange(unsigned char /*newIndex*/, unsigned char /*oldIndex*/) {}
    virtual bool OnPreSelectTab(ControllerC* /*page*/, ControllerC* /*previous*/) { return true; }
    virtual void OnPostSelectTab(ControllerC* /*page*/, ControllerC* /*previous*/) {}
    // A screen opened over the tabs (a child that is no page) has closed: it
    // is destroyed and the active page is shown again. A page's close is the
    // toolkit's (ControllerC).
    void OnActiveControllerClosed(long id, long code) override;

    // Toolkit: the tab row's texts, and a tab change by key.
    std::vector<StringC> GetTabTexts() const;
    [[nodiscard]] bool StepTab(int direction);

private:
    struct PageT {
        long id;
        unsigned short token;
        long txtApp;
    };
    std::vector<PageT> m_pages;
    long m_nextId = 1;
    int m_active = -1;
};

// Paints a row of tabs at the top of `area`; answers its height.
int PaintTabRow(CanvasC& canvas, const RectT& area, const std::vector<StringC>& tabs, int active);

} // namespace GUI
