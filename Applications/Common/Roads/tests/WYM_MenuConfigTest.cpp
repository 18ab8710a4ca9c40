// The menu configurations written out from their tables: the road
// configuration's main, configuration, stake and check menus, and the
// extras menu of every set-out method of the plug-in.
#include "WYM_ConfigContainer.h"
#include "WYM_MenuConfig.h"
#include "WYM_RoadConfig.h"
#include "WYM_SetoutMethod.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace WymMenuConfigTests {

using namespace WYM;

using EntriesT = std::vector<std::pair<long, unsigned short>>;

// Flattens a menu into (id, text token) pairs in display order, so a whole menu compares with one
// EXPECT_EQ. A null config gives an empty list, just as a menu without items does, so callers
// can't tell the two apart here.
EntriesT entriesOf(const MenuConfigC* config)
{
    EntriesT entries;
    // The null test comes before GetItemCount() in the condition, so a null config ends the loop
    // before it is dereferenced.
    for (unsigned short i = 0; config != nullptr && i < config->GetItemCount(); ++i) {
        const MenuItemT* item = config->GetItem(i);
        EXPECT_EQ(10040u, item->applicationId);
        entries.emplace_back(item->id, item->textToken);
    }
    if (config != nullptr) {
        // Valid indices run from 0 to count - 1; asking for the count itself must yield null, not
        // a stale or wrapped entry.
        EXPECT_EQ(nullptr, config->GetItem(config->GetItemCount()));
    }
    return entries;
}

TEST(MenuConfig, TheRoadConfigurationsMenus)
{
    const RoadConfigC config;
    EXPECT_EQ((EntriesT{{2007, 442}, {2008, 443}, {2013, 380}, {2014, 406}}), entriesOf(config.GetMainMenuConfig()));
    EXPECT_EQ((EntriesT{{2002, 358}, {2001, 359}}), entriesOf(config.GetConfigMenuConfig()));
    EXPECT_EQ((EntriesT{{1, 448}, {7, 612}, {3, 449}, {4, 450}, {2, 451}, {5, 452}, {6, 453}}),
              entriesOf(config.GetStakeMenuConfig()));
    // Check ids are the stake ids plus 500 with the same text tokens, except that stake 7 (token
    // 612) pairs with 508, because 507 is an entry of its own with token 454.
    EXPECT_EQ((EntriesT{{501, 539}, {508, 612}, {503, 449}, {504, 450}, {502, 451}, {505, 452}, {506, 453}, {507, 454}}),
              entriesOf(config.GetCheckMenuConfig()));
    const MenuItemT plain;
    EXPECT_EQ(0, plain.id);
    EXPECT_EQ(UTL::TextTableC::NO_TEXT, plain.textToken);
    EXPECT_EQ(0u, plain.applicationId);
}

TEST(MenuConfig, EachMethodHasTheExtrasOfItsFamily)
{
    using IdsT = std::vector<long>;
    const IdsT stakeStringline = {5001, 5003, 5002, 5014, 5015, 5010, 5011, 5012, 5016};
    const IdsT checkStringline = {5001, 5003, 5002, 5000, 5012, 5016};
    const IdsT stakeSlope = {5014, 5015, 5004, 5005, 5006, 5000, 5007, 5008, 5009};
    const IdsT checkSlope = {5004, 5005, 5006};
    const IdsT stakeOther = {5001, 5003, 5002, 5000, 5014, 5015};
    const IdsT checkOther = {5001, 5003, 5002};
    // Types 7 and 508 share the lists of 1 and 501. Type 9 belongs to no family and must give no
    // entries.
    const std::vector<std::pair<long, IdsT>> cases = {
        {1, stakeStringline},  {7, stakeStringline},  {501, checkStringline}, {508, checkStringline},
        {2, stakeSlope},       {4, stakeSlope},       {502, checkSlope},      {504, checkSlope},
        {3, stakeOther},       {5, stakeOther},       {6, stakeOther},        {503, checkOther},
        {505, checkOther},     {506, checkOther},     {507, checkOther},      {9, IdsT{}},
    };
    for (const auto& [type, expected] : cases) {
        // Names the type in failures raised inside entriesOf too, where it is otherwise unknown.
        SCOPED_TRACE(type);
        // The caller owns what NewExtraMenuConfig returns, hence the unique_ptr.
        const std::unique_ptr<MenuConfigC> config(NewExtraMenuConfig(type));
        IdsT ids;
        for (const auto& [id, token] : entriesOf(config.get())) {
            EXPECT_EQ(UTL::TextTableC::NO_TEXT, token) << "an extras entry's text is its command's";
            ids.push_back(id);
        }
        EXPECT_EQ(expected, ids);
    }
    // The plug-in's methods own theirs.
    const RoadConfigC config;
    const SetoutMethodContainerC* methods = config.GetSetoutMethodContainer();
    for (unsigned short i = 0; i < methods->GetSetoutMethodCount(); ++i) {
        const SetoutMethodI* method = methods->GetSetoutMethodByIndex(i);
        const std::unique_ptr<MenuConfigC> expected(NewExtraMenuConfig(method->GetSetoutType()));
        // Compared by content, since the two are separate objects. The method's menu stays a plain
        // pointer because the method keeps ownership.
        EXPECT_EQ(entriesOf(expected.get()), entriesOf(method->GetExtraMenuConfig())) << method->GetSetoutType();
    }
}

} // namespace WymMenuConfigTests
