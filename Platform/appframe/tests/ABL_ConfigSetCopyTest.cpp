// Copying a configuration set on the set page over real sets on a
// temporary drive root: F2 and a name make a set whose items and records
// read back equal to the chosen one's; an empty name or one a set has
// already is refused with its reason and the name page stays; and a copy
// killed before each of its file-changing calls leaves the chosen set whole
// and usable, the copy whole or not listed, and nothing in the way of the
// next copy.
#include "AblTestSystem.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_QuickAccessController.h"

#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace AblConfigSetCopyTests {

// A system root whose configurator is the test's.
class ConfiguredSystemC : public ABL::TEST::AblLogSystemC {
public:
    CCF::CommonConfiguratorC* getConfigurator() override { return configurator; }
    CCF::CommonConfiguratorC* configurator = nullptr;
};

// A flow with no pages: the set page's wizard key is not what is tested.
class NoPagesFlowC : public ABL::ConfigPanelFlowC {
public:
    bool IsPanelShown(bool) override { return false; }
    long GetFirstPanel() override { return NO_PANEL; }
    long GetNextPanel() override { return NO_PANEL; }
    long GetPreviousPanel() override { return NO_PANEL; }
    unsigned short GetPanelTitleTok() override { return 0; }
    ConfigPanelFlowC* Clone() const override { return new NoPagesFlowC; }
};

// The records of a set file by slot.
using RecordsT = std::map<unsigned short, std::vector<unsigned char>>;

class ConfigSetCopyTest : public ABL::TEST::AblScreenTestOf<ConfiguredSystemC> {
protected:
    static constexpr unsigned short SLOTS = 300;
    static constexpr unsigned short INFO_SLOT = CCF::InfoConfigC::ID - 2000;

    void SetUp() override
    {
        AblScreenTestOf::SetUp();
        configurator = std::make_unique<CCF::TEST::TestConfiguratorC>();
        system.configurator = configurator.get();
        CCF::ConfigSetProxyPtrT active;
        configurator->getActiveConfigSetProxy(active);
        CCF::InfoConfigC info;
        info.setFileName("active");
        info.setName(u"SURVEY");
        info.setDescription(u"Field crew");
        ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
        ASSERT_EQ(configurator->m_user.save(), CPI::RC_OK); // a set file of its own
        ABL::ConfigSetModelC wizard;
        wizard.SetConfigSetProxy(active);
        wizard.SetShortWizard(true);
        ASSERT_TRUE(wizard.StoreShortWizardFlag()) << "a record in the set's archive";
        ASSERT_TRUE(std::filesystem::exists(Config("active.afg")));
    }
    void TearDown() override
    {
        AblScreenTestOf::TearDown();
        system.configurator = nullptr;
    }

    std::string Config(const std::string& name) const { return configRoot.ramDisk(("Config/" + name).c_str()); }
    // The bytes of a file. One that cannot be read fails the running test
    // with the reason and reads as empty, so a check after a kill goes on
    // and its failure names the kill point.
    static std::vector<unsigned char> Bytes(const std::string& path)
    {
        try {
            return TestSupport::readBytes(path);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
            return {};
        }
    }
    // Every record of the set file but its information record; an empty
    // map when the file does not open.
    static RecordsT Items(const std::string& path)
    {
        RecordsT records;
        CDT::SimpleIndexedFileC file(path.c_str());
        if (file.open() != CPI::RC_OK) {
            return records;
        }
        for (unsigned short slot = 0; slot < SLOTS; ++slot) {
            std::array<unsigned char, 4096> buffer{};
            unsigned short length = buffer.size();
            if (slot != INFO_SLOT && file.read(slot, length, buffer.data()) == CPI::RC_OK) {
                records[slot].assign(buffer.begin(), buffer.begin() + length);
            }
        }
        (void)file.close(); // only read from
        return records;
    }
    // The listed sets: name -> file name.
    std::map<std::u16string, std::string> Listed() const
    {
        CCF::ConfigSetListC list;
        configurator->getConfigSetList(CCF::DEVICE_RAM_DISK, list);
        std::map<std::u16string, std::string> sets;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(sets.emplace(list[i].getName(), list[i].getFileName()).second)
                << "two sets named " << ScreenTest::Utf8(list[i].getName());
        }
        return sets;
    }
    ABL::QuickAccessControllerC* OpenSetPage()
    {
        auto* page = new ABL::QuickAccessControllerC(new NoPagesFlowC);
        OpenScreen(page);
        return page;
    }
    static std::string Chosen(const ABL::QuickAccessControllerC* page)
    {
        return ScreenTest::Utf8(page->GetConfigSetBox()->GetSelectedStr().View());
    }
    bool Logged(const std::string& text)
    {
        for (const std::string& line : system.LoggedTexts()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }

    CCF::TEST::TestRootT configRoot;
    std::unique_ptr<CCF::TEST::TestConfiguratorC> configurator;
};

TEST_F(ConfigSetCopyTest, F2AndANameMakeASetWhoseItemsAndRecordsReadBackEqual)
{
    ABL::QuickAccessControllerC* page = OpenSetPage();
    ASSERT_EQ(Chosen(page), "SURVEY");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[1]), "COPY");
    Press({GUI::KEY_F2});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Copy");
    Type("SURVEY 2");
    Press({GUI::KEY_F1});

    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Configuration sets") << "back on the set page";
    EXPECT_EQ(Chosen(page), "SURVEY 2") << "the page stands on the copy";
    const std::map<std::u16string, std::string> sets = Listed();
    ASSERT_EQ(sets.size(), 2u);
    const std::string copy = sets.at(u"SURVEY 2");
    EXPECT_NE(copy, "active") << "a file of its own";
    EXPECT_EQ(Items(Config(copy + ".ffg")), Items(Config("active.ffg")));
    EXPECT_FALSE(Items(Config("active.ffg")).empty());
    EXPECT_EQ(Bytes(Config(copy + ".afg")), Bytes(Config("active.afg"))) << "the records";

    // Read back as a set: its information and its wizard record.
    const CCF::ConfigSetProxyPtrT proxy = ABL::ConfigSetProxyByName(u"SURVEY 2");
    ASSERT_TRUE(proxy);
    CCF::InfoConfigC info;
    ASSERT_EQ(info.get(proxy), CPI::RC_OK);
    EXPECT_EQ(std::u16string(info.getDescription()), u"Field crew");
    ABL::ConfigSetModelC wizard;
    wizard.SetConfigSetProxy(proxy);
    EXPECT_TRUE(wizard.LoadShortWizardFlag());
    EXPECT_EQ(std::u16string(Listed().begin()->first), u"SURVEY") << "the chosen set is still there";
}

TEST_F(ConfigSetCopyTest, AnEmptyOrUsedNameIsRefusedWithItsReasonAndThePageStays)
{
    struct CaseT {
        const char* what;
        const char* typed;
        const char* logged;
    };
    const CaseT cases[] = {
        {"no name", "   ", "Message 66: Name: no value entered - answer 2 (default)"},
        {"the chosen set's name", "SURVEY", "Message 65: SURVEY: this name is already used - answer 2 (default)"},
    };
    ABL::MessageAnswersC::SetHeadless(true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSetPage();
        Press({GUI::KEY_F2});
        Type(c.typed);
        Press({GUI::KEY_F1});
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Copy") << "the name page stays";
        EXPECT_EQ(Listed().size(), 1u) << "nothing copied";
        Press({GUI::KEY_SHIFT, GUI::KEY_F6});
        EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Configuration sets");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    EXPECT_EQ(ABL::CopyConfigSetByName(u"Gone", u"Other"), ABL::SetCopyT::NO_SET);
}

// The copy killed before each of its file-changing calls: the chosen set
// reads whole, no set is listed twice, a listed copy holds the chosen
// set's items (and, once the page closed, its records), and a copy made
// afterwards finds nothing in its way.
TEST_F(ConfigSetCopyTest, ACopyKilledAnywhereLeavesTheChosenSetWholeAndTheNextCopyFree)
{
    constexpr std::int32_t kCopied = 1;
    const std::filesystem::path config = Config("");
    const std::filesystem::path snapshot = configRoot.ramDisk("ConfigBefore");
    std::filesystem::copy(config, snapshot, std::filesystem::copy_options::recursive);
    const auto prepare = [&] {
        std::filesystem::remove_all(config);
        std::filesystem::copy(snapshot, config, std::filesystem::copy_options::recursive);
    };
    const RecordsT items = Items(Config("active.ffg"));
    const std::vector<unsigned char> set = Bytes(Config("active.ffg"));
    const std::vector<unsigned char> records = Bytes(Config("active.afg"));
    const auto writer = [&] {
        OpenSetPage();
        Press({GUI::KEY_F2});
        Type("COPY");
        Press({GUI::KEY_F1});
        if (ScreenTest::Utf8(Screen().title) == "Configuration sets") {
            TestSupport::KillSweep::note(kCopied, 1);
        }
    };
    int copies = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        EXPECT_EQ(Bytes(Config("active.ffg")), set) << "the chosen set is untouched";
        EXPECT_EQ(Bytes(Config("active.afg")), records);
        EXPECT_TRUE(ABL::ConfigSetProxyByName(u"SURVEY")) << "and usable";
        std::map<std::u16string, std::string> sets = Listed();
        EXPECT_EQ(sets.count(u"SURVEY"), 1u);
        if (sets.count(u"COPY") != 0) {
            ++copies;
            const std::string copy = Config(sets.at(u"COPY"));
            EXPECT_EQ(Items(copy + ".ffg"), items);
            // Only a death between its two renames leaves a copy without
            // its records.
            if (run.last(kCopied, 0) != 0 || std::filesystem::exists(copy + ".afg")) {
                EXPECT_EQ(Bytes(copy + ".afg"), records);
            }
        } else {
            EXPECT_EQ(run.last(kCopied, 0), 0) << "a copy acknowledged is listed";
            EXPECT_EQ(ABL::CopyConfigSetByName(u"SURVEY", u"COPY"), ABL::SetCopyT::COPIED)
                << "what the kill left does not stand in the way";
            sets = Listed();
            EXPECT_EQ(sets.count(u"COPY"), 1u);
            if (sets.count(u"COPY") != 0) {
                EXPECT_EQ(Bytes(Config(sets.at(u"COPY") + ".afg")), records);
            }
        }
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(config).before(prepare).sweep(writer, check);
    EXPECT_NE(whole.last(kCopied, 0), 0) << "the run without a kill copied";
    EXPECT_GT(whole.calls.size(), 2u);
    prepare();
}

} // namespace AblConfigSetCopyTests
