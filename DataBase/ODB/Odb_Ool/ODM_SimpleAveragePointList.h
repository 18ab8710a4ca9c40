#pragma once
// The averaging list: entries in insertion order, one cursor (past the end
// in a new list). Its handle is made on first request (GetApiBase) and owned
// by the list.
#include "ODB/Odb_Ool/ODM_AveragePointList.h"

#include <list>

namespace ODM {

class SimpleAveragePointListC : public AveragePointListI {
public:
    SimpleAveragePointListC() = default;
    SimpleAveragePointListC(const SimpleAveragePointListC&) = delete;
    SimpleAveragePointListC& operator=(const SimpleAveragePointListC&) = delete;
    ~SimpleAveragePointListC() override;

    API::BaseC* GetApiBase() const override;

    void addEntry(AveragePointListEntryC* entry) override;
    AveragePointListEntryC* getFirstEntry() override;
    AveragePointListEntryC* getCurrentEntry() override;
    AveragePointListEntryC* getNextEntry() override;
    AveragePointListEntryC* getPreviousEntry() override;
    bool isAtBegin() override;
    bool isAtEnd() override;
    AveragePointListEntryC* removeCurrentEntry() override;
    void removeAll() override;
    [[nodiscard]] std::size_t getSize() const override { return m_oEntries.size(); }

private:
    std::list<AveragePointListEntryC*> m_oEntries;
    std::list<AveragePointListEntryC*>::iterator m_itCursor = m_oEntries.end();
};

}  // namespace ODM
