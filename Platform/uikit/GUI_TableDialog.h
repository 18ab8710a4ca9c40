#pragma once
// Dialogs of one kind each: a table (one list filling the page) and a menu.
//
// Decisions of this toolkit:
// - TableDialogC owns the list given to AddTable (a second one is refused);
//   the list has the focus and takes the keys.
// - MenuDialogC shows its items numbered 1, 2, ...; cursor up and down move
//   over the enabled items, a digit chooses the item of that number, ENTER
//   the selected one. Choosing runs OnSelectionDone, whose base notifies
//   the menu's subject with EV_CHOSEN (7) and the item id. A NO_TEXT token shows
//   an empty item that cannot be chosen.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_List.h"

#include <memory>

namespace GUI {

class TableDialogC : public DialogC {
public:
    TableDialogC() = default;
    ~TableDialogC() override;

    [[nodiscard]] bool AddTable(ListMultiColCtrlC* list);
    ListMultiColCtrlC* GetTable() const { return m_list.get(); }

    void Paint(CanvasC& canvas, const RectT& body) override;

protected:
    std::vector<WidgetC*> Children() override;
    std::vector<BaseCtrlC*> FocusOrder() const override;

private:
    std::unique_ptr<ListMultiColCtrlC> m_list;
};

class MenuDialogC : public DialogC {
public:
    static constexpr unsigned short EV_CHOSEN = 7; // the subject's event, the item id as parameter

    [[nodiscard]] bool AddItemTok(unsigned short token, unsigned short appId, long itemId);
    unsigned short GetSelected() const;
    [[nodiscard]] bool SetSelected(long itemId);
    [[nodiscard]] bool EnableMenuItem(long itemId);
    [[nodiscard]] bool DisableMenuItem(long itemId);
    virtual void OnSelectionDone();
    OBS::SubjectC* GetSubject() { return &m_subject; }

    void Paint(CanvasC& canvas, const RectT& body) override;

protected:
    bool DefaultKey(char16_t key) override;

private:
    struct ItemT {
        unsigned short token;
        unsigned short appId;
        long id;
        bool enabled;
        bool Choosable() const { return enabled && token != UTL::TextTableC::NO_TEXT; }
    };
    bool Move(int direction);
    bool Choose(std::size_t index);

    std::vector<ItemT> m_items;
    std::size_t m_selected = 0;
    std::size_t m_first = 0;
    OBS::SubjectC m_subject;
};

} // namespace GUI
