#pragma once
// The stored identifier templates: an indexed record file "IdTempl.idg" of
// 50 slots in the system directory of the RAM disk. Slot 0 holds the single
// byte 3 that marks the file as valid; slots 1 to 49 hold one template each,
// the slot being the template's handle. Handle 1 (a running id) and handle 2
// (time-and-date ids) are built in and cannot be deleted. The collection
// also keeps which template is current for each identifier category and
// copies it into the data controller.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_IdTemplate.h"

#include <cstdint>
#include <memory>

namespace CDT {
class DatControllerC;
class SimpleIndexedFileC;
namespace IDG {
class IdGeneratorC;
}
} // namespace CDT

namespace CCF::IDG {

class IdGeneratorCollectionC {
public:
    static constexpr unsigned short SLOT_COUNT = 50;
    static constexpr unsigned short RECORD_SIZE = 92;
    static constexpr unsigned char VALID_MARK = 3;

    IdGeneratorCollectionC();
    virtual ~IdGeneratorCollectionC();
    IdGeneratorCollectionC(const IdGeneratorCollectionC&) = delete;
    IdGeneratorCollectionC& operator=(const IdGeneratorCollectionC&) = delete;

    // Opens the template file, or builds it anew with the built-in templates.
    void init();
    // Hands the category subjects to the data controller and makes the
    // built-in templates current.
    void connect(CDT::DatControllerC* datController);
    // Writes each category's progress back into its template; closes the file.
    void synchronize();

    [[nodiscard]] long CreateNew(const char16_t* templateText, CPI::eIdTemplateIncType type, long increment,
                   CPI::eIdTemplateMode mode, unsigned char cursor);
    [[nodiscard]] long CreateNew(CDT::IDG::IdGeneratorC& generator);
    [[nodiscard]] bool SetAt(long handle, CDT::IDG::IdGeneratorC& generator);
    [[nodiscard]] bool GetAt(long handle, CDT::IDG::IdGeneratorC* generator);
    [[nodiscard]] bool Delete(long handle);
    [[nodiscard]] long First(CDT::IDG::IdGeneratorC* generator);
    [[nodiscard]] long Next(long handle, CDT::IDG::IdGeneratorC* generator);
    [[nodiscard]] long GetHandle(const unsigned long (&uniqueId)[2]);
    // Makes the template current for the category, keeping the progress of
    // the one it leaves in that one's record. RC_NA without the file;
    // RC_NOTOK when the template cannot be read or the progress not kept
    // (the category then stays with its template); RC_IVPARAM for a value
    // that is no category.
    [[nodiscard]] long SetCurrent(long handle, CPI::eIdTemplateCategory category);
    void GetCurrent(CPI::eIdTemplateCategory category, CDT::IDG::IdGeneratorC* generator, long* handle);
    void GetCurrent(CPI::eIdTemplateCategory category, CDT::IDG::IdGeneratorC* generator,
                    BSS::TSK::SubjectC* subject, long* handle);
    [[nodiscard]] long GetHandleCurrentObjects(CPI::eIdTemplateCategory category);
    // The instrument id used in time-and-date ids.
    void setIntrumentId(const char16_t* id);

protected:
    // RC_NA without the file; RC_NOTOK for a handle beyond 65535, an
    // unreadable record or one whose cursor lies beyond the id (`generator`
    // is then left as it was). The template is synchronised with the live
    // generator of every category it is current for.
    [[nodiscard]] long GetPresentGenerator(long handle, CDT::IDG::IdGeneratorC* generator);
    bool getNextUsedHandle(unsigned short& handle);
    [[nodiscard]] bool getFirstFreeHandle(unsigned short& handle);

private:
    struct RecordT;

    static bool isCategory(CPI::eIdTemplateCategory category);
    [[nodiscard]] long createNew(const RecordT& record);
    [[nodiscard]] bool readRecord(unsigned short slot, RecordT& record);
    [[nodiscard]] long nextFrom(unsigned short start, CDT::IDG::IdGeneratorC* generator);

    CDT::DatControllerC* m_pDatController = nullptr;
    BSS::TSK::SubjectC m_subjects[CPI::ID_CATEGORY_COUNT];
    int32_t m_currentHandles[CPI::ID_CATEGORY_COUNT] = {-1, -1, -1, -1, -1};
    BSS::TSK::MutexC m_mutex;
    std::unique_ptr<CDT::SimpleIndexedFileC> m_pSimpleIndexedFile;
    bool m_bIsSimpleIndexedFileAvail = false;
};

} // namespace CCF::IDG
