/*
 * Keeps the determination's settings in memory and turns them into the value sequence of a
 * configuration record and back. The controller fills the model with ReadItems() or SetDefaults(),
 * the pages change it through the setters, and WriteItems() puts it out again. The sequence
 * carries no names, so both item methods must agree in order and type. The classic 3D block
 * belongs to the model and is replaced as a whole, which ends the life of a pointer got earlier
 * from GetClassic3dParams().
 */
#include "DET_ConfigModel.h"

#include "Api/ODM_DbTransformationParam.h"
#include "Cpi/CPI_Archive.h"

namespace DET {

namespace {

constexpr auto MODEL_ABOUT_ORIGIN = ODM::TransformationModelKindT(1);

// Keeps the low 16 bits, so a choice must lie in 0 to 65535: -1 would be written as 65535 and read
// back as 65535.
unsigned short ushort(int value) { return static_cast<unsigned short>(value); }

int readUShort(CPI::ArchiveC& archive)
{
    unsigned short value = 0;
    archive >> value;
    return value; // zero-extended
}

double readDouble(CPI::ArchiveC& archive)
{
    double value = 0;
    archive >> value;
    return value;
}

} // namespace

ConfigModelC::ConfigModelC()
{
    SetDefaults();
}

// Defined here because the header only declares DbHelmert3dTrfParamC, and unique_ptr needs the
// complete type to delete it.
ConfigModelC::~ConfigModelC() = default;

void ConfigModelC::SetClassic3dParams(const ODM::DbHelmert3dTrfParamC* parameters)
{
    // Copied before the held block goes, so that the held block may be given.
    std::unique_ptr<ODM::DbHelmert3dTrfParamC> copy(parameters != nullptr ? new ODM::DbHelmert3dTrfParamC(*parameters)
                                                                           : nullptr);
    m_classic3d = std::move(copy);
}

void ConfigModelC::SetDefaults()
{
    m_trafoType = 0;
    m_heightChoice = 0;
    m_defaultPairUse = 0;
    m_residualDistribution = 0;
    m_residLimitA = m_residLimitB = m_residLimitHeight = DEFAULT_RESIDUAL_LIMIT;
    auto parameters = std::make_unique<ODM::DbHelmert3dTrfParamC>();
    parameters->SetModelKind(MODEL_ABOUT_ORIGIN);
    m_classic3d = std::move(parameters);
    m_loc1Step[0] = m_loc1Step[1] = 0;
    m_loc2Step[0] = m_loc2Step[1] = m_loc2Step[2] = m_loc2Step[3] = 0;
    m_locClassic3d = 0;
}

// A value added, dropped or moved here needs the same change in ReadItems(), or the values after
// it land in the wrong fields.
void ConfigModelC::WriteItems(CPI::ArchiveC& archive) const
{
    const ODM::DbHelmert3dTrfParamC fallback;
    const ODM::DbHelmert3dTrfParamC& p = m_classic3d != nullptr ? *m_classic3d : fallback;
    archive << ushort(m_procedure) << ushort(m_trafoType) << ushort(m_heightChoice) << ushort(m_defaultPairUse);
    archive << m_residLimitA << m_residLimitB << m_residLimitHeight << ushort(m_residualDistribution);
    archive << static_cast<unsigned short>(p.GetModelKind());
    archive << p.GetShiftdX() << p.GetShiftdY() << p.GetShiftdZ();
    archive << p.GetRotationX() << p.GetRotationY() << p.GetRotationZ() << p.GetScale();
    // The flags travel as a signed short and ReadItems() casts them back, which keeps all 16 bits:
    // 40000 is written as -25536 and becomes 40000 again.
    archive << static_cast<short>(p.GetFlags());
    archive << ushort(m_loc1Step[0]) << ushort(m_loc1Step[1]);
    for (int choice : m_loc2Step) {
        archive << ushort(choice);
    }
    archive << ushort(m_locClassic3d);
}

void ConfigModelC::ReadItems(CPI::ArchiveC& archive)
{
    m_procedure = readUShort(archive);
    m_trafoType = readUShort(archive);
    m_heightChoice = readUShort(archive);
    m_defaultPairUse = readUShort(archive);
    m_residLimitA = readDouble(archive);
    m_residLimitB = readDouble(archive);
    m_residLimitHeight = readDouble(archive);
    m_residualDistribution = readUShort(archive);
    // Filled completely before it replaces the held block, so the model does not hold a half-read
    // one.
    auto p = std::make_unique<ODM::DbHelmert3dTrfParamC>();
    p->SetModelKind(ODM::TransformationModelKindT(readUShort(archive)));
    p->SetShiftdX(readDouble(archive));
    p->SetShiftdY(readDouble(archive));
    p->SetShiftdZ(readDouble(archive));
    p->SetRotationX(readDouble(archive));
    p->SetRotationY(readDouble(archive));
    p->SetRotationZ(readDouble(archive));
    p->SetScale(readDouble(archive));
    short flags = 0;
    archive >> flags;
    p->SetFlags(static_cast<unsigned short>(flags));
    m_classic3d = std::move(p);
    m_loc1Step[0] = readUShort(archive);
    m_loc1Step[1] = readUShort(archive);
    for (int& choice : m_loc2Step) {
        choice = readUShort(archive);
    }
    m_locClassic3d = readUShort(archive);
}

} // namespace DET
