#include "WYM_SetoutModel.h"

#include "WYM_SetoutData.h"

namespace WYM {

SetoutModelC::SetoutModelC() = default;
SetoutModelC::~SetoutModelC() = default;

void SetoutModelC::AddSetoutData(SetoutDataI* table)
{
    std::unique_ptr<SetoutDataI> owned(table);
    for (std::unique_ptr<SetoutDataI>& slot : m_tables) {
        if (slot == nullptr) {
            slot = std::move(owned);
            return;
        }
    }
}

template <class Value, class Call>
Value SetoutModelC::ask(Call call) const
{
    Value value;
    for (const std::unique_ptr<SetoutDataI>& table : m_tables) {
        if (table != nullptr && call(*table, value)) {
            return value;
        }
    }
    return Value();
}

DoubleC SetoutModelC::GetDouble(long id) const
{
    return ask<DoubleC>([id](const SetoutDataI& t, DoubleC& v) { return t.GetDouble(id, v); });
}
GradeC SetoutModelC::GetGrade(long id) const
{
    return ask<GradeC>([id](const SetoutDataI& t, GradeC& v) { return t.GetGrade(id, v); });
}
ShortC SetoutModelC::GetShort(long id) const
{
    return ask<ShortC>([id](const SetoutDataI& t, ShortC& v) { return t.GetShort(id, v); });
}
StrC SetoutModelC::GetStr(long id) const
{
    return ask<StrC>([id](const SetoutDataI& t, StrC& v) { return t.GetStr(id, v); });
}
ChainageC SetoutModelC::GetChainage(long id) const
{
    return ask<ChainageC>([id](const SetoutDataI& t, ChainageC& v) { return t.GetChainage(id, v); });
}
Pt3DC SetoutModelC::GetPt3D(long id) const
{
    return ask<Pt3DC>([id](const SetoutDataI& t, Pt3DC& v) { return t.GetPt3D(id, v); });
}
GMP::LineC SetoutModelC::GetLine(long id) const
{
    return ask<GMP::LineC>([id](const SetoutDataI& t, GMP::LineC& v) { return t.GetLine(id, v); });
}
GMP::TriangleC SetoutModelC::GetTriangle(long id) const
{
    return ask<GMP::TriangleC>([id](const SetoutDataI& t, GMP::TriangleC& v) { return t.GetTriangle(id, v); });
}

namespace {

template <class Tables, class Call>
void offer(Tables& tables, Call call)
{
    for (auto& table : tables) {
        if (table != nullptr && call(*table)) {
            return;
        }
    }
}

} // namespace

void SetoutModelC::SetDouble(long id, const DoubleC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetDouble(id, value); });
}
void SetoutModelC::SetGrade(long id, const GradeC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetGrade(id, value); });
}
void SetoutModelC::SetShort(long id, const ShortC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetShort(id, value); });
}
void SetoutModelC::SetStr(long id, const StrC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetStr(id, value); });
}
void SetoutModelC::SetChainage(long id, const ChainageC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetChainage(id, value); });
}
void SetoutModelC::SetPt3D(long id, const Pt3DC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetPt3D(id, value); });
}
void SetoutModelC::SetLine(long id, const GMP::LineC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetLine(id, value); });
}
void SetoutModelC::SetTriangle(long id, const GMP::TriangleC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetTriangle(id, value); });
}
void SetoutModelC::InitValue(long id)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.InitValue(id); });
}

void SetoutModelC::InitSetoutData(long dataType)
{
    for (std::unique_ptr<SetoutDataI>& table : m_tables) {
        if (table == nullptr) {
            continue;
        }
        if (dataType == 0) {
            table->Init();
        } else if (table->GetSetoutDataType() == dataType) {
            table->Init();
            return;
        }
    }
}

} // namespace WYM
