/*
 * Checks the ellipsoid, geoid and TESSEL models: text limits in setters and constructors, zero
 * filling of file names, defaults, status bits and clones. The fixture makes stored models through
 * a common base pointer, and tables of std::function rows drive the same steps over the three
 * classes. describeModel() turns a model into text, so that a change, or the lack of one, shows up
 * as a plain string comparison. Stored models are edited inside a transaction, which this file
 * opens itself in the clone test and leaves to expectSetterLimit() in the setter test.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using SystemKindT = GeoidModelC::CoordSystemKindT;
using DatumKindT = GeoidModelC::GeodeticDatumKindT;
using ModelKindT = TESSELModelC::TESSELModelKindT;

// This one constant gives the length of the file names in both the geoid and the TESSEL tests.
// Variables such as file240 and file241 are named for a limit of 240 but take their length from
// here.
constexpr std::size_t kModelFileNameLimit = EllipsoidC::MAX_FILE_NAME_SIZE;

class CoordinateSystemModelsTest : public OdmTest::ObjectLayerFixture {
protected:
    // The class id has to match the class that is then built with it. Unique id 7 can be shared by
    // the factories because the class is part of the id.
    ObjectIdC stored(DomainClassIDEnumT classId) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, 7);
    }
    // The constructor with an id yields a Stored object. The base pointer lets the three factories
    // fit one std::function type. Status starts at 0x02, which the status test below counts on.
    std::unique_ptr<d_ObjectC> storedEllipsoid() const
    {
        return std::make_unique<EllipsoidC>(stored(DCI_Ellipsoid), u"old", 6378137.0, 0.0033, 1.0, uint8_t{0x02});
    }
    std::unique_ptr<d_ObjectC> storedGeoidModel() const
    {
        return std::make_unique<GeoidModelC>(stored(DCI_GeoidModel), u"old", "old.gem", SystemKindT{2}, DatumKindT{0},
                                             1.0);
    }
    // File name and original file name differ, so a setter that wrote to the wrong one would show
    // in describeModel().
    std::unique_ptr<d_ObjectC> storedTESSELModel() const
    {
        return std::make_unique<TESSELModelC>(stored(DCI_TESSELModel), u"old", "old.tsf", "old.src", ModelKindT{1},
                                              1.0);
    }
};

// The length leaves out the terminator, so modelName(32) is the longest name taken and
// modelName(33) the first one refused.
std::u16string modelName(std::size_t length)
{
    return std::u16string(length, u'n');
}

std::string modelFileName(std::size_t length)
{
    return std::string(length, 'f');
}

// A cast to a reference throws std::bad_cast on the wrong class, so a table row that pairs a
// setter with the wrong factory fails at once.
template <class T>
T& modelOf(d_ObjectC& object)
{
    return dynamic_cast<T&>(object);
}

// Narrows unit by unit, which suits the ASCII names of these tests.
std::string narrowOf(const char16_t* text)
{
    const std::u16string wide(text);
    return std::string(wide.begin(), wide.end());
}

// Every attribute of a model, as text.
std::string describeModel(const d_ObjectC& object)
{
    // The pointer casts try two classes and the last cast is to a reference, so an object of a
    // further class throws std::bad_cast. std::to_string writes doubles with six decimals:
    // flattening 0.0033 reads 0.003300 and 1 / 299.15 reads 0.003343, while a smaller change than
    // that would stay hidden.
    if (const auto* e = dynamic_cast<const EllipsoidC*>(&object)) {
        return narrowOf(e->getName()) + " " + std::to_string(e->getSemiMajorAxis()) + " " +
               std::to_string(e->getFlattening()) + " " + std::to_string(e->getLastModified()) + " " +
               std::to_string(e->getStatus());
    }
    if (const auto* g = dynamic_cast<const GeoidModelC*>(&object)) {
        return narrowOf(g->getName()) + " " + g->getFileName() + " " + std::to_string(g->getSystemKind()) + " " +
               std::to_string(g->getDatumKind()) + " " + std::to_string(g->getLastModified());
    }
    const auto& t = dynamic_cast<const TESSELModelC&>(object);
    return narrowOf(t.getName()) + " " + t.getFileName() + " " + t.getOriginalFileName() + " " +
           std::to_string(t.getModelKind()) + " " + std::to_string(t.getLastModified());
}

// Every setter of the three models takes a value at its limit and marks the
// model; a text beyond its limit is refused with 20027 and its message, the
// model unchanged and unmarked.
TEST_F(CoordinateSystemModelsTest, SettersTakeTheirLimitAndRefuseOneMore)
{
    // Each factory is wrapped in a lambda so that a row can ask for a fresh model, untouched by
    // the rows before it.
    const auto ellipsoid = [this] { return storedEllipsoid(); };
    const auto geoid = [this] { return storedGeoidModel(); };
    const auto tessel = [this] { return storedTESSELModel(); };
    const std::u16string name32 = modelName(32);
    const std::u16string name33 = modelName(33);
    const std::string file240 = modelFileName(kModelFileNameLimit);
    const std::string file241 = modelFileName(kModelFileNameLimit + 1);
    // Texts beyond their limit are refused with 20027 and the message.
    struct ModelSetterT {
        // One row per setter. An empty overLimit marks a setter without a limit to exceed, and its
        // message is then empty too. The atLimit value differs from what the factory put in, for
        // example time 2.0 against 1.0, so a setter that works changes the describeModel() text.
        const char* name;
        std::function<std::unique_ptr<d_ObjectC>()> makeStored;
        std::function<void(d_ObjectC&)> atLimit;
        std::function<void(d_ObjectC&)> overLimit;
        const char* message;
    };
    // The lambdas hold the long strings by reference, so those strings must be declared before the
    // table and live as long as it does.
    const ModelSetterT setters[] = {
        {"ellipsoid name", ellipsoid, [&](d_ObjectC& o) { modelOf<EllipsoidC>(o).setName(name32.c_str()); },
         [&](d_ObjectC& o) { modelOf<EllipsoidC>(o).setName(name33.c_str()); },
         "EllipsoidC::setName()\nString attribute 'm_wstrName' has max size 'MAX_ELLIPSOID_NAME_SIZE'\n"},
        {"geoid name", geoid, [&](d_ObjectC& o) { modelOf<GeoidModelC>(o).setName(name32.c_str()); },
         [&](d_ObjectC& o) { modelOf<GeoidModelC>(o).setName(name33.c_str()); },
         "GeoidModelC::setName()\nString attribute 'm_wstrName' has max size 'MAX_GEOIDMODEL_NAME_SIZE'\n"},
        {"geoid file name", geoid, [&](d_ObjectC& o) { modelOf<GeoidModelC>(o).setFileName(file240.c_str()); },
         [&](d_ObjectC& o) { modelOf<GeoidModelC>(o).setFileName(file241.c_str()); },
         "GeoidModelC::setFileName()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n"},
        {"TESSEL name", tessel, [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setName(name32.c_str()); },
         [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setName(name33.c_str()); },
         "TESSELModelC::setName()\nString attribute 'm_wstrName' has max size 'MAX_TESSELMODEL_NAME_SIZE'\n"},
        {"TESSEL file name", tessel, [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setFileName(file240.c_str()); },
         [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setFileName(file241.c_str()); },
         "TESSELModelC::setFileName()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n"},
        {"TESSEL original file name", tessel,
         [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setOriginalFileName(file240.c_str()); },
         [&](d_ObjectC& o) { modelOf<TESSELModelC>(o).setOriginalFileName(file241.c_str()); },
         "TESSELModelC::setOriginalFileName()\nString attribute 'm_strOriginalFileName' has max size "
         "'MAX_FILE_NAME_SIZE'\n"},
        {"geoid file name emptied", geoid, [](d_ObjectC& o) { modelOf<GeoidModelC>(o).setFileName(nullptr); }, nullptr,
         ""},
        {"semi-major axis", ellipsoid, [](d_ObjectC& o) { modelOf<EllipsoidC>(o).setSemiMajorAxis(6377397.155); },
         nullptr, ""},
        {"flattening", ellipsoid, [](d_ObjectC& o) { modelOf<EllipsoidC>(o).setFlattening(1 / 299.15); }, nullptr,
         ""},
        {"ellipsoid time", ellipsoid, [](d_ObjectC& o) { modelOf<EllipsoidC>(o).setLastModified(2.0); }, nullptr, ""},
        {"ellipsoid status", ellipsoid, [](d_ObjectC& o) { modelOf<EllipsoidC>(o).modifyStatus(0xFF, 0); }, nullptr,
         ""},
        {"geoid system kind", geoid, [](d_ObjectC& o) { modelOf<GeoidModelC>(o).setSystemKind(SystemKindT{3}); },
         nullptr, ""},
        {"geoid datum kind", geoid, [](d_ObjectC& o) { modelOf<GeoidModelC>(o).setDatumKind(DatumKindT{1}); }, nullptr,
         ""},
        {"geoid time", geoid, [](d_ObjectC& o) { modelOf<GeoidModelC>(o).setLastModified(2.0); }, nullptr, ""},
        {"TESSEL kind", tessel, [](d_ObjectC& o) { modelOf<TESSELModelC>(o).setModelKind(ModelKindT{INT32_MAX}); },
         nullptr, ""},
        {"TESSEL time", tessel, [](d_ObjectC& o) { modelOf<TESSELModelC>(o).setLastModified(2.0); }, nullptr, ""},
    };
    for (const ModelSetterT& setter : setters) {
        // The expected error follows from the row: 20027 if there is an overLimit call, otherwise
        // 0. Both branches are unsigned long to give the conditional one type.
        OdmTest::expectSetterLimit({setter.name, setter.makeStored, setter.atLimit, setter.overLimit,
                                    setter.overLimit ? 20027ul : 0ul, setter.message, describeModel});
    }
}

// The value and loading constructors check the name first, then each file
// name, and refuse with the constructor's message.
TEST_F(CoordinateSystemModelsTest, ConstructorsRefuseOverlongTexts)
{
    const std::u16string name32 = modelName(32);
    const std::u16string name33 = modelName(33);
    const std::string file240 = modelFileName(kModelFileNameLimit);
    const std::string file241 = modelFileName(kModelFileNameLimit + 1);
    struct CaseT {
        const char* name;
        std::function<void()> construct;
        const char* message;  // null: accepted
    };
    // Some rows break two limits at once to pin the order of the checks. The geoid name row passes
    // 33 characters and a file name that is too long and expects the message for the name; the
    // TESSEL file name row passes two file names that are too long and expects the one for
    // m_strFileName. A null name or file name counts as within its limit.
    const CaseT cases[] = {
        {"ellipsoid at its limit", [&] { EllipsoidC e(name32.c_str(), 1.0, 0.0, 0.0, 0); }, nullptr},
        {"ellipsoid name", [&] { EllipsoidC e(name33.c_str(), 1.0, 0.0, 0.0, 0); },
         "EllipsoidC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_ELLIPSOID_NAME_SIZE'\n"},
        {"loaded ellipsoid name", [&] { EllipsoidC e(stored(DCI_Ellipsoid), name33.c_str(), 1.0, 0.0, 0.0, 0); },
         "EllipsoidC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_ELLIPSOID_NAME_SIZE'\n"},
        {"geoid at its limits",
         [&] { GeoidModelC g(name32.c_str(), file240.c_str(), SystemKindT{2}, DatumKindT{0}, 0.0); }, nullptr},
        {"geoid name", [&] { GeoidModelC g(name33.c_str(), file241.c_str(), SystemKindT{2}, DatumKindT{0}, 0.0); },
         "GeoidModelC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_GEOIDMODEL_NAME_SIZE'\n"},
        {"loaded geoid file name",
         [&] {
             GeoidModelC g(stored(DCI_GeoidModel), name32.c_str(), file241.c_str(), SystemKindT{2}, DatumKindT{0},
                           0.0);
         },
         "GeoidModelC::Constructor()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n"},
        {"TESSEL at its limits",
         [&] { TESSELModelC t(name32.c_str(), file240.c_str(), file240.c_str(), ModelKindT{0}, 0.0); }, nullptr},
        {"TESSEL name", [&] { TESSELModelC t(name33.c_str(), file241.c_str(), nullptr, ModelKindT{0}, 0.0); },
         "TESSELModelC::Constructor()\nString attribute 'm_wstrName' has max size 'MAX_TESSELMODEL_NAME_SIZE'\n"},
        {"TESSEL file name", [&] { TESSELModelC t(nullptr, file241.c_str(), file241.c_str(), ModelKindT{0}, 0.0); },
         "TESSELModelC::Constructor()\nString attribute 'm_strFileName' has max size 'MAX_FILE_NAME_SIZE'\n"},
        {"loaded TESSEL original file name",
         [&] {
             TESSELModelC t(stored(DCI_TESSELModel), u"", nullptr, file241.c_str(), ModelKindT{0}, 0.0);
         },
         "TESSELModelC::Constructor()\nString attribute 'm_strOriginalFileName' has max size 'MAX_FILE_NAME_SIZE'\n"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        // No transaction is open here: building a model needs none, even with a stored id.
        // dbErrorOf() gives 0 when the constructor reports nothing.
        const unsigned long error = dbErrorOf(c.construct, &message);
        if (c.message == nullptr) {
            EXPECT_EQ(error, 0u) << message;
        } else {
            EXPECT_EQ(error, 20027u);
            // The expected text is searched for within the message, so the message may carry more
            // around it. It names Constructor() where the setters name themselves.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// Null file names and the buffer behind a shorter name read as zero bytes.
TEST_F(CoordinateSystemModelsTest, FileNamesAreZeroFilled)
{
    // The original file name first fills its buffer to the limit, so leftovers would be visible
    // once a shorter name is set.
    TESSELModelC model(u"m", nullptr, modelFileName(kModelFileNameLimit).c_str(), ModelKindT{0}, 0.0);
    EXPECT_STREQ(model.getFileName(), "");
    model.setOriginalFileName("short.src");
    const char* name = model.getOriginalFileName();
    EXPECT_STREQ(name, "short.src");
    // short.src has 9 characters, so the check runs from its terminator at index 9 up to and
    // including index kModelFileNameLimit, the last byte of the buffer. Without zero filling, the
    // f characters of the longer name would still stand from index 10 on.
    EXPECT_TRUE(std::all_of(name + 9, name + kModelFileNameLimit + 1, [](char c) { return c == '\0'; }));
    model.setFileName("field.tsf");
    // Null clears a name that was set before; it does not mean that the name is to be kept.
    model.setFileName(nullptr);
    EXPECT_STREQ(model.getFileName(), "");
}

TEST_F(CoordinateSystemModelsTest, DefaultsStatusAndClones)
{
    const GeoidModelC geoid;
    EXPECT_EQ(geoid.getSystemKind(), SystemKindT{2});
    EXPECT_EQ(geoid.getDatumKind(), DatumKindT{0});
    EXPECT_STREQ(geoid.getFileName(), "");

    std::unique_ptr<d_ObjectC> ellipsoid = storedEllipsoid();
    d_TransactionC transaction;
    transaction.begin();
    // The bits are set first and cleared afterwards: 0x02 with 0x81 is 0x83, and clearing 0x01
    // leaves 0x82. Bit 0x01 stands in both arguments and ends up cleared.
    modelOf<EllipsoidC>(*ellipsoid).modifyStatus(0x81, 0x01);
    EXPECT_EQ(modelOf<EllipsoidC>(*ellipsoid).getStatus(), 0x82);
    transaction.abort();

    // Each lambda has a type of its own, so they are wrapped in std::function to share one
    // initializer list.
    for (const auto& make : {std::function<std::unique_ptr<d_ObjectC>()>([this] { return storedEllipsoid(); }),
                             std::function<std::unique_ptr<d_ObjectC>()>([this] { return storedGeoidModel(); }),
                             std::function<std::unique_ptr<d_ObjectC>()>([this] { return storedTESSELModel(); })}) {
        const std::unique_ptr<d_ObjectC> source = make();
        std::unique_ptr<d_ObjectC> clone(source->clone());
        SCOPED_TRACE(describeModel(*source));
        // The clone takes the attributes but not the identity: it is transient and New, although
        // its source is Stored with an id.
        EXPECT_TRUE(clone->get_object_id().is_transient());
        EXPECT_EQ(clone->get_state(), d_ObjectC::New);
        EXPECT_EQ(describeModel(*clone), describeModel(*source));
        d_TransactionC second;
        second.begin();
        // Renaming the clone must not reach the source. If both shared one name, the two
        // descriptions compared below would still be equal.
        if (auto* e = dynamic_cast<EllipsoidC*>(clone.get())) {
            e->setName(u"changed");
        } else if (auto* g = dynamic_cast<GeoidModelC*>(clone.get())) {
            g->setName(u"changed");
        } else {
            modelOf<TESSELModelC>(*clone).setName(u"changed");
        }
        EXPECT_NE(describeModel(*clone), describeModel(*source));
        EXPECT_EQ(source->get_state(), d_ObjectC::Stored);
        second.abort();
    }
}

}  // namespace
