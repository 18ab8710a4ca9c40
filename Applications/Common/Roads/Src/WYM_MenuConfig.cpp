/*
 * Builds the entry lists of the roads menus and picks the extras list that belongs to a set-out
 * type. Constructors append through AddItems or AddCommands, which both end in AddItem, so the
 * order inside the braces is the index order that GetItem serves. The lists are filled during
 * construction and read afterwards by index.
 */
#include "WYM_MenuConfig.h"

#include "WYM_SetoutMethod.h"

namespace WYM {

namespace {

constexpr unsigned long ROADS_APPL = 10040;

} // namespace

struct MenuConfigDataC {
    std::vector<MenuItemT> items;
};

MenuConfigC::MenuConfigC() : m_data(std::make_unique<MenuConfigDataC>()) {}

// Defaulted here, where MenuConfigDataC is complete: the unique_ptr has to delete it, which the
// header's forward declaration does not allow.
MenuConfigC::~MenuConfigC() = default;

unsigned short MenuConfigC::GetItemCount() const { return static_cast<unsigned short>(m_data->items.size()); }

// The pointer leads into the vector, so a later AddItem can invalidate it when the storage grows.
const MenuItemT* MenuConfigC::GetItem(unsigned short index) const
{
    return index < m_data->items.size() ? &m_data->items[index] : nullptr;
}

void MenuConfigC::AddItem(const MenuItemT& item) { m_data->items.push_back(item); }

void MenuConfigC::AddItems(std::initializer_list<std::pair<std::int32_t, unsigned short>> items)
{
    for (const auto& [id, token] : items) {
        AddItem(MenuItemT(id, token, ROADS_APPL));
    }
}

void MenuConfigC::AddCommands(std::initializer_list<std::int32_t> ids)
{
    for (std::int32_t id : ids) {
        AddItem(MenuItemT(id, UTL::TextTableC::NO_TEXT, ROADS_APPL));
    }
}

RoadMainMenuConfigC::RoadMainMenuConfigC() { AddItems({{2007, 442}, {2008, 443}, {2013, 380}, {2014, 406}}); }
RoadConfigMenuConfigC::RoadConfigMenuConfigC() { AddItems({{2002, 358}, {2001, 359}}); }
RoadStakeMenuConfigC::RoadStakeMenuConfigC() { AddItems({{1, 448}, {7, 612}, {3, 449}, {4, 450}, {2, 451}, {5, 452}, {6, 453}}); }
// Check types are the stake types plus 500 (3 and 503, 6 and 506), except that individual
// stringline pairs 7 with 508, because 507 is an entry of its own without a stake counterpart.
// Code that derives one type from the other must allow for this.
RoadCheckMenuConfigC::RoadCheckMenuConfigC() { AddItems({{501, 539}, {508, 612}, {503, 449}, {504, 450}, {502, 451}, {505, 452}, {506, 453}, {507, 454}}); }

StakeStringlineExtraMenuConfigC::StakeStringlineExtraMenuConfigC() { AddCommands({5001, 5003, 5002, 5014, 5015, 5010, 5011, 5012, 5016}); }
CheckStringlineExtraMenuConfigC::CheckStringlineExtraMenuConfigC() { AddCommands({5001, 5003, 5002, 5000, 5012, 5016}); }
StakeSlopeExtraMenuConfigC::StakeSlopeExtraMenuConfigC() { AddCommands({5014, 5015, 5004, 5005, 5006, 5000, 5007, 5008, 5009}); }
CheckSlopeExtraMenuConfigC::CheckSlopeExtraMenuConfigC() { AddCommands({5004, 5005, 5006}); }
StakeXSlopeExtraMenuConfigC::StakeXSlopeExtraMenuConfigC() { AddCommands({5001, 5003, 5002, 5000, 5014, 5015}); }
CheckXSlopeExtraMenuConfigC::CheckXSlopeExtraMenuConfigC() { AddCommands({5001, 5003, 5002}); }
StakeCrownExtraMenuConfigC::StakeCrownExtraMenuConfigC() { AddCommands({5001, 5003, 5002, 5000, 5014, 5015}); }
CheckCrownExtraMenuConfigC::CheckCrownExtraMenuConfigC() { AddCommands({5001, 5003, 5002}); }
StakeLayerExtraMenuConfigC::StakeLayerExtraMenuConfigC() { AddCommands({5001, 5003, 5002, 5000, 5014, 5015}); }
CheckLayerExtraMenuConfigC::CheckLayerExtraMenuConfigC() { AddCommands({5001, 5003, 5002}); }
CheckDTMExtraMenuConfigC::CheckDTMExtraMenuConfigC() { AddCommands({5001, 5003, 5002}); }

// The result is allocated with new and belongs to the caller, who can delete it through the base
// pointer because the destructor is virtual.
MenuConfigC* NewExtraMenuConfig(long setoutType)
{
    switch (setoutType) {
    case ST_STAKE_STRINGLINE:
    case ST_STAKE_INDIV_STRINGLINE:
        return new StakeStringlineExtraMenuConfigC();
    case ST_CHECK_STRINGLINE:
    case ST_CHECK_INDIV_STRINGLINE:
        return new CheckStringlineExtraMenuConfigC();
    case ST_STAKE_SLOPE:
    case ST_STAKE_MANUAL_SLOPE:
        return new StakeSlopeExtraMenuConfigC();
    case ST_CHECK_SLOPE:
    case ST_CHECK_MANUAL_SLOPE:
        return new CheckSlopeExtraMenuConfigC();
    case ST_STAKE_XSLOPE:
        return new StakeXSlopeExtraMenuConfigC();
    case ST_CHECK_XSLOPE:
        return new CheckXSlopeExtraMenuConfigC();
    case ST_STAKE_CROWN:
        return new StakeCrownExtraMenuConfigC();
    case ST_CHECK_CROWN:
        return new CheckCrownExtraMenuConfigC();
    case ST_STAKE_LAYER:
        return new StakeLayerExtraMenuConfigC();
    case ST_CHECK_LAYER:
        return new CheckLayerExtraMenuConfigC();
    case ST_CHECK_DTM:
        return new CheckDTMExtraMenuConfigC();
    default:
        // An unlisted type gives an object with item count 0 instead of null, so callers can read
        // it like the others.
        return new MenuConfigC();
    }
}

} // namespace WYM
