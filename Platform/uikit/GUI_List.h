#pragma once
// Lists: multi-column lists whose rows are added, and lists whose rows come
// from an iterator.
//
// Decisions of this toolkit:
// - Columns come in configurations (ListConfigColsC: width in pixels,
//   alignment 0 left, 1 centre, 2 right, column id); one configuration is
//   shown (SetConfig). Column headings (AddColTok) are shown above the rows
//   when any is set.
// - Rows are kept by id; cells by column id. Sort mode 0 keeps the order
//   of adding, 3 sorts by the first shown column ascending, 4 descending
//   (case-insensitive). SetNoneOption adds an empty first row with id
//   NONE_ID.
// - Cursor up and down move the selection (notifying EV_SELECTED with the
//   row id), left and right move a page, ENTER accepts the row (EV_ACCEPTED
//   with the row id). With search on, typed characters build a search text that
//   selects the first row whose first shown cell starts with it (case-
//   insensitive); CE takes back a character; GetSearchStr answers it.
// - A dynamic list (ListDynCtrlC) reads its rows from its iterator each time
//   it is painted, only the rows shown; its row ids are positions (0 the
//   first). The iterator is left standing on the selected element, so a
//   model that shares it sees the selection. The list owns its iterator.
// - ListIteratorC: an iterator stands on an element while the list is not
//   empty; Advance and StepBack answer false at the ends and stay;
//   Reset(false) goes to the first element, Reset(true) to the last.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Control.h"

#include <map>
#include <memory>
#include <vector>

namespace GUI {

class ListConfigColsC {
public:
    enum AlignT : short { AL_LEFT = 0, AL_CENTER = 1, AL_RIGHT = 2 };
    struct ColT {
        short width;
        short align;
        long id;
    };

    // False for a column id the configuration has already.
    [[nodiscard]] bool AddCol(short widthPx, short alignment, long columnId);
    const std::vector<ColT>& GetCols() const { return m_cols; }

private:
    std::vector<ColT> m_cols;
};

// The row a dynamic list asks its subclass to fill.
class RowC {
public:
    bool SetCellStr(long columnId, const StringC& text);
    StringC GetCellStr(long columnId) const;
    void Clear() { m_cells.clear(); }

private:
    std::map<long, StringC> m_cells;
};

class ListIteratorC {
public:
    virtual ~ListIteratorC() = default;
    virtual void SetImplObject(void* /*object*/) {}
    virtual bool Advance() = 0;
    virtual bool StepBack() = 0;
    virtual void Reset(bool toEnd) = 0;
    virtual bool IsAtBegin() const = 0;
    virtual bool IsAtEnd() const = 0;
    // Moves to the first element whose text equals (partial: starts with)
    // the text; false and unmoved when none does.
    [[nodiscard]] virtual bool Search(const StringC& text, bool partial) = 0;
    [[nodiscard]] virtual bool SearchUnique(const StringC& unique) = 0;
    virtual const StringC& GetElementStr() const = 0;
    virtual const StringC& GetUniqueStr() const = 0;
    virtual unsigned short GetItemCount() const = 0;
    virtual ListIteratorC* Clone() const = 0;
    virtual bool IsDeletable() const { return false; }
    [[nodiscard]] virtual bool Delete() { return false; }
    virtual bool IsEmpty() const { return GetItemCount() == 0; }
};

class ListMultiColCtrlC : public BaseCtrlC {
public:
    static constexpr long NONE_ID = -1;
    // The subject's events, the row id as parameter.
    static constexpr unsigned short EV_SELECTED = 1; // the selection moved to the row
    static constexpr unsigned short EV_ACCEPTED = 2; // ENTER accepted the row

    ListMultiColCtrlC();
    ~ListMultiColCtrlC() override;

    // The index of the new configuration.
    int AddColConfig(const ListConfigColsC& config, bool enabled = true);
    [[nodiscard]] bool SetConfig(int index);
    int GetConfig() const { return m_config; }
    void AddColTok(unsigned short token, unsigned short appId, long columnId);
    // A heading given as text (one that joins a token with a unit, say).
    void AddColStr(const StringC& heading, long columnId);

    [[nodiscard]] bool AddRow(long rowId);
    [[nodiscard]] bool RemoveRow(long rowId);
    void RemoveAllRows();
    [[nodiscard]] bool SetCellStr(long rowId, long columnId, const StringC& text);
    [[nodiscard]] bool SetCellAddOn(long rowId, const StringC& addOn);
    // The row's add-on; empty for a row without one or no such row.
    StringC GetCellAddOn(long rowId) const;
    StringC GetCellStr(long rowId, long columnId) const;

    void SetSortMode(int mode);
    void SetSearchMode(bool on) { m_search = on; }
    const StringC& GetSearchStr() const { return m_searchText; }
    void SetNoneOption(bool on);

    virtual long GetRowCount() const;
    long GetSelectedId() const;
    [[nodiscard]] bool SetSelectedId(long rowId);
    StringC GetSelectedStr() const;
    // Selects the first row whose first shown cell equals (partial: starts
    // with) the text.
    [[nodiscard]] bool SetSelectedStr(const StringC& text, bool partial);
    void Refresh(bool = true);
    OBS::SubjectC* GetSubject() { return &m_subject; }

    int GetHeight() const override;
    void Paint(CanvasC& canvas, const RectT& area, bool focused) override;
    bool HandleKey(char16_t key) override;

protected:
    // The cells of the row at a position of the shown order.
    virtual bool RowAt(long position, RowC& row);
    virtual long IdAt(long position) const;
    virtual long PositionOf(long rowId) const;
    // Leaves whatever follows the selection on a position of the shown
    // order; the rows kept here follow nothing.
    virtual void FollowPosition(long /*position*/) {}
    // Moves the selection to a position and tells the observers.
    void Select(long position, bool notify);
    long FirstShownColumn() const;
    long SelectedPosition() const { return m_selected; }
    virtual bool SearchFor(const StringC& text, bool partial, long& position);

private:
    struct RowT {
        long id;
        std::map<long, StringC> cells;
        StringC addOn;
    };
    std::vector<RowT>::iterator FindRow(long rowId);
    void Sort();

    std::vector<ListConfigColsC> m_configs;
    std::map<long, StringC> m_headings;
    int m_config = -1;
    std::vector<RowT> m_rows; // in shown order
    int m_sortMode = 0;
    bool m_search = false;
    StringC m_searchText;
    long m_selected = -1; // position in the shown order
    long m_first = 0;     // first position shown
    int m_visibleRows = 1;
    OBS::SubjectC m_subject;
};

class ListDynCtrlC : public ListMultiColCtrlC {
public:
    ~ListDynCtrlC() override;

    virtual ListIteratorC* CreateIterator() { return nullptr; }
    // Fills the row from the element the iterator stands on; the base puts
    // the element's text into the first shown column.
    virtual bool GetRow(ListIteratorC* iterator, RowC* row);
    // Takes the iterator over (and deletes the one before); null asks
    // CreateIterator.
    void SetIterator(ListIteratorC* iterator);
    ListIteratorC* GetIterator();
    // Deletes the selected element through the iterator.
    [[nodiscard]] bool DeleteSelectedItem();

    long GetRowCount() const override;

protected:
    bool RowAt(long position, RowC& row) override;
    long IdAt(long position) const override { return position; }
    long PositionOf(long rowId) const override;
    // Stands the iterator on the position without building its row.
    void FollowPosition(long position) override;
    bool SearchFor(const StringC& text, bool partial, long& position) override;

private:
    [[nodiscard]] bool MoveTo(long position);
    long PositionOfIterator() const;

    std::unique_ptr<ListIteratorC> m_iterator;
};

} // namespace GUI
