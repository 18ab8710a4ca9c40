#include "GMP_GeometryEnvironment.h"

#include "GMP_CoordSysDef.h"
#include "GMP_DataFile.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace GMP {

namespace {

// Paths the data file keeps are limited to this buffer, terminator included.
constexpr std::size_t kDataFilePathBuffer = 260;

GeometryEnvironmentC* g_instance = nullptr;
RefCountPtrC<SpatialReferenceC> g_defaultUnknown;
RefCountPtrC<SpatialReferenceC> g_defaultGeographic;
RefCountPtrC<SpatialReferenceC> g_defaultProjected;

// Library entry point: set up at load, torn down at unload. Defined after
// the defaults so that it is constructed after and destroyed before them.
struct LibraryEntryC {
    LibraryEntryC() { GeometryEnvironmentC::Initialize(); }
    ~LibraryEntryC() { GeometryEnvironmentC::UnInitialize(); }
} g_libraryEntry;

} // namespace

GeometryEnvironmentC::GeometryEnvironmentC() : m_swapFile(new DataFileC(nullptr))
{
}

GeometryEnvironmentC::~GeometryEnvironmentC()
{
    (void)m_swapFile->Delete();  // at exit nobody is left to tell
    delete m_swapFile;
}

void GeometryEnvironmentC::Initialize()
{
    if (g_instance == nullptr) {
        g_instance = new GeometryEnvironmentC();
    }
    if (!g_defaultUnknown) {
        g_defaultUnknown = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
    }
    if (!g_defaultGeographic) {
        g_defaultGeographic = new GeographicCoordinateSystemC();
    }
    if (!g_defaultProjected) {
        g_defaultProjected = new ProjectedCoordinateSystemC();
    }
}

void GeometryEnvironmentC::UnInitialize()
{
    delete g_instance;
    g_instance = nullptr;
    // A record file still open keeps the pool, which stays usable: its pages
    // go when that file closes.
    (void)KRF_ResetEngine();
    ReleaseActiveCoordSysDef();
    g_defaultUnknown = nullptr;
    g_defaultGeographic = nullptr;
    g_defaultProjected = nullptr;
    ProjectionHelperC::UnInitialize();
}

GeometryEnvironmentC* GeometryEnvironmentC::Instance()
{
    if (g_instance == nullptr) {
        Initialize();
    }
    return g_instance;
}

RefCountPtrC<SpatialReferenceC> GeometryEnvironmentC::GetDefaultSpatialReference(uint8_t kind)
{
    switch (kind) {
    case SpatialReferenceC::eUnknown:
        return g_defaultUnknown;
    case SpatialReferenceC::eGeographic:
        return g_defaultGeographic;
    case SpatialReferenceC::eProjected:
        return g_defaultProjected;
    default:
        return nullptr;
    }
}

int32_t GeometryEnvironmentC::SetSwapFilename(const char* name)
{
    return m_swapFile->SetFilename(name);
}

const char* GeometryEnvironmentC::GetSwapFilename() const
{
    return m_swapFile->GetFilename();
}

DataFileC* GeometryEnvironmentC::GetSwapFile(bool create)
{
    if (!create || m_swapFile->IsFileOpen()) {
        return m_swapFile;
    }
    const char* name = m_swapFile->GetFilename();
    if (name != nullptr && name[0] != '\0') {
        if (Failed(m_swapFile->Open(nullptr)) && Failed(m_swapFile->Create(nullptr))) {
            return nullptr;
        }
        return m_swapFile;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string path = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
    if (path.back() != '/') {
        path += '/';
    }
    path += "XXXXXX";
    if (path.size() >= kDataFilePathBuffer) {
        return nullptr;
    }
    // The system makes the unique name by creating the file; the data file
    // then creates its own file under that name.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        return nullptr;
    }
    ::close(fd);
    ::unlink(path.c_str());
    if (Failed(m_swapFile->Create(path.c_str()))) {
        return nullptr;
    }
    return m_swapFile;
}

} // namespace GMP
