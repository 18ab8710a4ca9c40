#pragma once
// The typed inputs behind a combo line, with the static formatters the
// screens use for their own texts.
//
// Decisions of this toolkit:
// - An input is edited by typing: the first typing key replaces the shown
//   value, CE takes back the last character (or empties the value when no
//   edit runs), +/- turns the sign of a number, ENTER, leaving the line or
//   a soft key (F1-F6, with or without SHIFT: GUI_Desktop.h) ends the edit.
//   The typed text is then taken (AcceptText) or refused, the value staying
//   as it was; a refused text stops the soft key. ESC discards the text.
// - Numbers are kept in standard units (metres, radians, hPa, degrees
//   Celsius) and shown in the user's units (ConfigC). The range is checked
//   in standard units; a value outside it is refused. A fraction is kept
//   as a ratio (1 is the whole) and shown as a percentage with "%".
// - A choice input (ComboBoxCtrlC) is stepped with the left and right keys;
//   each new selection notifies its subject with EV_SELECTED and the new id.
//   Sort mode 0 keeps its items in the order they were added, 3 sorts them
//   by text ascending, 4 descending (case-insensitive, as lists sort); a
//   sorted box places every new item by its text, whatever index it was
//   given. A box that does not open its list itself (SetAutoOpen(false))
//   answers ENTER on its line by notifying EV_LIST_ASKED with parameter 1,
//   so that its owner shows the full list (or a management screen) instead
//   of the line confirming its choice (the line's EV_ENTERED is not sent).
// - Value2String(value, withUnit, format): `withUnit` appends the unit
//   abbreviation; `format` is a distance display format (0 plain; 2, 3 and
//   4 station formats "k+mmm.ddd" with 1, 2 and 3 digits before the plus),
//   other values show the plain format.
// - A string input in password mode never shows its text, neither while it
//   is typed nor after; what it shows is one '*' per character.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Control.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace GUI {

class EditCtrlC : public BaseCtrlC {
public:
    virtual StringC GetDisplayStr() const = 0;
    // What the line shows of a text being typed into the input.
    virtual StringC GetTypedDisplayStr(const StringC& typed) const { return typed; }
    virtual bool IsEmpty() const = 0;
    virtual void SetEmpty() = 0;
    // Whether the key is typed into the value.
    virtual bool IsTypingKey(char16_t key) const;
    [[nodiscard]] virtual bool AcceptText(const StringC& text) = 0;
    // Choice inputs: the next (+1) or previous (-1) choice; false otherwise.
    virtual bool Step(int /*direction*/) { return false; }
    virtual bool IsNumeric() const { return false; }

    void SetUnitStr(const StringC& unit) { m_unit = unit; }
    virtual StringC GetUnitStr() const { return m_unit; }
    OBS::SubjectC* GetSubject() { return &m_subject; }

    void Paint(CanvasC& canvas, const RectT& area, bool focused) override;

protected:
    void Changed();

private:
    StringC m_unit;
    OBS::SubjectC m_subject;
};

class EditStringCtrlC : public EditCtrlC {
public:
    void SetValueStr(const StringC& value);
    const StringC& GetValueStr() const { return m_value; }
    void SetCharsCountMax(long count) { m_maxChars = count; }
    // Password mode: the text is shown as one '*' per character, also while
    // it is typed; the value itself is kept as typed.
    void SetPasswordMode(bool on) { m_password = on; }
    bool IsPasswordMode() const { return m_password; }

    StringC GetDisplayStr() const override { return GetTypedDisplayStr(m_value); }
    StringC GetTypedDisplayStr(const StringC& typed) const override;
    bool IsEmpty() const override { return m_value.IsEmpty(); }
    void SetEmpty() override { m_value.Empty(); }
    [[nodiscard]] bool AcceptText(const StringC& text) override;

private:
    StringC m_value;
    long m_maxChars = 0; // 0: no limit
    bool m_password = false;
};

// An IP address a.b.c.d, each part 0-255.
class EditIpCtrlC : public EditStringCtrlC {
public:
    // The address as stored in network byte order: octet a in the lowest
    // byte. An input that is no address gives 0.
    void SetIpNetworkByteOrder(uint32_t address);
    uint32_t GetIpNetworkByteOrder() const;
    bool IsTypingKey(char16_t key) const override;
    [[nodiscard]] bool AcceptText(const StringC& text) override;
};

class EditValueCtrlC : public EditCtrlC {
public:
    enum QuantityT { Q_Integer, Q_Float, Q_Value, Q_Distance, Q_Angle, Q_Pressure, Q_Temperature, Q_Fraction, Q_Grade };

    explicit EditValueCtrlC(QuantityT quantity = Q_Float);

    void SetValueStd(double value);
    double GetValueStd() const { return m_value; }
    void SetRangeStd(double minimum, double maximum);
    void SetDecimalPlaces(long places) { m_decimals = places; }
    long GetDecimalPlaces() const;
    QuantityT GetQuantity() const { return m_quantity; }

    StringC GetDisplayStr() const override;
    StringC GetUnitStr() const override;
    bool IsEmpty() const override { return m_empty; }
    void SetEmpty() override { m_empty = true; }
    bool IsTypingKey(char16_t key) const override;
    [[nodiscard]] bool AcceptText(const StringC& text) override;
    bool IsNumeric() const override { return true; }

    // Display units per standard unit of a quantity, with the user's
    // settings.
    static double DisplayFactor(QuantityT quantity);

private:
    QuantityT m_quantity;
    double m_value = 0.0;
    bool m_empty = true;
    long m_decimals = -1; // -1: the user's setting
    double m_min = -std::numeric_limits<double>::infinity();
    double m_max = std::numeric_limits<double>::infinity();
};

class EditDistanceCtrlC : public EditValueCtrlC {
public:
    enum DisplayFormatT { DF_Plain = 0, DF_Station1 = 2, DF_Station2 = 3, DF_Station3 = 4 };

    EditDistanceCtrlC() : EditValueCtrlC(Q_Distance) {}

    static StringC Value2String(double metres, bool withUnit, long format = DF_Plain);
    void SetDistanceDisplayFormat(DisplayFormatT format) { m_format = format; }

    StringC GetDisplayStr() const override;

private:
    DisplayFormatT m_format = DF_Plain;
};

class EditAngleCtrlC : public EditValueCtrlC {
public:
    EditAngleCtrlC() : EditValueCtrlC(Q_Angle) {}

    // The angle (radians) in the user's format with `decimals` places.
    static StringC Value2String(double radians, long decimals, bool withUnit);
};

class EditGradeCtrlC : public EditValueCtrlC {
public:
    EditGradeCtrlC() : EditValueCtrlC(Q_Grade) {}

    void SetFormatGrade(ConfigC::FormatGradeT format) { m_format = format; }
    // A grade given as a ratio (rise over run).
    static StringC Value2String(double ratio, ConfigC::FormatGradeT format);

    StringC GetDisplayStr() const override;

private:
    ConfigC::FormatGradeT m_format = ConfigC::FG_Percent;
};

class ComboBoxCtrlC : public EditCtrlC {
public:
    static constexpr unsigned short EV_SELECTED = 1;
    static constexpr unsigned short EV_LIST_ASKED = 4;
    enum SortModeT { SM_None = 0, SM_Ascending = 3, SM_Descending = 4 };

    // The index of the new item, or -1 when the id is taken.
    [[nodiscard]] int AddItemTok(unsigned short token, unsigned short appId, long id);
    [[nodiscard]] int AddItemStr(const StringC& text, long id);
    // As AddItemTok, the item placed at `index` (0 to the item count; -1
    // for another index). The selected item stays selected.
    [[nodiscard]] int InsertItemTok(int index, unsigned short token, unsigned short appId, long id);
    // False when no item has the id. Removing the selected item leaves
    // nothing selected; another selected item stays selected.
    [[nodiscard]] bool RemoveItem(long id);
    [[nodiscard]] bool SetSelectedId(long id);
    long GetSelectedId() const;
    [[nodiscard]] bool SetSelectedTok(unsigned short token);
    unsigned short GetSelectedTok() const;
    // The first item with exactly that text; false, and the selection as it
    // was, when none has it.
    [[nodiscard]] bool SetSelectedStr(const StringC& text);
    // The selected item's text; empty without a selection.
    StringC GetSelectedStr() const { return GetDisplayStr(); }
    // Empties the list; nothing is selected then.
    void RemoveAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The text of the item at `index` in the shown order; empty out of range.
    StringC GetItemStr(int index) const;

    StringC GetDisplayStr() const override;
    bool IsEmpty() const override { return m_selected < 0; }
    void SetEmpty() override { m_selected = -1; }
    bool IsTypingKey(char16_t) const override { return false; }
    [[nodiscard]] bool AcceptText(const StringC&) override { return false; }
    bool Step(int direction) override;

    // Sorts the items present at once (the selected one stays selected);
    // other modes keep the order of adding.
    void SetSortMode(int mode);
    int GetSortMode() const { return m_sortMode; }
    void SetAutoOpen(bool autoOpen) { m_autoOpen = autoOpen; }
    bool IsAutoOpen() const { return m_autoOpen; }
    // ENTER on the box's line: false when the box opens its list itself
    // (the line then confirms as any line does); otherwise tells the owner
    // that the full list is asked for and answers true.
    bool AskForList();

private:
    struct ItemT {
        StringC text;
        unsigned short token;
        long id;
    };
    int InsertItem(int index, const ItemT& item);
    // The items in the sort mode's order; the selected item stays selected.
    void Sort();
    int PositionOf(long id) const;

    std::vector<ItemT> m_items;
    int m_selected = -1;
    int m_sortMode = SM_None;
    bool m_autoOpen = true;
};

} // namespace GUI
