#pragma once
// The running firmware with its antenna list, the presentation loop on the
// test's thread, and what the antenna screens' tests share: the antenna
// item of a set, a one-page application that shows lines, and the texts a
// choice box offers.
#include "LinkFirmwareFixture.h"

#include "GBL_AntennaManagementModel.h"

#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GBL::TEST {

// An application whose one controller shows one standard page.
class OnePageAppC : public GUI::ApplicationC {
public:
    void OnInitApplication() override
    {
        auto* controller = new GUI::ControllerC();
        EXPECT_TRUE(controller->AddDialog(1, new GUI::StandardDialogC, true));
        EXPECT_TRUE(controller->SetActiveDialog(1, false));
        EXPECT_TRUE(AddController(1, controller, false));
        EXPECT_TRUE(SetActiveController(1, false));
    }
    GUI::StandardDialogC* Page() { return static_cast<GUI::StandardDialogC*>(GetController(1)->GetDialog(1)); }
};

class AntennaFirmwareTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        ASSERT_TRUE(TestSupport::eventually([] {
            QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
            return antennas != nullptr && bool(QCF::ANT::AntennaProxyIteratorC(antennas).first());
        })) << "the antenna list is not loaded";
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        LinkFirmwareTest::TearDown();
    }

    static QCF::ANT::AntennaProxyCollectionC& Antennas() { return *AntennaMgtModelC::GetAntennaProxyCollection(); }

    // The antenna item of a set (empty proxy: the active set).
    static QCF::AntennaConfigC Configured(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::AntennaConfigC item;
        EXPECT_EQ(item.get(proxy), CPI::RC_OK);
        return item;
    }
    // The active set names `name` with both heights `height` (vertical).
    static void Configure(const char16_t* name, float height)
    {
        QCF::AntennaConfigC item = Configured();
        item.setRoverAntennaName(name);
        item.setStaticHeight({height, true});
        item.setMovingHeight({height, true});
        ASSERT_EQ(item.activate(false), CPI::RC_OK);
    }
    // A set of its own, held by a fresh proxy.
    static CCF::ConfigSetProxyPtrT OtherSet()
    {
        CCF::ConfigSetProxyPtrT proxy;
        EXPECT_EQ(QMN::CorvoSystemAccessorC::getCorvoConfigurator()->createConfigSetProxy(proxy), CPI::RC_OK);
        return proxy;
    }
    // A new antenna of the list, made from a built-in one, stored as `name`
    // by `creator` (0 user, 1 built-in).
    static void AddAntenna(const char16_t* name, unsigned char creator)
    {
        QCF::ANT::AntennaProxyPtrT copy = Antennas().clone(Antennas().findByName(u"AX20 Pole"));
        ASSERT_TRUE(copy);
        CDT::FIL::AntennaHeaderT& header = copy->getData()->getRecord()->header;
        std::char_traits<char16_t>::copy(header.name, name, std::char_traits<char16_t>::length(name) + 1);
        header.creator = creator;
        ASSERT_EQ(Antennas().insert(copy), CPI::RC_OK);
    }
    // The record of the list's antenna `name`.
    static CDT::FIL::AntennaT Record(const char16_t* name)
    {
        QCF::ANT::AntennaProxyPtrT antenna = Antennas().findByName(name);
        EXPECT_TRUE(antenna && antenna->getData() != nullptr) << "no antenna of that name";
        return antenna && antenna->getData() != nullptr ? *antenna->getData()->getRecord() : CDT::FIL::AntennaT{};
    }
    // The stored names of the list, in its order.
    static std::vector<std::u16string> StoredNames()
    {
        std::vector<std::u16string> names;
        QCF::ANT::AntennaProxyIteratorC walk(&Antennas());
        for (QCF::ANT::AntennaProxyPtrT antenna = walk.first(); antenna; antenna = walk.next()) {
            names.emplace_back(antenna->getAntennaInformation().name);
        }
        return names;
    }
    // The texts a choice box offers, in item order (its items are numbered
    // from 0 with no gaps).
    static std::vector<std::u16string> Offered(GUI::ComboBoxCtrlC& box)
    {
        const long chosen = box.GetSelectedId();
        std::vector<std::u16string> texts;
        for (long id = 0; id < box.GetItemCount(); ++id) {
            EXPECT_TRUE(box.SetSelectedId(id)) << id;
            texts.push_back(box.GetSelectedStr().Text());
        }
        if (chosen >= 0) {
            EXPECT_TRUE(box.SetSelectedId(chosen));
        }
        return texts;
    }
    // Shows `line` on a page of its own; the page owns it.
    static OnePageAppC* Show(GUI::BaseCtrlC* line)
    {
        auto* app = new OnePageAppC;
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        EXPECT_TRUE(app->Page()->AddCtrl(line));
        GUI::PresentationLoopC::ProcessPending();
        return app;
    }
};

} // namespace GBL::TEST
