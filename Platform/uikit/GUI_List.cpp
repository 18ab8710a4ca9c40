/*
 * Shows rows in columns, moves a selection over them and tells observers about it. The base list
 * keeps its rows in a vector and works on positions in the shown order, which it reaches through
 * virtual calls such as RowAt, IdAt and SearchFor. The dynamic list overrides these to walk an
 * iterator instead, so selection, keys and painting are shared. Cursor keys and searches move the
 * selection through Select, while Paint works out the scroll position and the page size that the
 * next page key uses. Changes ask the desktop for a repaint and draw nothing themselves.
 */
#include "uikit/GUI_List.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Font.h"
#include "uikit/GUI_Keys.h"

#include <algorithm>

namespace GUI {

namespace {

bool startsWith(const StringC& text, const StringC& prefix, bool partial)
{
    if (!partial) {
        return text.Compare(prefix, false) == 0;
    }
    if (text.GetLength() < prefix.GetLength()) {
        return false;
    }
    // Cuts the text to the prefix's length first, so "Pump" against "pu" compares "Pu" with "pu"
    // and matches without regard to case.
    return StringC(text.View().substr(0, prefix.GetLength())).Compare(prefix, false) == 0;
}

} // namespace

bool ListConfigColsC::AddCol(short widthPx, short alignment, long columnId)
{
    for (const ColT& col : m_cols) {
        if (col.id == columnId) {
            return false;
        }
    }
    m_cols.push_back({widthPx, alignment, columnId});
    return true;
}

bool RowC::SetCellStr(long columnId, const StringC& text)
{
    m_cells[columnId] = text;
    return true;
}

StringC RowC::GetCellStr(long columnId) const
{
    const auto found = m_cells.find(columnId);
    return found != m_cells.end() ? found->second : StringC();
}

ListMultiColCtrlC::ListMultiColCtrlC() = default;
ListMultiColCtrlC::~ListMultiColCtrlC() = default;

int ListMultiColCtrlC::AddColConfig(const ListConfigColsC& config, bool enabled)
{
    m_configs.push_back(config);
    const int index = static_cast<int>(m_configs.size()) - 1;
    // Only the first enabled configuration is shown by itself; later ones wait for SetConfig.
    // While m_config is -1, Paint falls back to one column of the full width.
    if (enabled && m_config < 0) {
        m_config = index;
    }
    DesktopC::Instance()->Invalidate();
    return index;
}

bool ListMultiColCtrlC::SetConfig(int index)
{
    if (index < 0 || index >= static_cast<int>(m_configs.size())) {
        return false;
    }
    m_config = index;
    // The first shown column is the sort key, and it may differ in the new configuration.
    Sort();
    DesktopC::Instance()->Invalidate();
    return true;
}

void ListMultiColCtrlC::AddColTok(unsigned short token, unsigned short appId, long columnId)
{
    AddColStr(StringC(appId, token), columnId);
}

void ListMultiColCtrlC::AddColStr(const StringC& heading, long columnId)
{
    m_headings[columnId] = heading;
    DesktopC::Instance()->Invalidate();
}

long ListMultiColCtrlC::FirstShownColumn() const
{
    if (m_config >= 0 && !m_configs[static_cast<std::size_t>(m_config)].GetCols().empty()) {
        return m_configs[static_cast<std::size_t>(m_config)].GetCols().front().id;
    }
    // Paint gives its fallback column the id 0 too, so cells stored under 0 are shown, sorted and
    // searched without any configuration.
    return 0;
}

std::vector<ListMultiColCtrlC::RowT>::iterator ListMultiColCtrlC::FindRow(long rowId)
{
    return std::find_if(m_rows.begin(), m_rows.end(), [rowId](const RowT& row) { return row.id == rowId; });
}

bool ListMultiColCtrlC::AddRow(long rowId)
{
    if (FindRow(rowId) != m_rows.end()) {
        return false;
    }
    m_rows.push_back({rowId, {}, {}});
    // The first row to arrive becomes the selection without an event.
    if (m_selected < 0) {
        m_selected = 0;
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

bool ListMultiColCtrlC::RemoveRow(long rowId)
{
    const auto at = FindRow(rowId);
    if (at == m_rows.end()) {
        return false;
    }
    m_rows.erase(at);
    // Keeps the position in range: with three rows and position 2 selected, removing a row gives
    // 1; removing the only row gives -1.
    m_selected = std::min(m_selected, static_cast<long>(m_rows.size()) - 1);
    DesktopC::Instance()->Invalidate();
    return true;
}

void ListMultiColCtrlC::RemoveAllRows()
{
    // Noted before the clear, because the none row is an ordinary entry of m_rows and has to be
    // put back afterwards. It is then the selected row.
    const bool none = !m_rows.empty() && m_rows.front().id == NONE_ID;
    m_rows.clear();
    m_selected = -1;
    m_first = 0;
    if (none) {
        SetNoneOption(true);
    }
    DesktopC::Instance()->Invalidate();
}

bool ListMultiColCtrlC::SetCellStr(long rowId, long columnId, const StringC& text)
{
    const auto at = FindRow(rowId);
    if (at == m_rows.end()) {
        return false;
    }
    at->cells[columnId] = text;
    // Sorting can put another row where `at` points, so the cell is written first and the iterator
    // is not used after this.
    Sort();
    DesktopC::Instance()->Invalidate();
    return true;
}

bool ListMultiColCtrlC::SetCellAddOn(long rowId, const StringC& addOn)
{
    const auto at = FindRow(rowId);
    if (at == m_rows.end()) {
        return false;
    }
    at->addOn = addOn;
    DesktopC::Instance()->Invalidate();
    return true;
}

StringC ListMultiColCtrlC::GetCellAddOn(long rowId) const
{
    for (const RowT& row : m_rows) {
        if (row.id == rowId) {
            return row.addOn;
        }
    }
    return {};
}

StringC ListMultiColCtrlC::GetCellStr(long rowId, long columnId) const
{
    for (const RowT& row : m_rows) {
        if (row.id == rowId) {
            const auto cell = row.cells.find(columnId);
            return cell != row.cells.end() ? cell->second : StringC();
        }
    }
    return {};
}

void ListMultiColCtrlC::SetSortMode(int mode)
{
    m_sortMode = mode;
    Sort();
    DesktopC::Instance()->Invalidate();
}

void ListMultiColCtrlC::Sort()
{
    // Any other mode leaves the rows in the order they have now.
    if (m_sortMode != 3 && m_sortMode != 4) {
        return;
    }
    // Sorting changes positions but not ids, so the selection is remembered by id and looked up
    // again at the end.
    const long selectedId = GetSelectedId();
    const long column = FirstShownColumn();
    // The none row stays in front in both directions. Ascending, the rows none, "b", "a" become
    // none, "a", "b", and a selection on "b" goes from position 1 to 2.
    const auto begin = !m_rows.empty() && m_rows.front().id == NONE_ID ? m_rows.begin() + 1 : m_rows.begin();
    const bool ascending = m_sortMode == 3;
    std::stable_sort(begin, m_rows.end(), [column, ascending](const RowT& a, const RowT& b) {
        const auto cellOf = [column](const RowT& row) {
            const auto cell = row.cells.find(column);
            return cell != row.cells.end() ? cell->second : StringC();
        };
        // Equal cells answer false both ways round, as std::stable_sort requires of its
        // comparison; such rows keep their present order.
        const int order = cellOf(a).Compare(cellOf(b), false);
        return ascending ? order < 0 : order > 0;
    });
    // NONE_ID stands for the none row as well as for no selection. Without a none row in front it
    // means the latter, and m_selected is left alone.
    if (selectedId != NONE_ID || (!m_rows.empty() && m_rows.front().id == NONE_ID)) {
        m_selected = PositionOf(selectedId);
    }
}

void ListMultiColCtrlC::SetNoneOption(bool on)
{
    const bool has = !m_rows.empty() && m_rows.front().id == NONE_ID;
    if (on && !has) {
        m_rows.insert(m_rows.begin(), RowT{NONE_ID, {}, {}});
        // Every row moves down by one, so the selection moves along with its row; where nothing
        // was selected, the none row is.
        m_selected = m_selected < 0 ? 0 : m_selected + 1;
    } else if (!on && has) {
        m_rows.erase(m_rows.begin());
        // Position 3 becomes 2. A selection on the none row itself passes to the row that takes
        // its place, or becomes -1 when no row is left.
        m_selected = std::min(m_selected > 0 ? m_selected - 1 : 0L, static_cast<long>(m_rows.size()) - 1);
    }
    DesktopC::Instance()->Invalidate();
}

long ListMultiColCtrlC::GetRowCount() const
{
    return static_cast<long>(m_rows.size());
}

bool ListMultiColCtrlC::RowAt(long position, RowC& row)
{
    if (position < 0 || position >= static_cast<long>(m_rows.size())) {
        return false;
    }
    // Paint reuses one RowC for all rows; without the clear, a column this row has no cell for
    // would show the text of the row before.
    row.Clear();
    for (const auto& [column, text] : m_rows[static_cast<std::size_t>(position)].cells) {
        row.SetCellStr(column, text);
    }
    return true;
}

long ListMultiColCtrlC::IdAt(long position) const
{
    return position >= 0 && position < static_cast<long>(m_rows.size()) ? m_rows[static_cast<std::size_t>(position)].id
                                                                        : NONE_ID;
}

long ListMultiColCtrlC::PositionOf(long rowId) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == rowId) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

long ListMultiColCtrlC::GetSelectedId() const
{
    return m_selected >= 0 ? IdAt(m_selected) : NONE_ID;
}

bool ListMultiColCtrlC::SetSelectedId(long rowId)
{
    const long position = PositionOf(rowId);
    if (position < 0) {
        return false;
    }
    Select(position, false);
    return true;
}

StringC ListMultiColCtrlC::GetSelectedStr() const
{
    RowC row;
    // RowAt is not const because the dynamic list moves its iterator to the row to read it, so
    // this getter also moves that iterator.
    if (m_selected < 0 || !const_cast<ListMultiColCtrlC*>(this)->RowAt(m_selected, row)) {
        return {};
    }
    return row.GetCellStr(FirstShownColumn());
}

bool ListMultiColCtrlC::SearchFor(const StringC& text, bool partial, long& position)
{
    const long column = FirstShownColumn();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto cell = m_rows[i].cells.find(column);
        // A row without a cell in the first shown column never matches, not even an empty search
        // text.
        if (cell != m_rows[i].cells.end() && startsWith(cell->second, text, partial)) {
            position = static_cast<long>(i);
            return true;
        }
    }
    return false;
}

bool ListMultiColCtrlC::SetSelectedStr(const StringC& text, bool partial)
{
    long position = -1;
    if (!SearchFor(text, partial, position)) {
        return false;
    }
    // Selecting from code sends no event; the keys in HandleKey do send one.
    Select(position, false);
    return true;
}

void ListMultiColCtrlC::Refresh(bool)
{
    DesktopC::Instance()->Invalidate();
}

// Observers are told last, when the selection and a shared iterator already stand on the new row.
// An empty list drops the selection without an event.
void ListMultiColCtrlC::Select(long position, bool notify)
{
    const long count = GetRowCount();
    if (count == 0) {
        m_selected = -1;
        return;
    }
    position = std::clamp(position, 0L, count - 1);
    // Moving past either end is clamped back to the same row and ends here, so cursor up on the
    // first row causes neither an event nor a repaint.
    if (position == m_selected) {
        return;
    }
    m_selected = position;
    FollowPosition(m_selected); // a shared iterator follows the selection at once, not at the next paint
    DesktopC::Instance()->Invalidate();
    if (notify) {
        m_subject.Notify(EV_SELECTED, static_cast<unsigned long>(IdAt(position)));
    }
}

int ListMultiColCtrlC::GetHeight() const
{
    return DesktopC::BODY_HEIGHT;
}

bool ListMultiColCtrlC::HandleKey(char16_t key)
{
    const long count = GetRowCount();
    if (m_selected < 0 && count > 0) {
        m_selected = 0;
    }
    switch (key) {
    case KEY_CURSOR_UP: Select(m_selected - 1, true); return true;
    case KEY_CURSOR_DOWN: Select(m_selected + 1, true); return true;
    // A page is the number of rows the last Paint had room for, and 1 before the first. With 10
    // rows, a page of 4 and position 8 selected, cursor right asks for 12 and gets 9.
    case KEY_CURSOR_LEFT: Select(m_selected - m_visibleRows, true); return true;
    case KEY_CURSOR_RIGHT: Select(m_selected + m_visibleRows, true); return true;
    case KEY_ENTER:
        if (m_selected >= 0) {
            m_subject.Notify(EV_ACCEPTED, static_cast<unsigned long>(IdAt(m_selected)));
        }
        return true;
    default: break;
    }
    if (!m_search) {
        return false;
    }
    // With an empty search text CE falls through to the next test, types nothing there and is
    // returned as not handled.
    if (key == KEY_CE && !m_searchText.IsEmpty()) {
        std::u16string text = m_searchText.Text();
        text.pop_back();
        m_searchText = StringC(std::move(text));
    } else if (const char16_t typed = TypedCharacter(key); typed != 0) {
        m_searchText += StringC(std::u16string(1, typed));
    } else {
        return false;
    }
    long position = -1;
    // Each key searches again from the top. A character that leads to no match stays in the search
    // text while the selection stays put, until CE takes it back.
    if (!m_searchText.IsEmpty() && SearchFor(m_searchText, true, position)) {
        Select(position, true);
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

void ListMultiColCtrlC::Paint(CanvasC& canvas, const RectT& area, bool focused)
{
    const int lineHeight = CanvasC::LineHeight();
    std::vector<ListConfigColsC::ColT> cols;
    if (m_config >= 0) {
        cols = m_configs[static_cast<std::size_t>(m_config)].GetCols();
    }
    if (cols.empty()) {
        cols.push_back({static_cast<short>(area.Width()), ListConfigColsC::AL_LEFT, 0});
    }
    int y = area.top;
    // Draws one line of cells, headings and rows alike. It reads y by reference, so advancing y
    // below moves the next line down.
    const auto drawCells = [&](const auto& textOf, uint32_t color) {
        int x = area.left + 2;
        for (const ListConfigColsC::ColT& col : cols) {
            const StringC text = textOf(col.id);
            // The right-hand 6 pixels are kept free for the scroll marks, so a column reaching
            // into them is cut there.
            const RectT cell{x, y, std::min(x + col.width, area.right - 6), y + lineHeight};
            const int width = CanvasC::TextWidth(text.View());
            int left = cell.left;
            if (col.align == ListConfigColsC::AL_RIGHT) {
                left = cell.right - width - 2;
            } else if (col.align == ListConfigColsC::AL_CENTER) {
                left = cell.left + (cell.Width() - width) / 2;
            }
            const RectT clip = canvas.GetClip();
            // Intersecting keeps the cell inside the clip the caller set, which is put back after
            // each cell.
            canvas.SetClip(clip.Intersect(cell));
            // Text wider than its cell starts at the left edge whatever its alignment, so the
            // beginning shows and the end is cut.
            canvas.Text(std::max(left, cell.left), y, text.View(), color);
            canvas.SetClip(clip);
            x += col.width;
        }
    };
    if (!m_headings.empty()) {
        drawCells([this](long id) { const auto h = m_headings.find(id); return h != m_headings.end() ? h->second : StringC(); },
                  CanvasC::BLACK);
        y += lineHeight;
        canvas.Line({area.left, y}, {area.right - 1, y}, CanvasC::BLACK);
        y += 1;
    }
    // With 100 pixels left and lines of 16 this gives 6. The minimum of 1 keeps the page keys
    // moving when the area is lower than a line.
    m_visibleRows = std::max(1, (area.bottom - y) / lineHeight);
    const long count = GetRowCount();
    // The row count can have dropped since the last paint, as a dynamic list takes it from its
    // iterator.
    if (m_selected >= count) {
        m_selected = count - 1;
    }
    if (m_selected >= 0) {
        // Scrolls only as far as needed: with first row 0, 5 visible rows and position 7 selected,
        // the first row becomes 3 and rows 3 to 7 show.
        if (m_selected < m_first) {
            m_first = m_selected;
        } else if (m_selected >= m_first + m_visibleRows) {
            m_first = m_selected - m_visibleRows + 1;
        }
    }
    // Avoids blank lines below the last row after rows have gone: 10 rows on a page of 5 allow a
    // first row of at most 5, and 3 rows allow only 0.
    m_first = std::clamp(m_first, 0L, std::max(0L, count - m_visibleRows));
    RowC row;
    for (long position = m_first; position < count && position < m_first + m_visibleRows; ++position) {
        if (!RowAt(position, row)) {
            break;
        }
        const bool selected = position == m_selected && GetCtrlState() != CS_Disabled;
        if (selected) {
            canvas.FillRect({area.left, y, area.right - 6, y + lineHeight}, focused ? CanvasC::BLACK : CanvasC::GRAY);
        }
        drawCells([&row](long id) { return row.GetCellStr(id); }, selected ? CanvasC::WHITE : TextColor());
        y += lineHeight;
    }
    FollowPosition(m_selected); // leaves a shared iterator on the selection
    const int markX = area.right - 4;
    // The marks at the right edge point to rows hidden above and below the page.
    if (m_first > 0) {
        canvas.Line({markX - 2, area.top + 4}, {markX, area.top + 2}, CanvasC::BLACK);
        canvas.Line({markX, area.top + 2}, {markX + 2, area.top + 4}, CanvasC::BLACK);
    }
    if (m_first + m_visibleRows < count) {
        canvas.Line({markX - 2, area.bottom - 5}, {markX, area.bottom - 3}, CanvasC::BLACK);
        canvas.Line({markX, area.bottom - 3}, {markX + 2, area.bottom - 5}, CanvasC::BLACK);
    }
}

ListDynCtrlC::~ListDynCtrlC() = default;

bool ListDynCtrlC::GetRow(ListIteratorC* iterator, RowC* row)
{
    return row->SetCellStr(FirstShownColumn(), iterator->GetElementStr());
}

void ListDynCtrlC::SetIterator(ListIteratorC* iterator)
{
    // The list deletes the iterator with delete, so it must come from new. It must not be the one
    // already held, which reset would delete while keeping its pointer.
    m_iterator.reset(iterator != nullptr ? iterator : CreateIterator());
    Select(0, false);
    DesktopC::Instance()->Invalidate();
}

ListIteratorC* ListDynCtrlC::GetIterator()
{
    if (!m_iterator) {
        // Created on first use; while CreateIterator answers null, each call asks it again.
        m_iterator.reset(CreateIterator());
    }
    return m_iterator.get();
}

long ListDynCtrlC::GetRowCount() const
{
    // Being const, this does not create the iterator and counts 0 rows until there is one. MoveTo
    // therefore calls GetIterator before it asks for the count.
    return m_iterator ? m_iterator->GetItemCount() : 0;
}

bool ListDynCtrlC::MoveTo(long position)
{
    ListIteratorC* iterator = GetIterator();
    if (iterator == nullptr || position < 0 || position >= GetRowCount()) {
        return false;
    }
    // The iterator only moves by single steps, so position 3 takes a reset and three advances, and
    // the cost grows with the position. If a step fails, the iterator stays where it got to.
    iterator->Reset(false);
    for (long i = 0; i < position; ++i) {
        if (!iterator->Advance()) {
            return false;
        }
    }
    return true;
}

bool ListDynCtrlC::RowAt(long position, RowC& row)
{
    if (!MoveTo(position)) {
        return false;
    }
    row.Clear();
    // MoveTo has succeeded, so m_iterator is not null here and stands on the wanted element.
    GetRow(m_iterator.get(), &row);
    return true;
}

void ListDynCtrlC::FollowPosition(long position)
{
    (void)MoveTo(position); // no row there (an empty list, no selection): the iterator stays where it was
}

long ListDynCtrlC::PositionOf(long rowId) const
{
    return rowId >= 0 && rowId < GetRowCount() ? rowId : -1;
}

long ListDynCtrlC::PositionOfIterator() const
{
    // Counts the steps back to the first element on a clone, so the shared iterator keeps its
    // place; from the third element that is 2. m_iterator must not be null.
    const std::unique_ptr<ListIteratorC> probe(m_iterator->Clone());
    long position = 0;
    while (probe && !probe->IsAtBegin() && probe->StepBack()) {
        ++position;
    }
    return position;
}

bool ListDynCtrlC::SearchFor(const StringC& text, bool partial, long& position)
{
    ListIteratorC* iterator = GetIterator();
    // A successful search moves the iterator itself, and its position is then counted from where
    // it stands.
    if (iterator == nullptr || !iterator->Search(text, partial)) {
        return false;
    }
    position = PositionOfIterator();
    return true;
}

bool ListDynCtrlC::DeleteSelectedItem()
{
    const long selected = SelectedPosition();
    // The order matters: MoveTo creates the iterator if needed and puts it on the selected
    // element, so that IsDeletable and Delete concern that one. Without a selection, MoveTo fails
    // at -1.
    if (!MoveTo(selected) || !m_iterator->IsDeletable() || !m_iterator->Delete()) {
        return false;
    }
    // Deleting the last of five elements at position 4 leaves four and selects 3. Deleting the
    // only one gives -1, and the event then carries NONE_ID converted to unsigned long.
    const long position = std::min(selected, GetRowCount() - 1);
    Select(position, false);
    // Another element stands at the selection now.
    GetSubject()->Notify(EV_SELECTED, static_cast<unsigned long>(IdAt(SelectedPosition())));
    DesktopC::Instance()->Invalidate();
    return true;
}

} // namespace GUI
