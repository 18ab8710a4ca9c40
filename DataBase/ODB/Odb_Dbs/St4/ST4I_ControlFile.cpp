// The control file of a project (<name>.XCF): a 16-byte header and the
// project record packed without gaps.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {0x0D, 0x0C, 0x0B, 0x0A};
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kFixedPayload = 346;
// The tail (dLastUpdate, the quad-tree descriptor ids and the slot states)
// starts 80 bytes before the end of the payload and is 78 bytes long.
constexpr std::size_t kTailFromEnd = 80;
constexpr std::size_t kTailSize = 78;
constexpr std::size_t kRectBlockSize = 61;

class Packer {
public:
    explicit Packer(std::vector<std::uint8_t>& out) : m_out(out) {}
    template <typename T>
    void value(const T& v)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        m_out.insert(m_out.end(), p, p + sizeof v);
    }
    void text(const char* s, std::size_t size)
    {
        const std::size_t n = strnlen(s, size - 1);
        m_out.insert(m_out.end(), s, s + n);
        m_out.push_back(0);
    }
    void rect(const ST4_RECTBLOCK& r)
    {
        for (std::uint8_t b : r.aucCoordSys) {
            value(b);
        }
        for (const ST4_RECTCORNER* c : {&r.stCorner1, &r.stCorner2}) {
            value(c->dX);
            value(c->dY);
            value(c->dZ);
            value(c->ulValue);
            value(c->ucValue);
        }
    }

private:
    std::vector<std::uint8_t>& m_out;
};

class Unpacker {
public:
    Unpacker(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    template <typename T>
    void value(T& v)
    {
        if (m_pos + sizeof v > m_size) {
            m_ok = false;
            return;
        }
        std::memcpy(&v, m_data + m_pos, sizeof v);
        m_pos += sizeof v;
    }
    // Copies at most `limit` characters; the next field starts after the
    // stored terminator.
    void text(char* s, std::size_t limit)
    {
        const void* zero = m_pos < m_size ? std::memchr(m_data + m_pos, 0, m_size - m_pos) : nullptr;
        if (zero == nullptr) {
            m_ok = false;
            return;
        }
        const std::size_t n = std::size_t(static_cast<const std::uint8_t*>(zero) - (m_data + m_pos));
        const std::size_t copied = std::min(n, limit);
        std::memcpy(s, m_data + m_pos, copied);
        s[copied] = 0;
        m_pos += n + 1;
    }
    void rect(ST4_RECTBLOCK& r)
    {
        for (std::uint8_t& b : r.aucCoordSys) {
            value(b);
        }
        for (ST4_RECTCORNER* c : {&r.stCorner1, &r.stCorner2}) {
            value(c->dX);
            value(c->dY);
            value(c->dZ);
            value(c->ulValue);
            value(c->ucValue);
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

void packTail(Packer& p, const ST4_PROJECT& r)
{
    p.value(r.dLastUpdate);
    for (std::int32_t id : r.alQuadTreeDescId) {
        p.value(id);
    }
    for (std::uint8_t state : r.aucSlotState) {
        p.value(state);
    }
}

std::vector<std::uint8_t> packControlFile(const ST4_PROJECT& r)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(1024);
    Packer p(payload);
    p.text(r.szName, sizeof r.szName);
    p.value(r.usStatusFlag);
    p.value(r.usSubKind);
    p.value(r.usKind);
    p.text(r.szCreator, sizeof r.szCreator);
    p.text(r.szClient, sizeof r.szClient);
    p.text(r.szStreet, sizeof r.szStreet);
    p.text(r.szMapReference, sizeof r.szMapReference);
    p.value(r.usTrfSetRef);
    p.value(r.dCreationTime);
    p.text(r.szFieldParty, sizeof r.szFieldParty);
    p.text(r.szComment, sizeof r.szComment);
    p.value(r.fTimeZone);
    p.value(r.ucLeapSeconds);
    p.value(r.ucAveragingMode);
    p.value(r.ucDatumForAveraging);
    for (float f : {r.fAvgLimitPos, r.fAvgLimitHgt, r.fAbsDiffLimitEasting, r.fAbsDiffLimitNorthing,
                    r.fAbsDiffLimitHeight, r.fAbsDiffLimitCartesianX, r.fAbsDiffLimitCartesianY,
                    r.fAbsDiffLimitCartesianZ}) {
        p.value(f);
    }
    p.value(r.dIntersectionCircle);
    p.value(r.lCodeDescriptorSorting);
    p.value(r.ulCodelistManagerTemplateId);
    p.value(r.ulReserved);
    p.text(r.szCodelistName, sizeof r.szCodelistName);
    p.rect(r.stRectWGS84);
    p.rect(r.stRectLocal);
    p.rect(r.stRectLocal2);
    packTail(p, r);
    p.value(std::uint16_t(0));

    std::vector<std::uint8_t> file(kHeaderSize, 0);
    std::memcpy(file.data(), kMagic, 4);
    std::memcpy(file.data() + 4, ST4I_Release(ST4_DBTYPE_CONTROLFILE), 4);
    file[12] = 1;
    const std::int16_t size = std::int16_t(payload.size());
    std::memcpy(file.data() + 14, &size, 2);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

bool headerReadable(const std::vector<std::uint8_t>& file)
{
    return file.size() >= kHeaderSize && std::memcmp(file.data(), kMagic, 4) == 0 && file[12] == 1 && file[13] == 0;
}

std::size_t payloadSize(const std::vector<std::uint8_t>& file)
{
    std::int16_t size = 0;
    std::memcpy(&size, file.data() + 14, 2);
    return size < 0 ? 0 : std::size_t(size);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(ST4I_HostPath(path).c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

short writeErrorCode(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return ST4_ERR_NO_DEVICE;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ST4_ERR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ST4_ERR_DISK_FULL;
    default:
        return ST4_ERR_CREATE;
    }
}

// Finds the list node of the project's number and the task's session that
// holds that project; the node's directory is the list's.
short findNodeAndSession(const ST4_PROJECT& project, ST4I_PROJECTLIST*& list, int& node, ST4I_SESSION*& session)
{
    short rc = ST4I_ReadProjectList(list);
    if (rc != ST4_OK) {
        return rc;
    }
    node = -1;
    for (std::size_t i = 0; i < list->nodes.size(); ++i) {
        if (list->nodes[i].usProjectNum == project.usProjectNum) {
            node = int(i);
            break;
        }
    }
    if (node < 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const ST4_PROJECT& found = list->nodes[std::size_t(node)];
    session = nullptr;
    for (ST4I_SESSION* s = ST4I_Lib().currentContext->sessions; s != nullptr; s = s->next) {
        if (std::strcmp(s->project.szName, found.szName) == 0 &&
            std::strcmp(s->project.szFileName, found.szFileName) == 0 && list->directory == s->directory) {
            session = s;
            return ST4_OK;
        }
    }
    return ST4_ERR_NOT_FOUND;
}

void takeIntoSession(ST4I_SESSION& session, const ST4_PROJECT& project)
{
    ST4I_CopyCallerPart(session.project, project);
    std::snprintf(session.namePrefix, sizeof session.namePrefix, "%s.", project.szFileName);
}

}  // namespace

void ST4I_CopyCallerPart(ST4_PROJECT& to, const ST4_PROJECT& from)
{
    std::memcpy(&to, &from, ST4_PROJECT_CALLER_PART);
}

std::string ST4I_ControlFilePath(const std::string& directory, const char* fileName)
{
    return directory + fileName + ".XCF";
}

short ST4I_WriteControlFile(const std::string& path, const ST4_PROJECT& project)
{
    const std::vector<std::uint8_t> bytes = packControlFile(project);
    int error = ST4I_ReplaceFile(path, bytes);
    if (error == EMFILE || error == ENFILE) {
        // Too many files open: give one of the task's record files back.
        ST4I_ReleaseOneFile();
        error = ST4I_ReplaceFile(path, bytes);
    }
    return error == 0 ? ST4_OK : writeErrorCode(error);
}

short ST4I_ReadControlFile(const std::string& path, ST4_PROJECT& project)
{
    project = ST4_PROJECT();
    std::vector<std::uint8_t> file;
    if (!readWholeFile(path, file) || !headerReadable(file)) {
        return ST4_ERR_FORMAT;
    }
    const std::size_t size = payloadSize(file);
    if (file.size() < kHeaderSize + size) {
        return ST4_ERR_FORMAT;
    }
    ST4_PROJECT& r = project;
    Unpacker u(file.data() + kHeaderSize, size);
    u.text(r.szName, 96);
    u.value(r.usStatusFlag);
    u.value(r.usSubKind);
    u.value(r.usKind);
    u.text(r.szCreator, 96);
    u.text(r.szClient, 96);
    u.text(r.szStreet, 96);
    u.text(r.szMapReference, 96);
    u.value(r.usTrfSetRef);
    u.value(r.dCreationTime);
    u.text(r.szFieldParty, 96);
    u.text(r.szComment, 192);
    u.value(r.fTimeZone);
    u.value(r.ucLeapSeconds);
    u.value(r.ucAveragingMode);
    u.value(r.ucDatumForAveraging);
    for (float* f : {&r.fAvgLimitPos, &r.fAvgLimitHgt, &r.fAbsDiffLimitEasting, &r.fAbsDiffLimitNorthing,
                     &r.fAbsDiffLimitHeight, &r.fAbsDiffLimitCartesianX, &r.fAbsDiffLimitCartesianY,
                     &r.fAbsDiffLimitCartesianZ}) {
        u.value(*f);
    }
    u.value(r.dIntersectionCircle);
    u.value(r.lCodeDescriptorSorting);
    u.value(r.ulCodelistManagerTemplateId);
    u.value(r.ulReserved);
    u.text(r.szCodelistName, 96);
    u.rect(r.stRectWGS84);
    u.rect(r.stRectLocal);
    u.rect(r.stRectLocal2);
    u.value(r.dLastUpdate);
    for (std::int32_t& id : r.alQuadTreeDescId) {
        u.value(id);
    }
    for (std::uint8_t& state : r.aucSlotState) {
        u.value(state);
    }
    if (!u.ok()) {
        project = ST4_PROJECT();
        return ST4_ERR_FORMAT;
    }
    if (r.aucSlotState[ST4I_SLOT_NUMBERING] == ST4I_SLOT_OPEN) {
        r.aucSlotState[ST4I_SLOT_NUMBERING] = ST4I_SLOT_PRESENT;
    }
    return ST4_OK;
}

short ST4I_UpdateControlFileTail(const ST4_PROJECT& project)
{
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_TASKCONTEXT* context = lib.currentContext;
    ST4I_SESSION* current = lib.current;
    // The list of the current session's directory.
    char saved[sizeof context->workDir];
    std::memcpy(saved, context->workDir, sizeof saved);
    std::snprintf(context->workDir, sizeof context->workDir, "%s", current->directory);
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* session = nullptr;
    short rc = findNodeAndSession(project, list, node, session);
    std::memcpy(context->workDir, saved, sizeof saved);
    if (list == nullptr || node < 0 || session == nullptr) {
        return rc == ST4_OK ? ST4_ERR_NOT_FOUND : rc;
    }
    ST4_PROJECT& stored = list->nodes[std::size_t(node)];
    stored = project;
    takeIntoSession(*session, project);

    const std::string path = ST4I_ControlFilePath(list->directory, stored.szFileName);
    std::vector<std::uint8_t> file;
    if (!readWholeFile(path, file)) {
        return rc;
    }
    const std::size_t size = file.size() >= kHeaderSize ? payloadSize(file) : 0;
    if (!headerReadable(file) || std::memcmp(file.data() + 4, ST4I_Release(ST4_DBTYPE_CONTROLFILE), 4) != 0 ||
        size < kTailFromEnd || file.size() < kHeaderSize + size) {
        return rc;
    }
    std::vector<std::uint8_t> tail;
    Packer p(tail);
    packTail(p, project);
    std::memcpy(file.data() + kHeaderSize + size - kTailFromEnd, tail.data(), kTailSize);
    const int error = ST4I_ReplaceFile(path, file);
    return error == 0 ? ST4_OK : ST4_ERR_CREATE;
}

short ST4I_WriteControlFileSafe(const ST4_PROJECT& project)
{
    ST4I_PROJECTLIST* list = nullptr;
    int node = -1;
    ST4I_SESSION* session = nullptr;
    const short rc = findNodeAndSession(project, list, node, session);
    if (list == nullptr || node < 0) {
        return rc == ST4_OK ? ST4_ERR_NOT_FOUND : rc;
    }
    ST4_PROJECT& stored = list->nodes[std::size_t(node)];
    const std::string path = ST4I_ControlFilePath(list->directory, stored.szFileName);
    // The new control file takes the old one's place in one step: a reader
    // sees the old record or the new one, and a failure keeps the old file.
    const int error = ST4I_ReplaceFile(path, packControlFile(project));
    if (error != 0) {
        return error == EEXIST ? ST4_ERR_INVALID_DATA : writeErrorCode(error);
    }
    stored = project;
    if (session != nullptr) {
        takeIntoSession(*session, project);
    }
    return ST4_OK;
}

short ST4I_ValidateProject(const ST4_PROJECT& p)
{
    struct Text {
        const char* text;
        std::size_t limit;
    };
    const Text texts[] = {{p.szFileName, 64},     {p.szComment, 192},  {p.szName, 96},
                          {p.szCreator, 96},      {p.szFieldParty, 96}, {p.szClient, 96},
                          {p.szStreet, 96},       {p.szMapReference, 96}, {p.szCodelistName, 96}};
    for (const Text& t : texts) {
        if (strnlen(t.text, t.limit + 1) > t.limit) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}
