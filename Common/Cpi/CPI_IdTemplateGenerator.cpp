/*
 * Forwards the applications' point-id calls to the data controller's identifier generators.
 * Connecting the categories object binds its generator objects, one per category; an application
 * then asks for a category's handle and calls through it. Before forwarding, a call fetches the
 * bound generator, and a missing one is reported there and skips the call. Only the time and date
 * id works without a binding. The generators are held as plain pointers and are not deleted here,
 * so they must outlive the binding.
 */
#include "Cpi/CPI_IdTemplateGenerator.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"

namespace CPI {

namespace {

void panic(const char* condition)
{
    // __LINE__ is the line of this helper for all its callers, so only the condition text tells
    // one report from another.
    SYS_panicRel(condition, SYS_PANIC_TYPE, 0, 0, "CPI_IdTemplateGeneratorImpl", __LINE__);
}

bool isCategory(eIdTemplateCategory category)
{
    // The type accepts any int, so both ends are tested: -1 and 5 are refused, 0 and 4 pass.
    return category >= 0 && category < ID_CATEGORY_COUNT;
}

} // namespace

API::BaseC* IdTemplateGeneratorImplC::GetApiBase() const
{
    return lazyApiBase<IdTemplateGeneratorC>();
}

void IdTemplateGeneratorImplC::connect(CDT::IDG::IdGeneratorC* generator)
{
    // A null is reported and leaves an earlier binding as it was; unbinding is done by disconnect
    // or Cleanup.
    if (generator == nullptr) {
        panic("&roIdGenerator != 0");
        return;
    }
    m_poIdGenerator = generator;
}

CDT::IDG::IdGeneratorC* IdTemplateGeneratorImplC::boundGenerator() const
{
    if (m_poIdGenerator == nullptr) {
        panic("m_poIdGenerator != 0");
    }
    // The report does not stop the call, so callers must still test for null.
    return m_poIdGenerator;
}

API::BaseC* IdTemplateCategoriesImplC::GetApiBase() const
{
    return lazyApiBase<IdTemplateCategoriesC>();
}

void IdTemplateCategoriesImplC::Cleanup()
{
    // The generator objects are embedded in this object, so they are only unbound here, not
    // deleted.
    for (IdTemplateGeneratorImplC& generator : m_aGenerators) {
        generator.Cleanup();
    }
    m_poDatController = nullptr;
}

void IdTemplateCategoriesImplC::connect(CDT::DatControllerC* datController)
{
    if (datController == nullptr) {
        panic("&roDatController != 0");
        return;
    }
    m_poDatController = datController;
    for (int i = 0; i < ID_CATEGORY_COUNT; ++i) {
        // The loop index is both the category asked for and the array place, which generator()
        // relies on when it indexes by category. The pointer is taken once, so a later change of
        // the controller's current generator arrives only with another connect. A null for one
        // category is reported by its generator object and does not keep the others from being
        // bound.
        m_aGenerators[i].connect(datController->getCurrentIdGenerator(static_cast<eIdTemplateCategory>(i)));
    }
}

// The argument is ignored: whichever controller is passed, all categories are unbound.
void IdTemplateCategoriesImplC::disconnect(CDT::DatControllerC*)
{
    for (IdTemplateGeneratorImplC& generator : m_aGenerators) {
        generator.disconnect();
    }
    m_poDatController = nullptr;
}

IdTemplateGeneratorImplC* IdTemplateCategoriesImplC::generator(eIdTemplateCategory category)
{
    // The test must come before the array access, since the category is used directly as the
    // index.
    if (!isCategory(category)) {
        panic("false");
        return nullptr;
    }
    return &m_aGenerators[category];
}

IdTemplateGeneratorC::IdTemplateGeneratorC(API::ImplObjectC* impl) : BaseC(impl) {}

CDT::IDG::IdGeneratorC* IdTemplateGeneratorC::bound() const
{
    // The cast is unchecked, so the handle must have been made for an IdTemplateGeneratorImplC.
    return static_cast<IdTemplateGeneratorImplC*>(GetImpl())->boundGenerator();
}

bool IdTemplateGeneratorC::GetNextId(char16_t* id, SDI::GPSTimeC* time)
{
    CDT::IDG::IdGeneratorC* generator = bound();
    // The short circuit makes an unbound object answer false without touching id or time.
    return generator != nullptr && generator->GetNextId(id, time);
}

void IdTemplateGeneratorC::GetCurrentIndividuialId(char16_t* id)
{
    if (CDT::IDG::IdGeneratorC* generator = bound()) {
        generator->GetCurrentIndividuialId(id);
    }
}

void IdTemplateGeneratorC::GetCurrentRunningId(char16_t* id, SDI::GPSTimeC* time)
{
    if (CDT::IDG::IdGeneratorC* generator = bound()) {
        generator->GetCurrentRunningId(id, time);
    }
}

bool IdTemplateGeneratorC::SetNewIdFromDatabase(const char16_t* id)
{
    CDT::IDG::IdGeneratorC* generator = bound();
    return generator != nullptr && generator->SetNewIdFromDatabase(id);
}

bool IdTemplateGeneratorC::SetNewId(const char16_t* id)
{
    CDT::IDG::IdGeneratorC* generator = bound();
    return generator != nullptr && generator->SetNewId(id);
}

bool IdTemplateGeneratorC::SetNewId(const char16_t* id, eIdTemplateMode mode)
{
    CDT::IDG::IdGeneratorC* generator = bound();
    return generator != nullptr && generator->SetNewId(id, mode);
}

void IdTemplateGeneratorC::GetIdGeneratorAttributes(char16_t* currentId, eIdTemplateIncType* incType,
                                                    long* increment, unsigned char* position, eIdTemplateMode* mode)
{
    if (CDT::IDG::IdGeneratorC* generator = bound()) {
        generator->GetIdGeneratorAttributes(currentId, incType, increment, position, mode);
    }
}

void IdTemplateGeneratorC::Cancel()
{
    if (CDT::IDG::IdGeneratorC* generator = bound()) {
        generator->Cancel();
    }
}

void IdTemplateGeneratorC::GetSearchInformations(char16_t* wildcard, char16_t* lastId, char16_t* nextId,
                                                 eIdTemplateIncType* incType)
{
    if (CDT::IDG::IdGeneratorC* generator = bound()) {
        generator->GetSearchInformations(wildcard, lastId, nextId, incType);
    }
}

void IdTemplateGeneratorC::GetTimeDateId(char16_t* id, SDI::GPSTimeC* time)
{
    // Called on the class and not on a bound generator, so it also works before connect and
    // reports nothing.
    CDT::IDG::IdGeneratorC::GetTimeDateId(id, time);
}

IdTemplateCategoriesC::IdTemplateCategoriesC(API::ImplObjectC* impl) : BaseC(impl) {}

IdTemplateCategoriesImplC* IdTemplateCategoriesC::impl() const
{
    return static_cast<IdTemplateCategoriesImplC*>(GetImpl());
}

IdTemplateGeneratorC* IdTemplateCategoriesC::GetIdTemplateGenerator(eIdTemplateCategory category)
{
    IdTemplateGeneratorImplC* generator = impl()->generator(category);
    // The handle comes from the embedded generator object, so an application can fetch it before
    // connect; its forwarding calls then report the missing binding.
    return generator == nullptr ? nullptr : static_cast<IdTemplateGeneratorC*>(generator->GetApiBase());
}

void* IdTemplateCategoriesC::GetIdTemplateSubject(eIdTemplateCategory category)
{
    // The subject comes from the data controller itself, not from the generator object, so only
    // the controller has to be connected.
    CDT::DatControllerC* datController = impl()->datController();
    if (datController == nullptr) {
        panic("m_poDatController != 0");
        return nullptr;
    }
    return datController->GetIdGeneratorSubject(category);
}

} // namespace CPI
