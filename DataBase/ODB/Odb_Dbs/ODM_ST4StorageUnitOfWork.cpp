// Writing a unit of work through the class mappers in class-rank order, and
// undoing it from its logs.
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4Storage";

[[noreturn]] void notBuiltYet(const char* operation, unsigned long line)
{
    DbErrorC::throwSpecializedError(20001, std::string(operation) + ": units of work are being built.\n", "",
                                    kSource, line);
}

}  // namespace

void ST4StorageC::commitUnitOfWork(UnitOfWorkC* /*unitOfWork*/, bool /*undoable*/)
{
    notBuiltYet("commitUnitOfWork", __LINE__);
}

void ST4StorageC::discardUnitOfWork(UnitOfWorkC* /*unitOfWork*/, bool /*undoable*/)
{
    notBuiltYet("discardUnitOfWork", __LINE__);
}

}  // namespace ODM
