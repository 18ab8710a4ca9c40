#pragma once
// The one model behind every screen that shows or chooses antennas of the
// receiver's antenna list: the antenna chosen on screen, the antenna an
// edit started from, and the configuration set whose antenna item it reads
// and writes.
//
// The set: an empty proxy is the active user set. A proxy on the active
// sets is the same set. Choosing an antenna for the active set stores the
// item in the set's file and applies it; for any other set it goes into
// that set as the proxy holds it, which its page stores.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <string_view>

namespace QCF {
class AntennaConfigC;
}

namespace QCF::ANT {
class AntennaProxyCollectionC;
}

namespace GBL {

class AntennaMgtModelC : public GUI::ModelC {
public:
    using AntennaPtrT = QCF::ANT::AntennaProxyPtrT;

    // Heights an antenna newly chosen gets: on a pole, else none.
    static constexpr float POLE_HEIGHT = 2.0f;
    static constexpr float NO_HEIGHT = 0.0f;

    AntennaMgtModelC() = default;
    // Every value; the copy has a selection subject of its own.
    AntennaMgtModelC(const AntennaMgtModelC& other);
    AntennaMgtModelC& operator=(const AntennaMgtModelC&) = delete;

    // The receiver's antenna list; null without a running receiver.
    static QCF::ANT::AntennaProxyCollectionC* GetAntennaProxyCollection();
    // The name an antenna is shown by: built-in antennas translated, others
    // as stored; empty when its record cannot be read.
    static StringC DisplayName(const AntennaPtrT& antenna);
    // The stored name; empty when the record cannot be read.
    static StringC StoredName(const AntennaPtrT& antenna);
    // The height proposed for both heights when an antenna is newly chosen:
    // POLE_HEIGHT for a stored name with "Pole" in it, else NO_HEIGHT (the
    // proposal is logged).
    static float ProposedHeight(std::u16string_view storedName);

    const AntennaPtrT& GetCurrentAntenna() const { return m_spCurrentAntenna; }
    void SetCurrentAntenna(const AntennaPtrT& antenna) { m_spCurrentAntenna = antenna; }
    const AntennaPtrT& GetAntennaBeforeEdit() const { return m_spAntennaBeforeEdit; }
    void SetAntennaBeforeEdit(const AntennaPtrT& antenna) { m_spAntennaBeforeEdit = antenna; }
    bool IsNewAntenna() const { return m_bNew; }
    void SetNewAntenna(bool isNew) { m_bNew = isNew; }
    bool IsComboBoxMode() const { return m_bComboBoxMode; }
    void SetComboBoxMode(bool comboBoxMode) { m_bComboBoxMode = comboBoxMode; }
    bool HasUnknownEntry() const { return m_bUnknownEntry; }
    void SetUnknownEntry(bool unknownEntry) { m_bUnknownEntry = unknownEntry; }
    const CCF::ConfigSetProxyPtrT& GetConfigSetProxy() const { return m_spConfigSetProxy; }
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy) { m_spConfigSetProxy = proxy; }

    OBS::SubjectC* GetSelectionChangedSubject() { return &m_oSelectionSubject; }
    // A choice is handed back (EV_SELECTION_CHANGED, parameter 0).
    static constexpr unsigned short EV_SELECTION_CHANGED = 0;
    void SelectionChangedNotify() { m_oSelectionSubject.Notify(EV_SELECTION_CHANGED, 0); }

    // The antenna the set's antenna item names becomes current (none when
    // the list has no such antenna); whether one was found.
    [[nodiscard]] bool LoadAntennaFromConfig();
    // Writes the current antenna into the set's antenna item: a newly chosen
    // antenna brings the heights of its kind, the one configured already
    // keeps the configured heights, no antenna clears the name. True when
    // the item was taken.
    [[nodiscard]] bool SetCurrentAntennaActive();
    // Stores and applies `item` as the set's antenna item (the active set's
    // applied at once); true when it was taken.
    [[nodiscard]] bool ActivateItem(QCF::AntennaConfigC& item) const;

private:
    AntennaPtrT m_spCurrentAntenna;
    AntennaPtrT m_spAntennaBeforeEdit;
    bool m_bNew = false;
    bool m_bComboBoxMode = false;
    OBS::SubjectC m_oSelectionSubject;
    bool m_bUnknownEntry = false;
    CCF::ConfigSetProxyPtrT m_spConfigSetProxy;
};

} // namespace GBL
