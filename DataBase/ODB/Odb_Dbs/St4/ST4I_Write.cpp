// Write primitives, header counters, code-instance moves, the raw-measurement
// link and the undo journal of multi-step operations.
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "SDI_NexoMdbInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

namespace {

using PointData = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

int gFailAfter = -1;
thread_local ST4I_WriteJournal* tJournal = nullptr;

// Whether the write at hand fails, as a test asked (ST4I_FailWriteAfter); it
// fails as a short write does.
bool injectedFailure()
{
    if (gFailAfter < 0) {
        return false;
    }
    if (gFailAfter == 0) {
        gFailAfter = -1;
        return true;
    }
    --gFailAfter;
    return false;
}

void touchProject()
{
    ST4I_SESSION& session = ST4I_Session();
    session.project.dLastUpdate = ST4I_CurrentMjd();
    session.tailChanged = true;
}

std::size_t valueSize(const KRF_FieldDesc& f)
{
    const std::uint8_t letter = f.type & 0x7F;
    if (letter == 'S' || letter == 'B') {
        return f.length > 0 ? std::size_t(f.length) : 0;
    }
    const int width = KRF_ValueWidth(f.type);
    return width > 0 ? std::size_t(width) : 0;
}

int fieldCount(const KRF_FieldDesc* fields)
{
    int n = 0;
    while (fields[n].type != 'E') {
        ++n;
    }
    return n + 1;
}

// The values behind a field list: the descriptors (with the variable-length
// parts' pointers and lengths) and the bytes of every value.
struct FieldValues {
    std::vector<KRF_FieldDesc> desc;
    std::vector<std::vector<std::uint8_t>> bytes;
};

FieldValues saveValues(const KRF_FieldDesc* fields, bool copyParts)
{
    FieldValues v;
    const int n = fieldCount(fields);
    v.desc.assign(fields, fields + n);
    v.bytes.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const KRF_FieldDesc& f = fields[i];
        const bool part = (f.type & 0x7F) == 'B';
        if (f.value != nullptr && (copyParts || !part)) {
            const auto* p = static_cast<const std::uint8_t*>(f.value);
            v.bytes[std::size_t(i)].assign(p, p + valueSize(f));
        }
    }
    return v;
}

// Puts saved values back; with `partsFromBytes` the variable-length parts
// point at the saved bytes (kept alive by `v`), else at the saved pointers.
void putValues(KRF_FieldDesc* fields, FieldValues& v, bool partsFromBytes)
{
    for (std::size_t i = 0; i < v.desc.size(); ++i) {
        KRF_FieldDesc& f = fields[i];
        f = v.desc[i];
        std::vector<std::uint8_t>& b = v.bytes[i];
        if ((f.type & 0x7F) == 'B') {
            if (partsFromBytes && f.value != nullptr) {
                f.value = b.empty() ? nullptr : b.data();
                f.length = std::int16_t(b.size());
            }
        } else if (f.value != nullptr && !b.empty()) {
            std::memcpy(f.value, b.data(), b.size());
        }
    }
}

// A variable-length field that is loaded from the stored record (every one
// but the constant byte some lists store).
bool loadedPart(const KRF_FieldDesc& f)
{
    return (f.type & 0x7F) == 'B' && f.value != ST4I_ZeroBytePart();
}

// The stored values of the context's current record with all its parts,
// leaving the values behind the field list (and the preset tag) as they were.
std::optional<FieldValues> storedValues(KRF_Context* ctx, KRF_FieldDesc* fields, std::uint8_t& tag)
{
    FieldValues now = saveValues(fields, false);
    const std::uint8_t presetTag = ctx->statusByte;
    const int n = fieldCount(fields);
    std::vector<std::vector<std::uint8_t>> parts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (loadedPart(fields[i])) {
            fields[i].value = nullptr;
            fields[i].length = 0;
        }
    }
    int rc = KRF_ReadCurrent(ctx, fields);
    for (int i = 0; rc == 0 && i < n; ++i) {
        if (loadedPart(fields[i]) && fields[i].length > 0) {
            parts[std::size_t(i)].resize(std::size_t(fields[i].length));
            fields[i].value = parts[std::size_t(i)].data();
        }
    }
    if (rc == 0) {
        rc = KRF_ReadCurrent(ctx, fields);
    }
    tag = ctx->statusByte;
    std::optional<FieldValues> stored;
    if (rc == 0) {
        stored = saveValues(fields, true);
        for (int i = 0; i < n; ++i) {
            // A part the record does not store is put back as none.
            if ((fields[i].type & 0x7F) == 'B' && fields[i].value != ST4I_ZeroBytePart() && parts[std::size_t(i)].empty()) {
                stored->desc[std::size_t(i)].value = nullptr;
                stored->desc[std::size_t(i)].length = 0;
            }
        }
    }
    putValues(fields, now, false);
    ctx->statusByte = presetTag;
    return stored;
}

bool sharedSlot(int slot)
{
    return ST4I_SlotShared(slot);
}

// Runs a rewrite or delete of the current record under its lock in a file
// opened shared. Lock or unlock failure: 3344.
template <typename Op>
short underRecordLock(int slot, KRF_Context* ctx, Op op, bool unlockAfterSuccess)
{
    const bool shared = sharedSlot(slot);
    if (shared && KRF_LockCurrent(ctx) != 0) {
        return ST4_ERR_LOCK;
    }
    const int rc = op();
    if (shared && (rc != 0 || unlockAfterSuccess) && KRF_UnlockCurrent(ctx) != 0 && rc != 0) {
        return ST4_ERR_LOCK;
    }
    return ST4I_EngineResult(rc);
}

// Header counters: the layout of the slot's header and the counter of a type.
struct CountPlace {
    int layout;   // kCodeList or kTable
    int counter;  // index into aulCounts, or 0..2 of the code list
};

// What the write primitives know of a record type, one row a type, so that
// the header counts and the rewrites that keep an extension agree on it.
struct WriteTypeRow {
    ST4_RECTYPE type;
    std::optional<CountPlace> count;             // none: not counted in a header
    ST4I_EXTENSION* (*extension)(ST4I_IMAGES&);  // the part of the image no structure holds
    bool rewriteKeepsExtension;                  // points keep theirs through their own rewrite
};

constexpr int kCodeList = 0;
constexpr int kTable = 1;
constexpr std::optional<CountPlace> kNotCounted = std::nullopt;

template <auto Image>
ST4I_EXTENSION* extensionPart(ST4I_IMAGES& im)
{
    return &(im.*Image).ext;
}

constexpr WriteTypeRow kWriteTypes[] = {
    {ST4_PNTINFO::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::point>, false},
    {ST4_COORD::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::point>, false},
    {ST4_FEATURE::c_recordType, CountPlace{kTable, 0}, nullptr, false},
    {ST4_FEATURERELATION::c_recordType, CountPlace{kTable, 1}, nullptr, false},
    {ST4_FEATURE_RESULTS::c_recordType, CountPlace{kTable, 1}, nullptr, false},
    {ST4_CODEGROUP::c_recordType, CountPlace{kCodeList, 0}, extensionPart<&ST4I_IMAGES::codeGroup>, true},
    {ST4_CODE_DESCRIPTOR::c_recordType, CountPlace{kCodeList, 1}, extensionPart<&ST4I_IMAGES::codeDescriptor>, true},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, CountPlace{kCodeList, 2}, extensionPart<&ST4I_IMAGES::attribDescriptor>,
     true},
    {ST4_TRFSET::c_recordType, CountPlace{kTable, 3}, extensionPart<&ST4I_IMAGES::trfSet>, true},
    {ST4_TRANSFORM::c_recordType, CountPlace{kTable, 2}, nullptr, false},
    {ST4_MAPPRJ::c_recordType, CountPlace{kTable, 1}, nullptr, false},
    {ST4_REFELLIPS::c_recordType, CountPlace{kTable, 0}, nullptr, false},
    {ST4_PNTCOORD::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::point>, false},
    {ST4_GEOIDMODEL::c_recordType, CountPlace{kTable, 4}, nullptr, false},
    {ST4_FREECODE::c_recordType, CountPlace{kTable, 0}, nullptr, false},
    {ST4_TRF_CONTROL::c_recordType, CountPlace{kTable, 5}, extensionPart<&ST4I_IMAGES::trfControl>, true},
    {ST4_TESSEL::c_recordType, CountPlace{kTable, 6}, nullptr, false},
    {ST4_PNT_RESULTS::c_recordType, CountPlace{kTable, 0}, extensionPart<&ST4I_IMAGES::pointResults>, true},
    {ST4_APPLICATION::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::application>, true},
    {ST4_REXA_CORRECTION::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::correction>, true},
    {ST4_INSTRUMENT_INFO::c_recordType, CountPlace{kTable, 0}, extensionPart<&ST4I_IMAGES::instrumentInfo>, true},
    {ST4_INSTRUMENT_SETUP::c_recordType, CountPlace{kTable, 1}, extensionPart<&ST4I_IMAGES::instrumentSetup>, true},
    {ST4_REXA_CALIBRATION::c_recordType, CountPlace{kTable, 2}, extensionPart<&ST4I_IMAGES::calibration>, true},
    {ST4_REXA_MEASUREMENT::c_recordType, kNotCounted, extensionPart<&ST4I_IMAGES::measurement>, true},
    {ST4_CODE_INSTANCE::c_recordType, CountPlace{kTable, 0}, nullptr, false},
    {ST4_ATTRIB_INSTANCE::c_recordType, CountPlace{kTable, 1}, nullptr, false},
    {ST4_ROAD_STATIONING::c_recordType, CountPlace{kTable, 0}, extensionPart<&ST4I_IMAGES::stationing>, true},
    {ST4_ROAD_STATION_EQUATION::c_recordType, CountPlace{kTable, 1}, nullptr, false},
    {ST4_GPS_REFERENCESTATION::c_recordType, CountPlace{kTable, 3}, extensionPart<&ST4I_IMAGES::referenceStation>,
     true},
};

const WriteTypeRow* writeTypeRow(ST4_RECTYPE type)
{
    for (const WriteTypeRow& row : kWriteTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<CountPlace> countPlace(ST4_RECTYPE type)
{
    const WriteTypeRow* row = writeTypeRow(type);
    return row != nullptr ? row->count : std::nullopt;
}

std::uint32_t* counterOf(ST4I_TABLEHEADER& table, ST4I_CODELISTHEADER& codes, const CountPlace& place)
{
    if (place.layout == kTable) {
        return &table.aulCounts[place.counter];
    }
    return place.counter == 0 ? &codes.ulGroupCount : place.counter == 1 ? &codes.ulCodeDescrCount : &codes.ulAttrDescrCount;
}

}  // namespace

// One remembered step of a journal.
struct ST4I_WriteJournal::Step {
    enum Kind { Added, Rewritten, Deleted, Header, Outside } kind;
    int slot = 0;
    KRF_Context* ctx = nullptr;
    KRF_FieldDesc* fields = nullptr;
    std::int32_t record = 0;
    std::uint8_t tag = 0;
    FieldValues before{};  // Rewritten and Deleted: the stored record
    int layout = 0;        // Header: layout and the header as it was
    ST4I_TABLEHEADER table{};
    ST4I_CODELISTHEADER codes{};
    std::function<bool()> undo{};  // Outside: takes the step back, true when it did
};

namespace {

// The steps of the thread's open journals, the outermost's first. Its room
// stays when the steps go: an operation journals a step or two, and takes
// no allocation for them once the thread has had as many.
thread_local std::vector<ST4I_WriteJournal::Step> tSteps;

}  // namespace

void ST4I_JournalStep(ST4I_WriteJournal::Step&& step)
{
    // The innermost open journal's steps are the last ones.
    if (tJournal != nullptr) {
        tSteps.push_back(std::move(step));
    }
}

ST4I_WriteJournal::ST4I_WriteJournal() : m_first(tSteps.size()), m_outer(tJournal)
{
    tJournal = this;
}

ST4I_WriteJournal::~ST4I_WriteJournal()
{
    if (m_open) {
        undo();
    }
    tJournal = m_outer;
}

short ST4I_WriteJournal::finish(short rc)
{
    if (!m_open) {
        return rc;
    }
    m_open = false;
    if (rc != ST4_OK) {
        undo();
    } else if (m_outer == nullptr) {
        // Outermost (or opened while the journal was paused): its steps stand.
        tSteps.erase(tSteps.begin() + std::ptrdiff_t(m_first), tSteps.end());
    }
    // else the outer journal's steps go on to include them.
    return rc;
}

void ST4I_WriteJournal::undo()
{
    m_open = false;
    tJournal = nullptr;  // the undo itself is not remembered
    // Taken out of the store: the undo may run journals of its own.
    std::vector<Step> steps(std::make_move_iterator(tSteps.begin() + std::ptrdiff_t(m_first)),
                            std::make_move_iterator(tSteps.end()));
    tSteps.erase(tSteps.begin() + std::ptrdiff_t(m_first), tSteps.end());
    const int savedFault = gFailAfter;
    gFailAfter = -1;
    ST4I_BindSession(ST4I_Session());
    // A step that cannot be taken back leaves the project changed: said, not
    // hidden, while the caller still reports the failure that started the undo.
    int notUndone = 0;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        Step& s = *it;
        const bool shared = sharedSlot(s.slot);
        switch (s.kind) {
        case Step::Added:
            s.ctx->currentRecord = s.record;
            if ((shared && KRF_LockCurrent(s.ctx) != 0) || KRF_DeleteCurrent(s.ctx, s.fields) != 0) {
                ++notUndone;
            }
            break;
        case Step::Rewritten: {
            FieldValues now = saveValues(s.fields, false);
            putValues(s.fields, s.before, true);
            s.ctx->currentRecord = s.record;
            s.ctx->statusByte = s.tag;
            if (shared && KRF_LockCurrent(s.ctx) != 0) {
                ++notUndone;
            } else {
                if (KRF_UpdateCurrent(s.ctx, s.fields) != 0) {
                    ++notUndone;
                }
                if (shared && KRF_UnlockCurrent(s.ctx) != 0) {
                    ++notUndone;
                }
            }
            putValues(s.fields, now, false);
            break;
        }
        case Step::Deleted: {
            FieldValues now = saveValues(s.fields, false);
            putValues(s.fields, s.before, true);
            s.ctx->statusByte = s.tag;
            s.ctx->presetRecordNumber = s.record;
            if (KRF_AddRecord(s.ctx, s.fields) != 0) {
                ++notUndone;
            }
            putValues(s.fields, now, false);
            break;
        }
        case Step::Header:
            if (ST4I_WriteTableHeader(s.ctx, s.layout == 1 ? static_cast<const void*>(&s.table) : &s.codes,
                                      s.layout) != 0) {
                ++notUndone;
            }
            break;
        case Step::Outside:
            if (!s.undo()) {
                ++notUndone;
            }
            break;
        }
    }
    if (notUndone > 0) {
        std::fprintf(stderr, "jobstore: %d step(s) of a failed change could not be taken back\n", notUndone);
    }
    gFailAfter = savedFault;
    tJournal = m_outer;
}

ST4I_JournalPause::ST4I_JournalPause() : m_paused(tJournal)
{
    tJournal = nullptr;
}

ST4I_JournalPause::~ST4I_JournalPause()
{
    tJournal = m_paused;
}

void ST4I_FailWriteAfter(int steps)
{
    gFailAfter = steps;
}

short ST4I_EngineResult(int engineResult)
{
    switch (engineResult) {
    case 0: return ST4_OK;
    case KRF_FAILED: return ST4_ERR_DUPLICATE;
    case KRF_WRITE_FAILED: return ST4_ERR_DISK_FULL;
    case KRF_READ_FAILED: return ST4_ERR_INVALID_DATA;
    case KRF_NO_MORE_NUMBERS: return ST4_ERR_NO_MORE_KEYS;
    case KRF_VALUE_TOO_LONG: return ST4_ERR_BAD_STRING;
    case KRF_OUT_OF_MEMORY: return ST4_ERR_MEMORY;
    case ST4I_RECORD_NOT_PLACED: return ST4I_Session().recordNotPlacedReason;
    default: return short(engineResult);
    }
}

short ST4I_StoreRecord(KRF_Context* ctx, KRF_FieldDesc* fields)
{
    const short resumed = ST4I_ResumeJobTransaction(ST4I_Session());
    if (resumed != ST4_OK) {
        return resumed;
    }
    ST4I_ResetZeroByteParts(fields);
    const int rc = injectedFailure() ? KRF_WRITE_FAILED : KRF_AddRecord(ctx, fields);
    if (rc != 0) {
        ctx->presetRecordNumber = -1;
    }
    return ST4I_EngineResult(rc);
}

short ST4I_AddRecord(int slot, KRF_FieldDesc* fields)
{
    ST4I_SESSION& s = ST4I_Session();
    if (s.project.aucSlotState[slot] != ST4I_SLOT_OPEN) {
        const short rc = ST4I_OpenFileSlot(slot);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const short rc = ST4I_StoreRecord(ctx, fields);
    if (rc != ST4_OK) {
        return rc;
    }
    touchProject();
    ST4I_JournalStep({.kind = ST4I_WriteJournal::Step::Added,
                      .slot = slot,
                      .ctx = ctx,
                      .fields = fields,
                      .record = ctx->currentRecord});
    return ST4_OK;
}

namespace {

// Deletes or rewrites the context's current record under its lock; with a
// journal open, the stored record is kept first, so that an undo can put it
// back.
short changeCurrent(int slot, KRF_FieldDesc* fields, ST4I_WriteJournal::Step::Kind kind)
{
    const short resumed = ST4I_ResumeJobTransaction(ST4I_Session());
    if (resumed != ST4_OK) {
        return resumed;
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    std::uint8_t tag = 0;
    const std::int32_t record = ctx->currentRecord;
    std::optional<FieldValues> before;
    if (tJournal != nullptr) {
        before = storedValues(ctx, fields, tag);
        if (!before) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    const bool rewrite = kind == ST4I_WriteJournal::Step::Rewritten;
    const short rc = underRecordLock(
        slot, ctx,
        [&] {
            if (injectedFailure()) {
                return KRF_WRITE_FAILED;
            }
            if (!rewrite) {
                return KRF_DeleteCurrent(ctx, fields);
            }
            ST4I_ResetZeroByteParts(fields);
            return KRF_UpdateCurrent(ctx, fields);
        },
        rewrite);
    if (rc == ST4_OK) {
        touchProject();
        if (before) {
            ST4I_JournalStep({.kind = kind,
                              .slot = slot,
                              .ctx = ctx,
                              .fields = fields,
                              .record = record,
                              .tag = tag,
                              .before = std::move(*before)});
        }
    }
    return rc;
}

}  // namespace

short ST4I_DeleteCurrent(int slot, KRF_FieldDesc* fields)
{
    return changeCurrent(slot, fields, ST4I_WriteJournal::Step::Deleted);
}

short ST4I_RewriteCurrent(int slot, KRF_FieldDesc* fields)
{
    return changeCurrent(slot, fields, ST4I_WriteJournal::Step::Rewritten);
}

namespace {

// The field that stores the extension part: the last variable-length field
// that holds no constant byte.
int extensionField(const KRF_FieldDesc* fields)
{
    int found = -1;
    for (int i = 0; fields[i].type != 'E'; ++i) {
        if ((fields[i].type & 0x7F) == 'B' && fields[i].value == nullptr) {
            found = i;
        }
    }
    return found;
}

short rewriteKeepingExtension(ST4_RECTYPE type, int slot)
{
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    const WriteTypeRow* row = writeTypeRow(type);
    ST4I_EXTENSION* ext = row != nullptr && row->extension != nullptr ? row->extension(s.images) : nullptr;
    const int field = extensionField(fields);
    KRF_Context* ctx = ST4I_SlotContext(slot);
    std::vector<std::uint8_t> kept;
    if (ext != nullptr && field >= 0) {
        // The stored length, as a read of the current record reports it.
        FieldValues now = saveValues(fields, false);
        const std::uint8_t tag = ctx->statusByte;
        for (int i = 0; fields[i].type != 'E'; ++i) {
            if ((fields[i].type & 0x7F) == 'B' && fields[i].value != nullptr && i != field) {
                fields[i].value = nullptr;  // only the extension is loaded
            }
        }
        fields[field].value = nullptr;
        fields[field].length = 0;
        if (KRF_ReadCurrent(ctx, fields) == 0 && fields[field].length > 0) {
            kept.resize(std::size_t(fields[field].length));
            fields[field].value = kept.data();
            if (KRF_ReadCurrent(ctx, fields) != 0) {
                kept.clear();
            }
        }
        putValues(fields, now, false);
        ctx->statusByte = tag;
        if (!kept.empty()) {
            fields[field].value = kept.data();
            fields[field].length = std::int16_t(kept.size());
            ext->pData = kept.data();
            ext->usLen = std::uint16_t(kept.size());
        }
    }
    const short rc = ST4I_RewriteCurrent(slot, fields);
    if (!kept.empty()) {
        fields[field].value = nullptr;
        fields[field].length = 0;
        ext->pData = nullptr;
        ext->usLen = 0;
    }
    return rc;
}

}  // namespace

short ST4I_RewriteBlobRecord(ST4_RECTYPE type)
{
    const WriteTypeRow* row = writeTypeRow(type);
    return row != nullptr && row->rewriteKeepsExtension ? rewriteKeepingExtension(type, ST4I_SessionSlot(type))
                                                        : ST4_OK;
}

short ST4I_RewritePointRecord()
{
    return rewriteKeepingExtension(ST4_PNTCOORD::c_recordType, ST4I_SLOT_POINTS);
}

short ST4I_MoveCodeInstances(std::uint32_t oldOwner, std::uint32_t newOwner)
{
    if (oldOwner == newOwner) {
        return ST4_OK;
    }
    ST4I_SESSION& s = ST4I_Session();
    if (ST4I_OpenFileSlot(ST4I_SLOT_CODE_INSTANCES) != ST4_OK) {
        return ST4_OK;
    }
    ST4I_BindSession(s);
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_CODE_INSTANCES);
    KRF_FieldDesc* fields = ST4I_FieldList(ST4_CODE_INSTANCE::c_recordType);
    ST4_CODE_INSTANCE& image = s.images.codeInstance;
    std::uint8_t key[256] = {};
    // The next instance of the old owner: 0 on one, 3347 when none is left.
    auto findOld = [&]() -> short {
        image.ucOwnerType = 1;
        image.ulOwnerNum = oldOwner;
        if (KRF_GetFieldValue(ctx, 2, fields, -1, key) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        return ST4I_SearchResult(KRF_FindKey(ctx, 2, key, 'N', 1));
    };
    // An instance left with the old owner would name a point that is gone:
    // a failure, a search a refused read cut short included, is the result
    // (and the caller's journal undoes the move).
    short found = ST4_OK;
    while ((found = findOld()) == ST4_OK) {
        if (KRF_ReadCurrent(ctx, fields) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        if (image.ucOwnerType != 1 || image.ulOwnerNum != oldOwner) {
            break;
        }
        image.ulOwnerNum = newOwner;
        const short rc = ST4I_RewriteCurrent(ST4I_SLOT_CODE_INSTANCES, fields);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    return found == ST4_ERR_NOT_FOUND ? ST4_OK : found;
}

short ST4I_ChangeTableCount(ST4_RECTYPE type, int delta)
{
    const std::optional<CountPlace> place = countPlace(type);
    if (!place) {
        return ST4_OK;
    }
    const int slot = ST4I_SessionSlot(type);
    KRF_Context* ctx = ST4I_SlotContext(slot);
    ST4I_WriteJournal::Step step{
        .kind = ST4I_WriteJournal::Step::Header, .slot = slot, .ctx = ctx, .layout = place->layout};
    void* header = place->layout == 1 ? static_cast<void*>(&step.table) : &step.codes;
    short rc = ST4I_ReadTableHeader(ctx, header, place->layout);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_TABLEHEADER table = step.table;
    ST4I_CODELISTHEADER codes = step.codes;
    std::uint32_t& count = *counterOf(table, codes, *place);
    // A count never goes below 0 (files whose counts were not kept).
    count = delta < 0 && count == 0 ? 0 : std::uint32_t(std::int64_t(count) + delta);
    const void* changed = place->layout == 1 ? static_cast<const void*>(&table) : &codes;
    rc = injectedFailure() ? ST4_ERR_DISK_FULL : ST4I_WriteTableHeader(ctx, changed, place->layout);
    if (rc == ST4_OK) {
        ST4I_JournalStep(std::move(step));
    }
    return rc;
}

short ST4I_RecountTableCounts(int slot)
{
    // The counted types whose records the slot's file keeps (the project's
    // coordinate-system types also live in the work directory's file).
    std::vector<const WriteTypeRow*> counted;
    for (const WriteTypeRow& row : kWriteTypes) {
        const int home = ST4I_TypeInfo(row.type)->slot;
        if (row.count && (home == slot || (home == ST4I_SLOT_COORDSYS && slot == ST4I_SLOT_TRFSET))) {
            counted.push_back(&row);
        }
    }
    if (counted.empty()) {
        return ST4_OK;
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const int layout = counted.front()->count->layout;
    ST4I_TABLEHEADER table{};
    ST4I_CODELISTHEADER codes{};
    void* header = layout == kTable ? static_cast<void*>(&table) : &codes;
    short rc = ST4I_ReadTableHeader(ctx, header, layout);
    if (rc != ST4_OK) {
        return rc;
    }
    const std::int32_t position = ctx->currentRecord;
    std::map<std::uint32_t*, std::uint32_t> records;
    for (const WriteTypeRow* row : counted) {
        records[counterOf(table, codes, *row->count)] = 0;
    }
    int step = KRF_ReadSequential(ctx, 19, 3);
    for (; step == 0; step = KRF_ReadSequential(ctx, 19, 1)) {
        // A record the index names whose kind cannot be told: no count is
        // taken for whole.
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (current.state != ST4I_RecordState::Present) {
            break;
        }
        for (const WriteTypeRow* row : counted) {
            if (ST4I_TypeInfo(row->type)->kind == current.tag) {
                ++records[counterOf(table, codes, *row->count)];
                break;
            }
        }
    }
    ctx->currentRecord = position;
    if (step != KRF_FAILED) {  // not the index's end
        return ST4_ERR_INVALID_DATA;
    }
    bool differs = false;
    for (auto& [counter, number] : records) {
        differs = differs || *counter != number;
        *counter = number;
    }
    return differs ? ST4I_WriteTableHeader(ctx, header, layout) : ST4_OK;
}

bool ST4I_CountedInHeader(ST4_RECTYPE type)
{
    return countPlace(type).has_value();
}

short ST4I_TableCount(ST4_RECTYPE type, std::uint32_t& count)
{
    count = 0;
    const std::optional<CountPlace> place = countPlace(type);
    if (!place) {
        return ST4_ERR_PARAMETER;
    }
    ST4I_TABLEHEADER table = {};
    ST4I_CODELISTHEADER codes = {};
    void* header = place->layout == 1 ? static_cast<void*>(&table) : &codes;
    const short rc = ST4I_ReadTableHeader(ST4I_SlotContext(ST4I_SessionSlot(type)), header, place->layout);
    if (rc == ST4_OK) {
        count = *counterOf(table, codes, *place);
    }
    return rc;
}

void ST4I_FillMdbPointData(void* pointData, std::uint32_t recordNumber, const char* pointKey, bool deleted)
{
    auto& d = *static_cast<PointData*>(pointData);
    d = PointData();
    d.pointValue = recordNumber;
    const std::size_t idLength = std::strcspn(pointKey, "\n");
    std::snprintf(d.pointId, sizeof d.pointId, "%.*s", int(std::min(idLength, sizeof d.pointId - 1)), pointKey);
    const ST4I_SESSION& s = ST4I_Session();
    std::string prefix = s.namePrefix;
    if (!prefix.empty() && prefix.back() == '.') {
        prefix.pop_back();
    }
    std::snprintf(d.filePath, sizeof d.filePath, "%s%s", s.directory, prefix.c_str());
    d.state = deleted ? 1 : 0;
}

void ST4I_JournalUndo(std::function<bool()> undo)
{
    ST4I_JournalStep({.kind = ST4I_WriteJournal::Step::Outside, .undo = std::move(undo)});
}

namespace {

// Remembers in the open journal (if any) that the raw-measurement record
// `d` locates is put back as `d` says.
void journalRawUpdate(PointData d)
{
    if (tJournal == nullptr) {
        return;
    }
    ST4I_JournalUndo([d]() mutable {
        const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
        return update != nullptr && update(nullptr, d) == 0;
    });
}

// Whether a record the store saved is where the job looks for it: in the
// file that the job's path and the record's tag name. A raw-data log running
// under another name than the job's saves into a file of that name, which
// the job's link could not reach.
bool savedWhereTheJobLooks(const std::string& jobPath, const PointData& d)
{
    const std::string savedPath(d.filePath, strnlen(d.filePath, sizeof d.filePath));
    if (savedPath == jobPath) {
        return true;
    }
    const std::string extension =
        "." + std::string(d.fileExtension, strnlen(d.fileExtension, sizeof d.fileExtension));
    std::error_code error;
    return std::filesystem::equivalent(jobPath + extension, savedPath + extension, error) && !error;
}

} // namespace

void ST4I_JournalRawRecord(const char* tag, std::uint32_t mdbNumber, std::uint32_t recordNumber,
                           const char* pointKey, bool deleted)
{
    PointData d;
    ST4I_FillMdbPointData(&d, recordNumber, pointKey, deleted);
    std::snprintf(d.fileExtension, sizeof d.fileExtension, "%.4s", tag);
    d.recordOffset = mdbNumber;
    journalRawUpdate(d);
}

short ST4I_UpdateMdbRecord(std::uint16_t flag)
{
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    PointData d;
    ST4I_FillMdbPointData(&d, std::uint32_t(ST4I_SlotContext(ST4I_SLOT_POINTS)->currentRecord), p.szKey,
                          flag == 1 || (p.ulTPntStatus & 0x01) != 0);
    std::snprintf(d.fileExtension, sizeof d.fileExtension, "%.4s", p.acMdbTag);
    d.recordOffset = p.ulMdbRecNum;
    // The image keeps the bare point id; callers rebuild the key.
    std::uint8_t coordClass = 0;
    std::uint8_t qualityClass = 0;
    (void)ST4I_SplitPointKey(p.szKey, coordClass, qualityClass);
    const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
    return update != nullptr && update(nullptr, d) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short ST4I_SaveMdbRecord(void* pointData, ST4_COORD& coord, const SDI::GPSMeasDataImplC* measurement,
                         const ODM::PositionC* position)
{
    auto& d = *static_cast<PointData*>(pointData);
    const auto* mdb = SDI::NexoMdbInterface::getNexoMdbInterface();
    int rc = -1;
    bool linked = true;
    if (coord.ulMdbRecNum != 0 || coord.acMdbTag[0] != 0) {
        std::snprintf(d.fileExtension, sizeof d.fileExtension, "%.4s", coord.acMdbTag);
        d.recordOffset = coord.ulMdbRecNum;
        const auto update = mdb->get_pfUpdateMdbPointRecord();
        rc = update != nullptr ? update(measurement, d) : -1;
    } else {
        const std::string jobPath(d.filePath, strnlen(d.filePath, sizeof d.filePath));
        const auto save = mdb->get_pfSaveMdbPointRecord();
        rc = save != nullptr ? save(position, measurement, d) : -1;
        if (rc == 0 && (d.fileExtension[0] != 0 || d.recordOffset != 0)) {
            // A failing later step leaves the new record marked deleted, in
            // the file the store saved it in; a save that kept no record (no
            // raw-data log) has none to mark.
            PointData deleted = d;
            deleted.state = 1;
            deleted.subClassMarker = 0;
            journalRawUpdate(deleted);
            // A record the job could not reach by its own path stays in the
            // store's file, and the coordinate goes without a link to it.
            linked = savedWhereTheJobLooks(jobPath, d);
        }
    }
    if (rc != 0) {
        return -1;
    }
    if (coord.ucAux3 != 6) {
        static constexpr char noTag[sizeof coord.acMdbTag] = {};
        const char* tag = linked ? d.fileExtension : noTag;
        const std::uint32_t number = linked ? d.recordOffset : 0;
        ST4I_POINTIMAGE& p = ST4I_Session().images.point;
        std::memcpy(coord.acMdbTag, tag, sizeof coord.acMdbTag);
        coord.ulMdbRecNum = number;
        std::memcpy(p.acMdbTag, tag, sizeof coord.acMdbTag);
        p.acMdbTag[4] = 0;
        p.ulMdbRecNum = number;
    }
    return ST4_OK;
}
