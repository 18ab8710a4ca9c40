/*
 * Stands in for two record-layer functions of ST4_APPLICATION: each adds one to an atomic counter
 * and passes its arguments unchanged to the next definition in the loader's search order. The
 * counters only grow, so the count for one step is the difference between two snapshots.
 */
#include "ODM_ST4RecordReadCounter.h"

#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The linker names of the two functions counted.
constexpr const char* kApplicationFindSymbol =
    "_Z8ST4_FindsR15ST4_APPLICATIONR17ST4_ITERATORSTATE11ST4_KEYTYPE12ST4_COMPTYPEm";
// The final m encodes the unsigned long budget; a changed parameter type needs a new string here,
// or dlsym finds nothing and the program aborts.
constexpr const char* kApplicationReadSymbol = "_Z8ST4_ReadsR15ST4_APPLICATIONR17ST4_ITERATORSTATE12ST4_SEQUENCEm";

std::atomic<unsigned long> g_applicationFinds{0};
std::atomic<unsigned long> g_applicationReads{0};

// The library's own definition of the function named `symbol`; a program
// that cannot count stops at once instead of counting nothing.
template <class FunctionT>
FunctionT* libraryDefinition(const char* symbol)
{
    // RTLD_NEXT skips this program's own definition; a default lookup could return the caller
    // itself and recurse without end.
    void* function = ::dlsym(RTLD_NEXT, symbol);
    if (function == nullptr) {
        std::fprintf(stderr, "the record read counter finds no %s: %s\n", symbol, ::dlerror());
        std::abort();
    }
    return reinterpret_cast<FunctionT*>(function);
}

}  // namespace

short ST4_Find(short handle, ST4_APPLICATION& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key,
               ST4_COMPTYPE comparison, unsigned long budget)
{
    using FindT = short(short, ST4_APPLICATION&, ST4_ITERATORSTATE&, ST4_KEYTYPE, ST4_COMPTYPE, unsigned long);
    static FindT* const library = libraryDefinition<FindT>(kApplicationFindSymbol);
    // Counted before forwarding, so finds that fail count too.
    ++g_applicationFinds;
    return library(handle, record, state, key, comparison, budget);
}

short ST4_Read(short handle, ST4_APPLICATION& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,
               unsigned long budget)
{
    using ReadT = short(short, ST4_APPLICATION&, ST4_ITERATORSTATE&, ST4_SEQUENCE, unsigned long);
    static ReadT* const library = libraryDefinition<ReadT>(kApplicationReadSymbol);
    ++g_applicationReads;
    return library(handle, record, state, sequence, budget);
}

namespace OdmTest {

RecordReadsT applicationRecordReads()
{
    // Two separate loads: calls running in other threads may fall between them.
    return RecordReadsT{g_applicationFinds.load(), g_applicationReads.load()};
}

}  // namespace OdmTest
