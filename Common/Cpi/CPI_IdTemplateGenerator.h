#pragma once
// Point-id templates for the applications: one category object with a
// generator object per category, each bound to the data controller's current
// identifier generator of its category. The numbering rules are the
// generator's; these objects only forward and guard.
#include "API_Base.h"
#include "Cpi/CPI_IdTemplate.h"

namespace BSS::TSK {
class SubjectC;
}
namespace CDT {
class DatControllerC;
namespace IDG {
class IdGeneratorC;
}
} // namespace CDT
namespace SDI {
class GPSTimeC;
}

namespace CPI {

class IdTemplateGeneratorC;
class IdTemplateCategoriesC;

class IdTemplateGeneratorImplC : public API::ImplObjectC {
public:
    IdTemplateGeneratorImplC() = default;
    IdTemplateGeneratorImplC(const IdTemplateGeneratorImplC&) = delete;
    IdTemplateGeneratorImplC& operator=(const IdTemplateGeneratorImplC&) = delete;

    API::BaseC* GetApiBase() const override;
    virtual void Cleanup() { m_poIdGenerator = nullptr; }

    void connect(CDT::IDG::IdGeneratorC* generator);
    void disconnect() { m_poIdGenerator = nullptr; }
    // The bound generator; null (after the panic report) when unbound.
    CDT::IDG::IdGeneratorC* boundGenerator() const;

private:
    CDT::IDG::IdGeneratorC* m_poIdGenerator = nullptr;
};

class IdTemplateCategoriesImplC : public API::ImplObjectC {
public:
    IdTemplateCategoriesImplC() = default;
    IdTemplateCategoriesImplC(const IdTemplateCategoriesImplC&) = delete;
    IdTemplateCategoriesImplC& operator=(const IdTemplateCategoriesImplC&) = delete;

    API::BaseC* GetApiBase() const override;
    virtual void Cleanup();

    // Binds generator object i to the data controller's current generator
    // of category i.
    void connect(CDT::DatControllerC* datController);
    void disconnect(CDT::DatControllerC* datController);

    // Null (after the panic report) for a category outside 0 to 4.
    IdTemplateGeneratorImplC* generator(eIdTemplateCategory category);
    CDT::DatControllerC* datController() const { return m_poDatController; }

private:
    CDT::DatControllerC* m_poDatController = nullptr;
    IdTemplateGeneratorImplC m_aGenerators[ID_CATEGORY_COUNT];
};

class IdTemplateGeneratorC : public API::BaseC {
public:
    explicit IdTemplateGeneratorC(API::ImplObjectC* impl);
    IdTemplateGeneratorC(const IdTemplateGeneratorC&) = delete;
    IdTemplateGeneratorC& operator=(const IdTemplateGeneratorC&) = delete;

    // Each forwards to the bound generator; on an unbound object the panic
    // report is printed and the call answers false or leaves the outputs.
    bool GetNextId(char16_t* id, SDI::GPSTimeC* time);
    void GetCurrentIndividuialId(char16_t* id);
    void GetCurrentRunningId(char16_t* id, SDI::GPSTimeC* time);
    bool SetNewIdFromDatabase(const char16_t* id);
    bool SetNewId(const char16_t* id);
    bool SetNewId(const char16_t* id, eIdTemplateMode mode);
    void GetIdGeneratorAttributes(char16_t* currentId, eIdTemplateIncType* incType, long* increment,
                                  unsigned char* position, eIdTemplateMode* mode);
    void Cancel();
    void GetSearchInformations(char16_t* wildcard, char16_t* lastId, char16_t* nextId, eIdTemplateIncType* incType);
    // Needs no bound generator.
    void GetTimeDateId(char16_t* id, SDI::GPSTimeC* time);

private:
    CDT::IDG::IdGeneratorC* bound() const;
};

class IdTemplateCategoriesC : public API::BaseC {
public:
    explicit IdTemplateCategoriesC(API::ImplObjectC* impl);
    IdTemplateCategoriesC(const IdTemplateCategoriesC&) = delete;
    IdTemplateCategoriesC& operator=(const IdTemplateCategoriesC&) = delete;

    // Null (after the panic report) for a category outside 0 to 4.
    IdTemplateGeneratorC* GetIdTemplateGenerator(eIdTemplateCategory category);
    // The data controller's subject of the category's generator; null
    // (after the panic report) without a data controller.
    void* GetIdTemplateSubject(eIdTemplateCategory category);

private:
    IdTemplateCategoriesImplC* impl() const;
};

} // namespace CPI
