/*
 * Keeps identifier templates as fixed-size records in one indexed file and turns them into
 * generators on request. init() opens or rebuilds the file, connect() must follow to supply the
 * data controller and the starting handles, and synchronize() saves progress and closes the file.
 * GetPresentGenerator() is the shared read path: it fills a generator from a record and, where the
 * handle is in m_currentHandles, brings in the live generator's progress, so SetCurrent() and
 * synchronize() can store its result directly. It takes no lock itself, nor do readRecord() and
 * the two slot searches; they rely on the caller holding m_mutex.
 */
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace CCF::IDG {

namespace {
using CDT::FIL::KIND_ID_TEMPLATES;

// Slot 0 stays outside the handle range: the searches run from 1 to 49, so the mark is not listed
// as a template or taken for a free slot.
constexpr unsigned short MARK_SLOT = 0;
constexpr unsigned short FIRST_HANDLE = 1;
constexpr unsigned short LAST_HANDLE = IdGeneratorCollectionC::SLOT_COUNT - 1;
// Both numbers follow from the order of creation: init() adds two templates to an empty file, and
// the first free slots are 1 and then 2.
constexpr long HANDLE_BUILT_IN = 1;
constexpr long HANDLE_TIME_AND_DATE = 2;
constexpr unsigned TEXT_UNITS = CDT::IDG::IdGeneratorC::MAX_ID_LENGTH + 1;

// Checked before a handle is cast to unsigned short; without it 65537 would wrap to 1 and reach a
// built-in template. Handles from 50 to 65535 pass here and are left to the file.
bool isHandle(long handle)
{
    return handle >= 0 && handle < 65536;
}
} // namespace

// One stored template, as the 92-byte record holds it.
struct IdGeneratorCollectionC::RecordT {
    char16_t templateText[TEXT_UNITS] = {};
    // Equal to templateText for a template newly made from text. SetCurrent() compares the two to
    // decide how automatic points begin.
    char16_t latestOriginalId[TEXT_UNITS] = {};
    CPI::eIdTemplateIncType type = CPI::ID_INC_NUMERIC;
    long increment = 1;
    unsigned char cursor = 0;
    CPI::eIdTemplateMode mode = CPI::ID_MODE_RUNNING;
    unsigned long uniqueId[2] = {};

    // Takes over the generator's own unique id too; SetAt() stores it as it is, while createNew()
    // replaces it.
    void from(CDT::IDG::IdGeneratorC& generator)
    {
        generator.GetUniqueGeneratorId(uniqueId);
        generator.GetIdGeneratorAttributes(templateText, &type, &increment, &cursor, &mode);
        generator.GetLatestOriginalId(latestOriginalId);
    }

    // The order of the fields is the file format and must match decode(). Each call moves
    // cursorOut on: two texts of 17 two-byte units give 68 bytes, six words give 24, together the
    // 92 of RECORD_SIZE. No length is checked, so the buffer must hold that many.
    void encode(unsigned char* buffer) const
    {
        unsigned char* cursorOut = buffer;
        for (char16_t c : templateText) {
            BSS::BIO::outUint16_t(cursorOut, c);
        }
        for (char16_t c : latestOriginalId) {
            BSS::BIO::outUint16_t(cursorOut, c);
        }
        BSS::BIO::outUint32_t(cursorOut, static_cast<uint32_t>(type));
        BSS::BIO::outUint32_t(cursorOut, static_cast<uint32_t>(increment));
        BSS::BIO::outUint32_t(cursorOut, cursor);
        BSS::BIO::outUint32_t(cursorOut, static_cast<uint32_t>(mode));
        BSS::BIO::outUint32_t(cursorOut, static_cast<uint32_t>(uniqueId[0]));
        BSS::BIO::outUint32_t(cursorOut, static_cast<uint32_t>(uniqueId[1]));
    }

    void decode(const unsigned char* buffer)
    {
        const unsigned char* in = buffer;
        for (char16_t& c : templateText) {
            c = BSS::BIO::inUint16_t(in);
        }
        for (char16_t& c : latestOriginalId) {
            c = BSS::BIO::inUint16_t(in);
        }
        // Forces a terminator, so a stored text that fills all 17 units cannot be read past its
        // array.
        templateText[TEXT_UNITS - 1] = 0;
        latestOriginalId[TEXT_UNITS - 1] = 0;
        type = static_cast<CPI::eIdTemplateIncType>(BSS::BIO::inUint32_t(in));
        // Read as signed: -5 is stored as 0xFFFFFFFB and would otherwise come back as 4294967291
        // where long has 64 bits.
        increment = BSS::BIO::inInt32_t(in);
        cursor = static_cast<unsigned char>(BSS::BIO::inUint32_t(in)); // the first byte only
        mode = static_cast<CPI::eIdTemplateMode>(BSS::BIO::inUint32_t(in));
        uniqueId[0] = BSS::BIO::inUint32_t(in);
        uniqueId[1] = BSS::BIO::inUint32_t(in);
    }
};

IdGeneratorCollectionC::IdGeneratorCollectionC() = default;

// Defined here because the header only declares SimpleIndexedFileC, and unique_ptr needs the
// complete type to delete it.
IdGeneratorCollectionC::~IdGeneratorCollectionC() = default;

// Guards the arrays indexed by category. The result still counts after the panic call, as callers
// return on false.
bool IdGeneratorCollectionC::isCategory(CPI::eIdTemplateCategory category)
{
    if (category < 0 || category >= CPI::ID_CATEGORY_COUNT) {
        SYS_PANIC("false", category, 0);
        return false;
    }
    return true;
}

// Accepts an existing file only if it opens and slot 0 holds exactly one byte equal to VALID_MARK.
// Anything else leads to a rebuild, which drops the templates the old file held.
void IdGeneratorCollectionC::init()
{
    char path[CONFIG_PATH_SIZE] = {};
    char directory[CONFIG_PATH_SIZE] = {};
    if (getConfigDirectory(DEVICE_RAM_DISK, KIND_ID_TEMPLATES, directory)) {
        // The format puts no separator between directory and name, so the directory text has to
        // end with one.
        std::snprintf(path, sizeof path, "%sIdTempl.%s", directory,
                      CDT::FIL::PathMapC::getFileExtension(KIND_ID_TEMPLATES));
    }
    m_bIsSimpleIndexedFileAvail = false;
    m_pSimpleIndexedFile = std::make_unique<CDT::SimpleIndexedFileC>(path);
    if (m_pSimpleIndexedFile->open() == CPI::RC_OK) {
        unsigned char mark = 0;
        unsigned short length = 1;
        if (m_pSimpleIndexedFile->read(MARK_SLOT, length, &mark) == CPI::RC_OK && length == 1 &&
            mark == VALID_MARK) {
            m_bIsSimpleIndexedFileAvail = true;
            return;
        }
    }
    (void)m_pSimpleIndexedFile->close(); // only read from; the file is made anew below
    // The availability flag is still false here, so the first CreateNew() makes the file and
    // writes the mark before it stores handle 1.
    CDT::IDG::IdGeneratorC builtIn;
    const long first = CreateNew(builtIn);
    if (first != HANDLE_BUILT_IN) {
        SYS_PANIC("iHandle == 1", first, 0);
    }
    const long second = CreateNew(builtIn);
    if (second != HANDLE_TIME_AND_DATE) {
        SYS_PANIC("iHandle == 2", second, 0);
    }
}

void IdGeneratorCollectionC::connect(CDT::DatControllerC* datController)
{
    if (datController == nullptr) {
        SYS_PANIC("pDatController != 0", 0, 0);
        return;
    }
    // Set before the SetCurrent() calls below, which return RC_NOTOK without a data controller.
    m_pDatController = datController;
    for (int category = 0; category < CPI::ID_CATEGORY_COUNT; ++category) {
        datController->SetIdGeneratorSubject(static_cast<CPI::eIdTemplateCategory>(category), &m_subjects[category]);
    }
    if (m_bIsSimpleIndexedFileAvail) {
        // The built-in templates of a file init() has just read or made.
        SYS_PANIC_UNLESS_OK(SetCurrent(HANDLE_BUILT_IN, CPI::ID_CAT_SURVEY_POINTS));
        // Automatic points alone start on the time-and-date template; the other categories share
        // handle 1.
        SYS_PANIC_UNLESS_OK(SetCurrent(HANDLE_TIME_AND_DATE, CPI::ID_CAT_AUTO_POINTS));
        SYS_PANIC_UNLESS_OK(SetCurrent(HANDLE_BUILT_IN, CPI::ID_CAT_AUXILIARY_POINTS));
        SYS_PANIC_UNLESS_OK(SetCurrent(HANDLE_BUILT_IN, CPI::ID_CAT_LINES));
        SYS_PANIC_UNLESS_OK(SetCurrent(HANDLE_BUILT_IN, CPI::ID_CAT_AREAS));
    }
}

// Saves each current template through GetPresentGenerator(), which merges the live progress into
// the stored record. A category still at -1 is skipped, because that handle is refused.
void IdGeneratorCollectionC::synchronize()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_bIsSimpleIndexedFileAvail) {
        return;
    }
    for (int32_t handle : m_currentHandles) {
        CDT::IDG::IdGeneratorC generator;
        if (GetPresentGenerator(handle, &generator) == CPI::RC_OK) {
            RecordT record;
            record.from(generator);
            unsigned char buffer[RECORD_SIZE];
            record.encode(buffer);
            if (const long rc = m_pSimpleIndexedFile->update(static_cast<unsigned short>(handle), RECORD_SIZE, buffer);
                rc != CPI::RC_OK) {
                SYS_PANIC("template progress kept:%lx, %lx", handle, rc);
            }
        }
    }
    (void)m_pSimpleIndexedFile->close(); // every write was flushed: a failed close loses nothing
    // From here on GetPresentGenerator() answers RC_NA, and a second synchronize() returns at
    // once.
    m_bIsSimpleIndexedFileAvail = false;
}

// A null text gives an empty template, and a text longer than 16 characters is cut. The zeroed
// array supplies the terminator.
long IdGeneratorCollectionC::CreateNew(const char16_t* templateText, CPI::eIdTemplateIncType type, long increment,
                                       CPI::eIdTemplateMode mode, unsigned char cursor)
{
    RecordT record;
    for (unsigned i = 0; templateText != nullptr && i + 1 < TEXT_UNITS && templateText[i] != 0; ++i) {
        record.templateText[i] = templateText[i];
    }
    // Text and latest id start out equal, which marks a series that has not moved: "K7" is stored
    // in both.
    std::memcpy(record.latestOriginalId, record.templateText, sizeof record.latestOriginalId);
    record.type = type;
    record.increment = increment;
    record.mode = mode;
    record.cursor = cursor;
    return createNew(record);
}

// Unlike the text form, this keeps the generator's latest id, so a copied template carries its
// progress along.
long IdGeneratorCollectionC::CreateNew(CDT::IDG::IdGeneratorC& generator)
{
    RecordT record;
    record.from(generator);
    return createNew(record);
}

// Stores the record in the lowest free slot and returns that slot as the handle, or -1 if there is
// no file object, the file cannot be made, no slot is free or the write fails. With handles 1 and
// 2 taken the next is 3; once 49 is used, the call fails.
long IdGeneratorCollectionC::createNew(const RecordT& fromCaller)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_pSimpleIndexedFile) {
        return -1;
    }
    if (!m_bIsSimpleIndexedFileAvail) {
        (void)m_pSimpleIndexedFile->close(); // the file is made anew below
        const unsigned char mark = VALID_MARK;
        if (m_pSimpleIndexedFile->create(SLOT_COUNT) != CPI::RC_OK ||
            m_pSimpleIndexedFile->append(MARK_SLOT, 1, &mark) != CPI::RC_OK) {
            return -1;
        }
        // Must be set before the search below, which panics and finds nothing while the flag is
        // false.
        m_bIsSimpleIndexedFileAvail = true;
    }
    unsigned short handle = 0;
    if (!getFirstFreeHandle(handle)) {
        return -1;
    }
    // The copy receives a unique id of its own. If a template made from another kept the old id,
    // GetHandle() would return the lower handle for both.
    RecordT record = fromCaller;
    CDT::IDG::IdGeneratorC fresh; // made with a new unique generator id
    fresh.GetUniqueGeneratorId(record.uniqueId);
    unsigned char buffer[RECORD_SIZE];
    record.encode(buffer);
    return m_pSimpleIndexedFile->append(handle, RECORD_SIZE, buffer) == CPI::RC_OK ? handle : -1;
}

bool IdGeneratorCollectionC::readRecord(unsigned short slot, RecordT& record)
{
    unsigned char buffer[RECORD_SIZE];
    // Passed in as the room in the buffer and checked afterwards as the length read. The one-byte
    // mark in slot 0 fails this check, so handle 0 does not read as a template.
    unsigned short length = RECORD_SIZE;
    if (m_pSimpleIndexedFile->read(slot, length, buffer) != CPI::RC_OK || length != RECORD_SIZE) {
        return false;
    }
    record.decode(buffer);
    return true;
}

long IdGeneratorCollectionC::GetPresentGenerator(long handle, CDT::IDG::IdGeneratorC* generator)
{
    if (!m_pSimpleIndexedFile || !m_bIsSimpleIndexedFileAvail) {
        return CPI::RC_NA;
    }
    RecordT record;
    if (!isHandle(handle) || !readRecord(static_cast<unsigned short>(handle), record)) {
        return CPI::RC_NOTOK;
    }
    // A cursor beyond the id marks a record that holds no template.
    if (!generator->SetCursorPosition(record.cursor)) {
        return CPI::RC_NOTOK;
    }
    // Nothing fails from here on, so the generator is cleared only after the record has been read
    // and its cursor accepted.
    generator->ClearStrings();
    generator->SetUniqueGeneratorId(record.uniqueId);
    generator->SetIncrement(record.increment);
    generator->SetIncrementType(record.type);
    generator->SetMode(record.mode);
    // The text is the template's as it is: the built-in templates have none,
    // and one with nothing to count on hands itself out unchanged.
    (void)generator->SetNewId(record.templateText);
    // Time mode is not part of the record; it follows from the handle alone, so a copy of template
    // 2 in another slot is no time-and-date template.
    generator->SetTimeMode(handle == HANDLE_TIME_AND_DATE);
    generator->SetLatestOriginalId(record.latestOriginalId);
    if (m_pDatController == nullptr) {
        SYS_PANIC("m_pDatController != 0", 0, 0);
        return CPI::RC_OK;
    }
    // One handle can be current for several categories, so the loop does not stop at the first
    // match. After connect() handle 1 is synchronised with four live generators.
    for (int category = 0; category < CPI::ID_CATEGORY_COUNT; ++category) {
        if (m_currentHandles[category] == handle) {
            generator->Synchronize(
                *m_pDatController->getCurrentIdGenerator(static_cast<CPI::eIdTemplateCategory>(category)));
        }
    }
    return CPI::RC_OK;
}

// Loads the new template first, then saves the one being left, and only then switches. Either
// failure returns before the live generator, the handle or the subject is touched.
long IdGeneratorCollectionC::SetCurrent(long handle, CPI::eIdTemplateCategory category)
{
    if (!isCategory(category)) {
        return CPI::RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_mutex);
    CDT::IDG::IdGeneratorC generator;
    if (const long rc = GetPresentGenerator(handle, &generator); rc != CPI::RC_OK) {
        return rc;
    }
    if (m_pDatController == nullptr) {
        return CPI::RC_NOTOK;
    }
    // The category's progress is kept in the template it leaves; a template
    // whose progress cannot be kept is not left.
    const long present = m_currentHandles[category];
    CDT::IDG::IdGeneratorC presentGenerator;
    // On the first call the present handle is -1, which is refused here, so there is nothing to
    // save.
    if (GetPresentGenerator(present, &presentGenerator) == CPI::RC_OK) {
        RecordT record;
        record.from(presentGenerator);
        unsigned char buffer[RECORD_SIZE];
        record.encode(buffer);
        if (m_pSimpleIndexedFile->update(static_cast<unsigned short>(present), RECORD_SIZE, buffer) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    if (category == CPI::ID_CAT_AUTO_POINTS) {
        // Both buffers start zeroed because the comparison covers all 17 units and does not stop
        // at a terminator.
        char16_t latest[TEXT_UNITS] = {};
        char16_t current[TEXT_UNITS] = {};
        generator.GetLatestOriginalId(latest);
        generator.GetIdGeneratorAttributes(current, nullptr, nullptr, nullptr, nullptr);
        if (std::char_traits<char16_t>::compare(latest, current, TEXT_UNITS) != 0) {
            // The latest id is the series' own, taken as the template's text is.
            (void)generator.SetNewId(latest);
        } else {
            // Latest id and text are equal, so the series has not begun: "K7" is handed out once
            // before "K8". A series that had reached "A102" takes the branch above and goes on
            // with "A103".
            generator.SetReturnOnce(true);
        }
    }
    generator.Init();
    m_pDatController->setCurrentIdGenerator(category, generator);
    // Recorded before the notification, so an observer that asks for the current handle gets the
    // new one.
    m_currentHandles[category] = static_cast<int32_t>(handle);
    m_subjects[category].notify(0, static_cast<unsigned long>(handle));
    return CPI::RC_OK;
}

// Overwrites an existing template, unique id included; a slot without a template gives false.
// Observers of each category using the handle are told, but only after the record is stored.
bool IdGeneratorCollectionC::SetAt(long handle, CDT::IDG::IdGeneratorC& generator)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_pSimpleIndexedFile) {
        SYS_PANIC("m_pSimpleIndexedFile != 0", 0, 0);
        return false;
    }
    if (!m_bIsSimpleIndexedFileAvail || !isHandle(handle)) {
        return false;
    }
    RecordT record;
    record.from(generator);
    unsigned char buffer[RECORD_SIZE];
    record.encode(buffer);
    if (m_pSimpleIndexedFile->update(static_cast<unsigned short>(handle), RECORD_SIZE, buffer) != CPI::RC_OK) {
        return false;
    }
    for (int category = 0; category < CPI::ID_CATEGORY_COUNT; ++category) {
        if (m_currentHandles[category] == handle) {
            m_subjects[category].notify(0, static_cast<unsigned long>(handle));
        }
    }
    return true;
}

// For a current template the result includes the live progress, not just what the file holds.
bool IdGeneratorCollectionC::GetAt(long handle, CDT::IDG::IdGeneratorC* generator)
{
    if (generator == nullptr) {
        return false;
    }
    BSS::TSK::GuardC guard(m_mutex);
    return GetPresentGenerator(handle, generator) == CPI::RC_OK;
}

// True means that no deletion failed, not that one took place: built-in handles, handles out of
// range and a closed file also give true and leave the file alone.
bool IdGeneratorCollectionC::Delete(long handle)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_pSimpleIndexedFile && m_bIsSimpleIndexedFileAvail && isHandle(handle) && handle != HANDLE_BUILT_IN &&
        handle != HANDLE_TIME_AND_DATE) {
        return m_pSimpleIndexedFile->del(static_cast<unsigned short>(handle)) == CPI::RC_OK;
    }
    return true;
}

// Finds the first used slot at or after start and loads its template; -1 when there is none or it
// cannot be loaded.
long IdGeneratorCollectionC::nextFrom(unsigned short start, CDT::IDG::IdGeneratorC* generator)
{
    if (generator == nullptr) {
        return -1;
    }
    BSS::TSK::GuardC guard(m_mutex);
    unsigned short handle = start;
    if (!getNextUsedHandle(handle) || GetPresentGenerator(handle, generator) != CPI::RC_OK) {
        return -1;
    }
    return handle;
}

long IdGeneratorCollectionC::First(CDT::IDG::IdGeneratorC* generator)
{
    return nextFrom(FIRST_HANDLE, generator);
}

// Goes on behind the given handle, which need not be in use itself. Anything below 1 starts at the
// first slot: Next(-7) looks from 1, Next(1) from 2.
long IdGeneratorCollectionC::Next(long handle, CDT::IDG::IdGeneratorC* generator)
{
    // Also keeps the cast below in range, since only starts from 1 to 49 are left.
    if (handle >= LAST_HANDLE) {
        return -1;
    }
    return nextFrom(static_cast<unsigned short>(handle < FIRST_HANDLE ? FIRST_HANDLE : handle + 1), generator);
}

// Compares the stored records themselves, without building generators, and returns the lowest
// handle where both id words match.
long IdGeneratorCollectionC::GetHandle(const unsigned long (&uniqueId)[2])
{
    // Under the lock as well: the file's one stream is positioned by every read.
    BSS::TSK::GuardC guard(m_mutex);
    if (!m_bIsSimpleIndexedFileAvail) {
        return -1;
    }
    for (unsigned short handle = FIRST_HANDLE; getNextUsedHandle(handle); ++handle) {
        RecordT record;
        if (readRecord(handle, record) && record.uniqueId[0] == uniqueId[0] && record.uniqueId[1] == uniqueId[1]) {
            return handle;
        }
    }
    return -1;
}

// Either output may be null. An invalid category leaves both untouched, and without a data
// controller the generator stays as it was.
void IdGeneratorCollectionC::GetCurrent(CPI::eIdTemplateCategory category, CDT::IDG::IdGeneratorC* generator,
                                        long* handle)
{
    if (!isCategory(category)) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (generator != nullptr && m_pDatController != nullptr) {
        *generator = *m_pDatController->getCurrentIdGenerator(category);
    }
    if (handle != nullptr) {
        *handle = m_currentHandles[category];
    }
}

// The subject argument is ignored; the result is that of the shorter form.
void IdGeneratorCollectionC::GetCurrent(CPI::eIdTemplateCategory category, CDT::IDG::IdGeneratorC* generator,
                                        BSS::TSK::SubjectC*, long* handle)
{
    GetCurrent(category, generator, handle);
}

long IdGeneratorCollectionC::GetHandleCurrentObjects(CPI::eIdTemplateCategory category)
{
    return isCategory(category) ? m_currentHandles[category] : -1;
}

// Called on the class, not on one generator, so the id is not tied to a single template.
void IdGeneratorCollectionC::setIntrumentId(const char16_t* id)
{
    CDT::IDG::IdGeneratorC::SetSensorId(id);
}

// The handle is both start and result: the search includes the value passed in, so callers add 1
// to move on.
bool IdGeneratorCollectionC::getNextUsedHandle(unsigned short& handle)
{
    if (!m_pSimpleIndexedFile) {
        SYS_PANIC("m_pSimpleIndexedFile != 0", 0, 0);
        return false;
    }
    if (!m_bIsSimpleIndexedFileAvail) {
        return false;
    }
    for (; handle <= LAST_HANDLE; ++handle) {
        // Starts as false, so a slot whose state cannot be read is passed over as unused.
        bool used = false;
        if (m_pSimpleIndexedFile->isUsed(handle, &used) == CPI::RC_OK && used) {
            return true;
        }
    }
    return false;
}

bool IdGeneratorCollectionC::getFirstFreeHandle(unsigned short& handle)
{
    if (!m_pSimpleIndexedFile) {
        SYS_PANIC("m_pSimpleIndexedFile != 0", 0, 0);
        return false;
    }
    if (!m_bIsSimpleIndexedFileAvail) {
        SYS_PANIC("m_bIsSimpleIndexedFileAvail", 0, 0);
        return false;
    }
    for (handle = FIRST_HANDLE; handle <= LAST_HANDLE; ++handle) {
        // Starts as true, the reverse of the search above: a slot whose state cannot be read is
        // not offered as free.
        bool used = true;
        if (m_pSimpleIndexedFile->isUsed(handle, &used) == CPI::RC_OK && !used) {
            return true;
        }
    }
    return false;
}

} // namespace CCF::IDG
