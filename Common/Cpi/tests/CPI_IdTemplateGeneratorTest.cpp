// Point-id templates through the application interface, bound to a real
// data controller's current generators.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdt/CDT_DatController.h"
#include "Cpi/CPI_IdTemplateGenerator.h"
#include "../../Ccf/tests/CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using CPI::eIdTemplateCategory;

// Runs the action with standard output redirected and returns what it printed. Google Test allows
// one capture of standard output at a time, so these calls must not be nested.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// The categories start unbound, and a test that needs the data controller calls connect itself.
// Members are destroyed in reverse order, so m_categories goes before the m_data it may point to,
// and m_root goes last.
class IdTemplateTest : public ::testing::Test {
protected:
    CPI::IdTemplateCategoriesC& categories()
    {
        return *static_cast<CPI::IdTemplateCategoriesC*>(m_categories.GetApiBase());
    }

    CCF::TEST::TestRootT m_root;
    CDT::DatControllerC m_data;
    CPI::IdTemplateCategoriesImplC m_categories;
};

TEST_F(IdTemplateTest, UnboundGeneratorsReportAndOnlyTheTimeDateIdWorks)
{
    CPI::IdTemplateGeneratorC* generator = categories().GetIdTemplateGenerator(CPI::ID_CAT_LINES);
    ASSERT_NE(generator, nullptr);
    // Zero-filled, so the id reads as empty unless the call writes something.
    char16_t id[40] = {};
    generator->GetTimeDateId(id, nullptr);
    EXPECT_NE(std::u16string(id), u"") << "needs no bound generator";

    // Starts as true, so the false expected below can only come from GetNextId.
    bool result = true;
    const std::string out = captured([&] {
        result = generator->GetNextId(id, nullptr);
        generator->Cancel();
    });
    EXPECT_FALSE(result);
    EXPECT_NE(out.find("m_poIdGenerator != 0"), std::string::npos) << out;
    // Asking for the subject without a binding must both give null and print a report.
    EXPECT_NE(captured([&] { EXPECT_EQ(categories().GetIdTemplateSubject(CPI::ID_CAT_LINES), nullptr); }), "");
}

TEST_F(IdTemplateTest, CategoryOutsideTheFiveIsReportedAndGivesNull)
{
    // 5 is the first value past the valid range 0 to 4, -1 lies just below it and 200 far outside.
    for (int category : {5, -1, 200}) {
        // A non-null marker that is never dereferenced. It shows that the null checked below was
        // really returned by the call.
        CPI::IdTemplateGeneratorC* generator = reinterpret_cast<CPI::IdTemplateGeneratorC*>(1);
        const std::string out = captured(
            [&] { generator = categories().GetIdTemplateGenerator(static_cast<eIdTemplateCategory>(category)); });
        EXPECT_EQ(generator, nullptr) << category;
        EXPECT_NE(out.find("false"), std::string::npos) << out;
    }
}

TEST_F(IdTemplateTest, BoundGeneratorsForwardToTheDataControllersCurrentOnes)
{
    m_categories.connect(&m_data);
    BSS::TSK::SubjectC subject;
    // Set on the data controller after connect, so the interface has to pick up what changes there
    // later.
    m_data.SetIdGeneratorSubject(CPI::ID_CAT_AUTO_POINTS, &subject);
    EXPECT_EQ(categories().GetIdTemplateSubject(CPI::ID_CAT_AUTO_POINTS), &subject);

    for (int category = 0; category < CPI::ID_CATEGORY_COUNT; ++category) {
        const auto cat = static_cast<eIdTemplateCategory>(category);
        CPI::IdTemplateGeneratorC* generator = categories().GetIdTemplateGenerator(cat);
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator, categories().GetIdTemplateGenerator(cat)) << "one handle per category";
        // Each category gets a start id of its own: category 0 gives P100, category 1 gives P200.
        const std::u16string start = u"P" + std::u16string(1, static_cast<char16_t>(u'1' + category)) + u"00";
        ASSERT_TRUE(generator->SetNewId(start.c_str()));
        char16_t viaInterface[40] = {};
        // Steps the generator through the interface. The id it now stands at is then read twice,
        // directly from the data controller and through the interface, and the two must agree.
        ASSERT_TRUE(generator->GetNextId(viaInterface, nullptr));
        // The data controller's generator moved with it.
        char16_t direct[40] = {};
        m_data.getCurrentIdGenerator(cat)->GetCurrentRunningId(direct, nullptr);
        char16_t current[40] = {};
        generator->GetCurrentRunningId(current, nullptr);
        EXPECT_EQ(std::u16string(current), std::u16string(direct));
        CPI::eIdTemplateIncType type{};
        long increment = 0;
        unsigned char position = 0;
        CPI::eIdTemplateMode mode{};
        char16_t attributesId[40] = {};
        // Only the id is compared; the other four outputs are there because the call fills them.
        generator->GetIdGeneratorAttributes(attributesId, &type, &increment, &position, &mode);
        EXPECT_EQ(std::u16string(attributesId), std::u16string(direct));
    }

    // Unbound again after disconnect.
    m_categories.disconnect(&m_data);
    char16_t id[40] = {};
    // The handle can still be fetched once unbound, but using it prints a report again.
    EXPECT_NE(captured([&] { categories().GetIdTemplateGenerator(CPI::ID_CAT_AREAS)->GetCurrentIndividuialId(id); }),
              "");
}

} // namespace
