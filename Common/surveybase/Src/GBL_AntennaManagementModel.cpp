/*
 * Turns the antenna name in a configuration set into an antenna of the receiver's list, and writes
 * a chosen antenna back into that set. Loading and storing both start by reading the antenna item
 * through m_spConfigSetProxy; storing then alters the name and perhaps the heights and hands the
 * item to ActivateItem, which picks the target set. An empty antenna or an unreadable record
 * yields an empty name, not an error.
 */
#include "GBL_AntennaManagementModel.h"

#include "GBL_AntennaManagementDialog.h"
#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

constexpr unsigned long PROGRESS = 4;
constexpr unsigned char CREATOR_BUILT_IN = 1;

} // namespace

// A member added to the class must be added to this list too, or copies start with its default.
// Observers of the source's selection subject hear nothing from the copy.
AntennaMgtModelC::AntennaMgtModelC(const AntennaMgtModelC& other)
    : GUI::ModelC(other), m_spCurrentAntenna(other.m_spCurrentAntenna),
      m_spAntennaBeforeEdit(other.m_spAntennaBeforeEdit), m_bNew(other.m_bNew),
      m_bComboBoxMode(other.m_bComboBoxMode), m_bUnknownEntry(other.m_bUnknownEntry),
      m_spConfigSetProxy(other.m_spConfigSetProxy)
{
}

QCF::ANT::AntennaProxyCollectionC* AntennaMgtModelC::GetAntennaProxyCollection()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
}

StringC AntennaMgtModelC::StoredName(const AntennaPtrT& antenna)
{
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    return data != nullptr ? StringC(data->getRecord()->header.name) : StringC();
}

StringC AntennaMgtModelC::DisplayName(const AntennaPtrT& antenna)
{
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    if (data == nullptr) {
        return StringC();
    }
    // Translation works on this local text; the record keeps the stored name that lookups need.
    StringC name(data->getRecord()->header.name);
    if (data->getRecord()->header.creator == CREATOR_BUILT_IN) {
        AntennaMgtDialogC::TranslateAntenna(name);
    }
    return name;
}

// Needs the stored name, since translation replaces the mounting word. The search is
// case-sensitive: "ABC Pole" gives 2.0, "ABC pole" and "ABC Tripod" give 0.0.
float AntennaMgtModelC::ProposedHeight(std::u16string_view storedName)
{
    const bool onPole = storedName.find(u"Pole") != std::u16string_view::npos;
    UTL::LogManagementC::Log(__FILE__, __LINE__, PROGRESS,
                             onPole ? "Set Antenna height to 2.0m\n" : "Set Antenna height to 0.0m\n");
    return onPole ? POLE_HEIGHT : NO_HEIGHT;
}

bool AntennaMgtModelC::LoadAntennaFromConfig()
{
    // Cleared first, so a failure below leaves no antenna of an earlier load behind.
    m_spCurrentAntenna = AntennaPtrT();
    QCF::ANT::AntennaProxyCollectionC* antennas = GetAntennaProxyCollection();
    QCF::AntennaConfigC item;
    if (antennas == nullptr || item.get(m_spConfigSetProxy) != CPI::RC_OK) {
        return false;
    }
    m_spCurrentAntenna = antennas->findByName(item.getRoverAntennaName());
    return bool(m_spCurrentAntenna);
}

bool AntennaMgtModelC::SetCurrentAntennaActive()
{
    QCF::AntennaConfigC item;
    (void)Expect(item.get(m_spConfigSetProxy) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK==oAntennaConfig.get(m_poConfigSetProxy)"); // the defaults go on
    if (m_spCurrentAntenna) {
        const char16_t* chosen = m_spCurrentAntenna->getAntennaInformation().name;
        // Compares the characters, not the pointers. Choosing the configured antenna again keeps a
        // height of, say, 1.8, while changing to one with "Pole" in its name sets both heights to
        // 2.0.
        if (std::u16string_view(chosen) != std::u16string_view(item.getRoverAntennaName())) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, PROGRESS, "\nAntenna selection has changed!\n");
            item.setRoverAntennaName(chosen);
            // Read whole and written back with a new height alone, so whatever else the two values
            // hold is kept.
            QCF::AntennaHeightT staticHeight = item.getStaticHeight(), movingHeight = item.getMovingHeight();
            staticHeight.height = movingHeight.height = ProposedHeight(chosen);
            item.setStaticHeight(staticHeight);
            item.setMovingHeight(movingHeight);
        }
    } else {
        item.setRoverAntennaName(u"");
    }
    return ActivateItem(item);
}

// The empty proxy has to be tested first, because isActiveSets is called through it.
bool AntennaMgtModelC::ActivateItem(QCF::AntennaConfigC& item) const
{
    // The active set is stored and applied; another set takes the item as
    // its proxy holds it.
    const bool active = !m_spConfigSetProxy || m_spConfigSetProxy->isActiveSets();
    return (active ? item.activate(true) : item.activate(m_spConfigSetProxy, true)) == CPI::RC_OK;
}

} // namespace GBL
