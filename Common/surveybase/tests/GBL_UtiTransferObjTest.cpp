// The antenna transfer (application 920) on the running firmware by key
// script: an antenna of the receiver's system memory copied into the CF
// card's antenna list (real directories of the test's drives), the same
// record bytes on both; an antenna of that name at the destination replaced
// only when the user agrees; the same device, too little space and a
// device without antennas refused with their messages, the screen open.
#include "GblAntennaFixture.h"
#include "GblFirmwareScreenKeys.h"

#include "GBL_UtiTransferObj.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_MsgDef.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace GblUtiTransferTests {

using GBL::UtiTransferAntennaAppC;

class UtiTransferTest : public GBL::TEST::FirmwareScreenKeys<GBL::TEST::AntennaFirmwareTest> {
protected:
    static constexpr unsigned long PLENTY = 512ul * 1024 * 1024;

    void SetUp() override
    {
        FirmwareScreenKeys::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }

    static UtiTransferAntennaAppC* Open()
    {
        if (!ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(920)) {
            return nullptr;
        }
        GUI::PresentationLoopC::ProcessPending();
        return dynamic_cast<UtiTransferAntennaAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    static bool IsOpen() { return dynamic_cast<UtiTransferAntennaAppC*>(GUI::AppMgntC::Instance()->GetActiveApp()); }

    // Steps a choice line by key until it shows `text`.
    static void Choose(GUI::StandardDialogC* page, GUI::ComboLineCtrlC* line, const StringC& text)
    {
        ASSERT_TRUE(page->SetFocusCtrl(line)) << GBL::TEST::screenDump();
        for (int n = 0; n <= line->GetComboBoxCtrl()->GetItemCount(); ++n) {
            if (line->GetComboBoxCtrl()->GetSelectedStr() == text) {
                return;
            }
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        FAIL() << "the line does not offer " << UTL::NarrowToUtf8(text.View());
    }
    static void ChooseDevices(UtiTransferAntennaAppC* app, CDT::DeviceType from, CDT::DeviceType to)
    {
        GBL::UtiTransferDialogC* dialog = app->GetTransferDialog();
        ASSERT_NO_FATAL_FAILURE(Choose(dialog, dialog->GetFromLine(), ABL::UtiTransferModelC::GetDeviceName(from)));
        ASSERT_NO_FATAL_FAILURE(Choose(dialog, dialog->GetToLine(), ABL::UtiTransferModelC::GetDeviceName(to)));
    }
    // The antennas the object line offers, in its order.
    static std::vector<std::u16string> Offered(UtiTransferAntennaAppC* app)
    {
        GUI::ComboBoxCtrlC* box = app->GetTransferDialog()->GetObjectLine()->GetComboBoxCtrl();
        std::vector<std::u16string> texts;
        for (int i = 0; i < box->GetItemCount(); ++i) {
            texts.emplace_back(box->GetItemStr(i).View());
        }
        return texts;
    }

    // The CF card's antenna list file.
    static std::string CardList()
    {
        char path[CDT::FIL::PathMapC::PATH_CAPACITY];
        EXPECT_TRUE(CDT::FIL::PathMapC::getPath(CDT::DEVICE_CF_CARD, CDT::FIL::KIND_ANTENNA_LIST, path));
        return std::string(path) + "list.ant";
    }
    // The record of `name` in the list file `path`; none without.
    static std::optional<CDT::FIL::AntennaT> RecordIn(const std::string& path, const char16_t* name)
    {
        CDT::FIL::AntennaListC list;
        if (!list.setup(path.c_str())) {
            return std::nullopt;
        }
        CDT::FIL::AntennaT record;
        for (short r = list.readFirst(record); r >= 0; r = list.readNext(record)) {
            if (std::u16string_view(record.header.name) == name) {
                return record;
            }
        }
        return std::nullopt;
    }
    // A record as the list files hold it.
    static std::vector<unsigned char> Bytes(const CDT::FIL::AntennaT& record)
    {
        std::FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(CDT::FIL::RecordWriterAntennaC::write(file, record));
        std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return bytes;
    }
    // The CF card's total and free space (the rest as plenty).
    static void CardSpace(unsigned long total, unsigned long free)
    {
        BSS::HAL::MemDeviceControllerC* memory =
            CMN::CommonSystemAccessorC::getCommonHWController()->getMemDeviceController();
        memory->setFreeMemorySpace(total, free, PLENTY, PLENTY, PLENTY, PLENTY, PLENTY, PLENTY, 0x0F, true);
    }
    static void CardSpace(unsigned long total) { CardSpace(total, total); }
    static std::size_t Count(unsigned long message)
    {
        std::size_t count = 0;
        for (const std::string& text : loggedTexts()) {
            count += text.rfind("Message " + std::to_string(message) + ":", 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(UtiTransferTest, AnAntennaIsCopiedToTheCardAndReplacedThereOnlyWhenTheUserAgrees)
{
    CardSpace(PLENTY);
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Mine Pole", 0));
    UtiTransferAntennaAppC* app = Open();
    ASSERT_NE(app, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_RAM_DISK, CDT::DEVICE_CF_CARD));
    EXPECT_EQ(Offered(app).size(), StoredNames().size()) << "the system memory's antennas";
    GBL::UtiTransferDialogC* dialog = app->GetTransferDialog();
    ASSERT_NO_FATAL_FAILURE(Choose(dialog, dialog->GetObjectLine(), StringC(u"Mine Pole")));
    Press({GUI::KEY_F1});

    EXPECT_FALSE(IsOpen()) << "a transfer done closes the screen";
    const std::optional<CDT::FIL::AntennaT> copied = RecordIn(CardList(), u"Mine Pole");
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(Bytes(*copied), Bytes(Record(u"Mine Pole"))) << "the same record on both devices";

    // The system memory's antenna changes; the card keeps its copy until
    // the user agrees to replace it. The screen comes back as it was left.
    QCF::ANT::AntennaProxyPtrT mine = Antennas().findByName(u"Mine Pole");
    mine->getData()->getRecord()->offset.height1 = 0.125f;
    ASSERT_EQ(Antennas().change(mine), CPI::RC_OK);
    app = Open();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetTransferModel()->GetDeviceFrom(), CDT::DEVICE_RAM_DISK);
    EXPECT_EQ(app->GetTransferModel()->GetDeviceTo(), CDT::DEVICE_CF_CARD);
    EXPECT_EQ(app->GetTransferDialog()->GetObjectLine()->GetComboBoxCtrl()->GetSelectedStr(), StringC(u"Mine Pole"));

    const std::size_t asked = Count(UtiTransferAntennaAppC::MSG_OVERWRITE);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F1});
    EXPECT_EQ(Count(UtiTransferAntennaAppC::MSG_OVERWRITE), asked + 1);
    EXPECT_EQ(NewestMessage(UtiTransferAntennaAppC::MSG_OVERWRITE)
                  .rfind("Message 1060: Antenna Mine Pole already exists on CF card. Overwrite this Antenna?", 0),
              0u);
    EXPECT_TRUE(IsOpen()) << "declined: the screen stays";
    EXPECT_EQ(Bytes(*RecordIn(CardList(), u"Mine Pole")), Bytes(*copied)) << "declined: the card's copy stays";

    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    const std::optional<CDT::FIL::AntennaT> replaced = RecordIn(CardList(), u"Mine Pole");
    ASSERT_TRUE(replaced.has_value());
    EXPECT_FLOAT_EQ(replaced->offset.height1, 0.125f);
    EXPECT_EQ(Bytes(*replaced), Bytes(Record(u"Mine Pole")));
}

TEST_F(UtiTransferTest, RefusedTransfersAreSaidAndLeaveTheScreenOpen)
{
    CardSpace(PLENTY);
    ASSERT_NO_FATAL_FAILURE(AddAntenna(u"Mine Pole", 0));
    UtiTransferAntennaAppC* app = Open();
    ASSERT_NE(app, nullptr);
    GBL::UtiTransferDialogC* dialog = app->GetTransferDialog();

    // The same device.
    ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_RAM_DISK, CDT::DEVICE_RAM_DISK));
    ASSERT_NO_FATAL_FAILURE(Choose(dialog, dialog->GetObjectLine(), StringC(u"Mine Pole")));
    Press({GUI::KEY_F1});
    EXPECT_EQ(NewestMessage(UtiTransferAntennaAppC::MSG_SAME_DEVICE)
                  .rfind("Message 1086: Antenna Mine Pole: source and destination are the same. No Antenna copied", 0),
              0u);
    EXPECT_TRUE(IsOpen());

    // Too little space on the card: the record and the margin do not fit
    // into what is free, however big the card is.
    for (const unsigned long total : {10000ul, PLENTY}) {
        SCOPED_TRACE(total);
        CardSpace(total, 10000);
        ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_RAM_DISK, CDT::DEVICE_CF_CARD));
        Press({GUI::KEY_F1});
        const std::string noSpace = NewestMessage(UtiTransferAntennaAppC::MSG_NO_SPACE);
        EXPECT_EQ(noSpace.rfind("Message 1093: Not enough free space on CF card for the Antenna: the Antenna needs ", 0),
                  0u)
            << noSpace;
        unsigned long available = 0;
        ASSERT_EQ(CMN::CommonSystemAccessorC::getCommonHWController()->getMemDeviceController()->getAvailableSpace(
                      BSS::HAL::MEM_CFCARD, &available),
                  CPI::RC_OK);
        const std::string freeKb = UTL::NarrowToUtf8(ABL::MsgInsertT(available / 1024.0).Text().View());
        EXPECT_NE(noSpace.find(", CF card has " + freeKb + " KB free"), std::string::npos) << noSpace;
        EXPECT_TRUE(IsOpen());
        EXPECT_FALSE(RecordIn(CardList(), u"Mine Pole").has_value()) << "nothing reached the card";
    }
    CardSpace(PLENTY);

    // A card list that cannot be written is said, not taken for an
    // antenna that is there already.
    const std::string working = CardList().substr(0, CardList().size() - 3) + "500";
    std::filesystem::create_directories(working + "/held");
    ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_RAM_DISK, CDT::DEVICE_CF_CARD));
    Press({GUI::KEY_F1});
    EXPECT_EQ(NewestMessage(UtiTransferAntennaAppC::MSG_NOT_TRANSFERRED)
                  .rfind("Message 1094: Antenna Mine Pole was not transferred to CF card", 0),
              0u);
    EXPECT_EQ(NewestMessage(UtiTransferAntennaAppC::MSG_OVERWRITE), "") << "no question about overwriting";
    EXPECT_TRUE(IsOpen());
    std::filesystem::remove_all(working);

    // A card without antennas offers only "No stations" and has nothing to
    // transfer; the internal memory's empty list says nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_CF_CARD, CDT::DEVICE_RAM_DISK));
    EXPECT_EQ(Offered(app), std::vector<std::u16string>{StringC(0, GBL::UtiTransferDialogC::TOK_NO_ANTENNA).Text()});
    Press({GUI::KEY_F1});
    const std::string nothing = NewestMessage(UtiTransferAntennaAppC::MSG_NOTHING_ON_CARD);
    EXPECT_NE(nothing, "");
    EXPECT_NE(nothing.find(UTL::NarrowToUtf8(app->GetTransferModel()->GetDirName().View())), std::string::npos)
        << nothing;
    EXPECT_TRUE(IsOpen());

    const std::size_t messages = loggedTexts().size();
    ASSERT_NO_FATAL_FAILURE(ChooseDevices(app, CDT::DEVICE_INTERNAL_MEMORY, CDT::DEVICE_CF_CARD));
    EXPECT_EQ(Offered(app).size(), 1u);
    Press({GUI::KEY_F1});
    EXPECT_EQ(loggedTexts().size(), messages);
    EXPECT_TRUE(IsOpen());
}

} // namespace GblUtiTransferTests
