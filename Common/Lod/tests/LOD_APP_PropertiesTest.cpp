/*
 * Checks how text declarations become application properties, and on the side how versions are
 * packed and compared and what the language manager answers by itself. A text body is wrapped in
 * an in-memory header with a matching CRC, then goes either straight into PropertiesC, which hands
 * out entries in file order or by name, or through ApplicationC::analyzeConfig, which turns known
 * keys into typed fields or refuses the whole body. The tests share no state, as each builds its
 * own objects.
 */
#include "LOD_TestLoadFile.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "Lod/Lod_App/LOD_APP_Properties.h"
#include "Lod/Lod_App/LOD_APP_Version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace LOD::APP;
using namespace LOD::TEST;
using namespace CPI;

namespace {

// A property file in memory: header and the text body behind it.
std::string propertyFile(const std::string& body)
{
    const Bytes bytes = text(body);
    // The header is made twice because it has to state where the body starts, which is its own
    // length. The first pass, with offset 0, serves only to learn that length; the second puts it
    // in. This holds as long as the offset's value does not change the header's size.
    Bytes file = makeHeader(420, "TestApp", 1, 0, {}, static_cast<uint32_t>(body.size()),
                            crc16Arc(bytes.data(), bytes.size()), 0);
    file = makeHeader(420, "TestApp", 1, 0, {}, static_cast<uint32_t>(body.size()),
                      crc16Arc(bytes.data(), bytes.size()), static_cast<uint32_t>(file.size()));
    file.insert(file.end(), bytes.begin(), bytes.end());
    return std::string(file.begin(), file.end());
}

long analyze(ApplicationC& app, const std::string& body)
{
    std::istringstream in(propertyFile(body));
    return app.analyzeConfig(in);
}

TEST(PropertiesTest, KeysValuesAndLookups)
{
    // The body mixes CRLF and LF endings, leading blanks and an empty line. The empty line yields
    // no entry, so exactly four come out.
    std::istringstream in(propertyFile("  App.Id = 17\r\n\r\nApp.Name=Level tool  \nApp.Flag\nApp.Id 7\n"));
    PropertiesC properties;
    ASSERT_EQ(properties.load(in), RC_OK);
    char buf[80];
    // Each entry is preceded by one hasNextKey call. After it the key, the value or both may be
    // read, and the next hasNextKey goes on to the following entry even if only one of them was.
    ASSERT_TRUE(properties.hasNextKey());
    properties.getNextKey(buf, sizeof buf);
    EXPECT_STREQ(buf, "App.Id");
    unsigned long value = 0;
    properties.getProperty(&value);
    EXPECT_EQ(value, 17u);
    ASSERT_TRUE(properties.hasNextKey());
    properties.getProperty(buf, sizeof buf);
    EXPECT_STREQ(buf, "Level tool  ") << "trailing blanks stay";
    ASSERT_TRUE(properties.hasNextKey());
    properties.getProperty(buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    ASSERT_TRUE(properties.hasNextKey());
    properties.getNextKey(buf, sizeof buf);
    EXPECT_STREQ(buf, "App.Id 7") << "without '=' the whole line is the key";
    EXPECT_FALSE(properties.hasNextKey());

    // Lookup by name still works after the iteration has ended. A value too long for the buffer is
    // cut and still reported as RC_OK: 6 bytes hold "Level" and the terminator.
    EXPECT_EQ(properties.getProperty("App.Name", buf, 6), RC_OK);
    EXPECT_STREQ(buf, "Level");
    EXPECT_EQ(properties.getProperty("App.Missing", &value), RC_NA);
}

TEST(PropertiesTest, ApplicationDeclarations)
{
    ApplicationC app;
    // A dependency lists id, name, version and o or m, then optional flags: e asks for an equal
    // version, a for the API version. Id 0 gets VERSION_API without the a flag, while id 12
    // without it gets VERSION_OWN. Blanks before a field are dropped, those after a name stay.
    ASSERT_EQ(analyze(app, "App.Id = 17\nApp.Type = mixed\nApp.APIVersion = 2.3\nApp.ArticleNb = 7788\n"
                           "App.DynamicMemory = 4096\nApp.Dep1 = 12, Level , 2.3, o\nApp.Dep2 = 0, FW, 1.0, m\n"
                           "App.Dep3 = 5, Calc, 1.2, m, e, a\n"),
              RC_OK);
    EXPECT_EQ(app.getAppId(), 17u);
    EXPECT_EQ(app.getType(), ApplicationC::TYPE_MIXED);
    EXPECT_EQ(app.getAPIVersion(), VersionC(2, 3));
    EXPECT_EQ(app.getArticleNb(), 7788u);
    EXPECT_EQ(app.getDynamicMemory(), 4096u);
    const auto& deps = *app.getDependencies();
    ASSERT_EQ(deps.size(), 3u);
    EXPECT_EQ(deps[0].getAppId(), 12u);
    EXPECT_STREQ(deps[0].getShortName(), "Level ");
    EXPECT_EQ(deps[0].getVersion(), VersionC(2, 3));
    EXPECT_EQ(deps[0].getType(), ApplicationDepC::DEP_OPTIONAL);
    EXPECT_EQ(deps[0].getCompareMode(), ApplicationDepC::COMPARE_COMPLY);
    EXPECT_EQ(deps[0].getVersionType(), ApplicationDepC::VERSION_OWN);
    EXPECT_EQ(deps[1].getType(), ApplicationDepC::DEP_MANDATORY);
    EXPECT_EQ(deps[1].getVersionType(), ApplicationDepC::VERSION_API);
    EXPECT_EQ(deps[2].getCompareMode(), ApplicationDepC::COMPARE_EQUAL);
    EXPECT_EQ(deps[2].getVersionType(), ApplicationDepC::VERSION_API);
}

TEST(PropertiesTest, RefusedDeclarations)
{
    // Among the cases are a version without a minor part, a dependency whose missing comma merges
    // name and version into one field, and unknown letters in the type and flag places.
    const char* cases[] = {
        "App.Id = 17\nApp.Type = Executable\n",         // exact comparison
        "App.Id = 0\nApp.Type = library\n",             // reserved for the firmware
        "App.Id 7\nApp.Type = library\n",               // no id at all
        "App.Id = 17\nApp.Type = library\nApp.APIVersion = 3\n",
        "App.Id = 17\nApp.Type = library\nApp.ArticleNb = 0\n",
        "App.Id = 17\nApp.Type = library\nApp.Dep = 4, Name 1.0, m\n",
        "App.Id = 17\nApp.Type = library\nApp.Dep = 4, Name, 1.0, x\n",
        "App.Id = 17\nApp.Type = library\nApp.Dep = 4, Name, 1.0, m, g\n",
    };
    for (const char* body : cases) {
        ApplicationC app;
        EXPECT_EQ(analyze(app, body), RC_NA) << body;
    }
}

TEST(VersionTest, PackingComplianceAndText)
{
    VersionC v(10, 2);
    // A major of 100 is not taken over, whether set alone or in the top byte of a packed value
    // (0x64 is 100); the version stays 10.2.
    v.setMajorCode(100);
    EXPECT_EQ(v.getMajorCode(), 10u);
    v.setPacked(0x64000000); // major 100
    EXPECT_EQ(v, VersionC(10, 2));
    char buf[7];
    v.toString(buf, sizeof buf);
    EXPECT_STREQ(buf, "v10.02");
    // Six bytes are not enough even for a one-digit major, and the buffer then holds an empty
    // string, not a shortened version.
    VersionC(1, 5).toString(buf, 6);
    EXPECT_STREQ(buf, "");
    // Compliance needs the same major and a minor at least as high: 2.4 serves a request for 2.3,
    // but 2.2 and 3.4 do not.
    EXPECT_TRUE(VersionC(2, 4).isCompliantWith(VersionC(2, 3)));
    EXPECT_FALSE(VersionC(2, 2).isCompliantWith(VersionC(2, 3)));
    EXPECT_FALSE(VersionC(3, 4).isCompliantWith(VersionC(2, 3)));
}

TEST(LangManagerTest, FixedAnswersWithoutImplementation)
{
    // With no setImpl call the manager still answers: changes report success and every token reads
    // u"xx".
    LOD::LNG::LangManagerC languages;
    EXPECT_EQ(std::u16string(languages.getToken(17, 0)), u"xx");
    EXPECT_EQ(languages.addTextSet(17, "x"), RC_OK);
    EXPECT_EQ(languages.removeTextSets(17), RC_OK);
    EXPECT_EQ(languages.addFont("x"), RC_OK);
    EXPECT_TRUE(languages.isLangSupported("zz"));
    EXPECT_FALSE(languages.isTextSetLoaded("en", 17));
}

} // namespace
