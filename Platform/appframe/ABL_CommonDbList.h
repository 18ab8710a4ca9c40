#pragma once
// The coordinate-system database's records of one family as the choices of
// a list line: combo lines 70 (coordinate systems: the transformation
// sets), 71 (TESSEL models), 72 (ellipsoids), 73 (geoid models), 74
// (projections) and 75 (transformations), each over a
// CommonDbListIteratorC of its family.
//
// Decisions of this stand-in:
// - The elements are the names of the family's records in the order of
//   names, after one none entry first: the framework's text 6371 ("None"),
//   offered on every line, so that a part can be left out. Element and
//   unique texts are the same. A parked record (another system's part
//   that gave its name up, ABL_CoordSysRecords.h) is left out: it is no
//   part to pick by name.
// - The names are read when the iterator is made and on Refresh (also when
//   a filter is given), from the coordinate-system database
//   (AppSystemInfoC::GetCoordSysDatabase) in the task's active transaction
//   or a read transaction of its own. A database that cannot be opened or
//   read gives the none entry alone; the reason is GetLastError and goes
//   into the log. No box: the screens build several such lines at once,
//   and one failure would be shown once per line.
// - A filter (the family's ODM filter, a list of them included) stays the
//   caller's and must outlive the iterator; null lists every record.
// - The line is a choice of fixed items (input control 23) filled from its
//   iterator, item ids being element positions (0 the none entry).
//   SetFilter reads again and keeps the chosen name when it is still
//   there, else chooses the none entry. Changing the choice notifies the
//   line's subject with GUI::ComboLineCtrlC::EV_CHANGED, as every choice
//   line does.
#include "appframe/ABL_ComboLineFactory.h"

#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_List.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextTable.h"

#include <memory>
#include <string>
#include <vector>

namespace ODM {
class DbDatabaseC;
class DbTESSELModelFilterC;
class DbEllipsoidFilterC;
class DbGeoidModelFilterC;
class DbProjectionFilterC;
class DbTransformationFilterC;
}

namespace ABL {

constexpr long COMBO_LINE_COORD_SYSTEM = 70;
constexpr long COMBO_LINE_TESSEL_MODEL = 71;
constexpr long COMBO_LINE_ELLIPSOID = 72;
constexpr long COMBO_LINE_GEOID_MODEL = 73;
constexpr long COMBO_LINE_PROJECTION = 74;
constexpr long COMBO_LINE_TRANSFORMATION = 75;

class CommonDbListIteratorC : public GUI::ListIteratorC {
public:
    // The family is one of the line ids above.
    explicit CommonDbListIteratorC(long family);

    // Null: every record. The filter's class must be the family's.
    void SetFilter(ODM::DbTransformationFilterC* filter);
    void SetFilter(ODM::DbProjectionFilterC* filter);
    void Refresh();
    [[nodiscard]] const std::string& GetLastError() const { return m_lastError; }
    [[nodiscard]] bool IsNoneEntry() const { return m_index == 0; }

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_index == 0; }
    bool IsAtEnd() const override { return m_index + 1 >= m_names.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override { return Search(unique, false); }
    const StringC& GetElementStr() const override { return m_names[m_index]; }
    const StringC& GetUniqueStr() const override { return m_names[m_index]; }
    unsigned short GetItemCount() const override { return static_cast<unsigned short>(m_names.size()); }
    ListIteratorC* Clone() const override { return new CommonDbListIteratorC(*this); }

private:
    void readNames(const ODM::DbDatabaseC* database);

    long m_family;
    ODM::DbTransformationFilterC* m_transformationFilter = nullptr;
    ODM::DbProjectionFilterC* m_projectionFilter = nullptr;
    std::vector<StringC> m_names;
    std::size_t m_index = 0;
    std::string m_lastError;
};

class CommonDbListLineC : public GUI::ComboLineCtrlC {
public:
    explicit CommonDbListLineC(long family);

    CommonDbListIteratorC& GetListIterator() { return m_iterator; }
    void SetFilter(ODM::DbTransformationFilterC* filter);
    void SetFilter(ODM::DbProjectionFilterC* filter);
    // Reads the names again, keeping the choice when it is still there.
    void Refresh();
    // False, the choice as it was, for a name the line does not offer.
    [[nodiscard]] bool SelectName(const StringC& name);
    void SelectNone();
    // The chosen record's name; empty for the none entry.
    [[nodiscard]] StringC GetSelectedName() const;

private:
    void fill(const StringC& keep);

    CommonDbListIteratorC m_iterator;
};

template <long family>
class CommonDbListLineT : public CommonDbListLineC {
public:
    CommonDbListLineT() : CommonDbListLineC(family) {}
};

using CoordSystemLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_COORD_SYSTEM>, COMBO_LINE_COORD_SYSTEM, UTL::TextTableC::NO_TEXT>;
using TESSELModelLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_TESSEL_MODEL>, COMBO_LINE_TESSEL_MODEL, UTL::TextTableC::NO_TEXT>;
using EllipsoidLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_ELLIPSOID>, COMBO_LINE_ELLIPSOID, UTL::TextTableC::NO_TEXT>;
using GeoidModelLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_GEOID_MODEL>, COMBO_LINE_GEOID_MODEL, UTL::TextTableC::NO_TEXT>;
using ProjectionLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_PROJECTION>, COMBO_LINE_PROJECTION, UTL::TextTableC::NO_TEXT>;
using TransformationLineFactoryC =
    ComboLineFactoryC<CommonDbListLineT<COMBO_LINE_TRANSFORMATION>, COMBO_LINE_TRANSFORMATION, UTL::TextTableC::NO_TEXT>;

} // namespace ABL
