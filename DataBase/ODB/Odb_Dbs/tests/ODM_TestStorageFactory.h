#pragma once
// A storage factory of the tests, under a name of their own: it enters and
// removes itself like the library's factories and makes its storages with
// the function it is given (none: it makes no storage).
#include "ODB/Odb_Dbs/ODM_AbstractStorageFactoryI.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"

#include <functional>
#include <string>
#include <utility>

namespace OdmTest {

class TestStorageFactoryC : public ODM::AbstractStorageFactoryI {
public:
    using MakerT = std::function<ODM::StorageI*()>;

    explicit TestStorageFactoryC(std::string name, MakerT maker = {})
        : m_name(std::move(name)), m_maker(std::move(maker))
    {
    }

    ODM::StorageI* createStorage() override
    {
        ++m_made;
        return m_maker ? m_maker() : nullptr;
    }
    bool registerFactory() override
    {
        return ODM::StorageFactoryRegistryC::getInstance()->registerFactory(m_name, this);
    }
    bool unregisterFactory() override
    {
        return !ODM::StorageFactoryRegistryC::exists() ||
               ODM::StorageFactoryRegistryC::getInstance()->removeFactory(m_name);
    }

    int made() const { return m_made; }

private:
    std::string m_name;
    MakerT m_maker;
    int m_made = 0;
};

}  // namespace OdmTest
