/*
 * Offers the antenna list as a choice line. The line forwards its calls to its combo box, which
 * has a model of its own, fills its items from the antenna collection and turns the selected item
 * back into an antenna. An item's number is its position in the walk through the collection, moved
 * up by one when an unknown entry leads, so filling and looking up must count alike. Choices
 * notified on the model come back through OnApplObserver.
 */
#include "GBL_AntennaManagementComboLine.h"

#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"

namespace GBL {

namespace {

// Adding, selecting and recognising the unknown entry all go by this text, so they must share it.
StringC unknownText()
{
    return StringC(0, AntennaComboBoxCtrlC::TOK_UNKNOWN);
}

} // namespace

AntennaComboLineC::AntennaComboLineC() : GUI::ComboLineCtrlC(IC_ComboBox)
{
    (void)SetInputCtrl(new AntennaComboBoxCtrlC(*this)); // never null
    SetTextTok(TOK_ANTENNA);
}

// Null when the input control is not an antenna box, which is why the callers test the result.
AntennaComboBoxCtrlC* AntennaComboLineC::Box() const
{
    return dynamic_cast<AntennaComboBoxCtrlC*>(GetInputCtrl());
}

void AntennaComboLineC::SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy)
{
    if (AntennaComboBoxCtrlC* box = Box()) {
        box->SetConfigSetProxy(proxy);
    }
}

void AntennaComboLineC::SetAntennaKind(AntennaKindT kind)
{
    if (AntennaComboBoxCtrlC* box = Box()) {
        box->SetAntennaKind(kind);
    }
}

void AntennaComboLineC::AddUnknownAntennaEntry()
{
    if (AntennaComboBoxCtrlC* box = Box()) {
        box->GetAntennaModel()->SetUnknownEntry(true);
    }
}

void AntennaComboLineC::Activate()
{
    if (AntennaComboBoxCtrlC* box = Box()) {
        box->Activate();
    }
}

// Not a plain read: it moves the current selection into the model first. The result is empty when
// the unknown entry is selected.
AntennaMgtModelC::AntennaPtrT AntennaComboLineC::GetAntenna()
{
    AntennaComboBoxCtrlC* box = Box();
    if (box == nullptr) {
        return {};
    }
    box->UpdateModelWithCurrentSelection();
    return box->GetAntennaModel()->GetCurrentAntenna();
}

StringC AntennaComboLineC::GetAntennaName()
{
    return AntennaMgtModelC::StoredName(GetAntenna());
}

bool AntennaComboLineC::SetAntenna(const StringC& name)
{
    AntennaComboBoxCtrlC* box = Box();
    if (box == nullptr) {
        return false;
    }
    box->UpdateModelWithCurrentSelection();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    return antennas != nullptr && bool(antennas->findByName(name.c_str()));
}

AntennaComboBoxCtrlC::AntennaComboBoxCtrlC(GUI::ComboLineCtrlC& line)
    : m_line(line), m_oApplObserver(&AntennaComboBoxCtrlC::OnApplObserver, this)
{
    auto* model = new AntennaMgtModelC;
    (void)SetModel(model); // a plain handler takes any model
    // The subject belongs to the box's own model, so a screen working on that same model can
    // report its choice here.
    m_oApplObserver.Attach(model->GetSelectionChangedSubject());
}

void AntennaComboBoxCtrlC::SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy)
{
    m_spConfigSetProxy = proxy;
    GetAntennaModel()->SetConfigSetProxy(proxy);
}

// For the reference antenna the name comes from the first input item, and is empty if the item
// can't be read or has no entries. This path also turns on the unknown entry, so it has to run
// before the box is filled.
StringC AntennaComboBoxCtrlC::ConfiguredName()
{
    if (m_eKind == AntennaComboLineC::AK_Reference) {
        GetAntennaModel()->SetUnknownEntry(true);
        QCF::RtmeInConfigC input;
        if (input.get(m_spConfigSetProxy) == CPI::RC_OK && !input.m_vecItems.empty()) {
            return StringC(input.m_vecItems.front().m_wszRefAntennaName);
        }
        return StringC();
    }
    QCF::AntennaConfigC item;
    (void)Expect(item.get(m_spConfigSetProxy) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK==oAntennaConfig.get(m_spConfigSetProxy)"); // an unread item names no antenna
    return StringC(item.getRoverAntennaName());
}

void AntennaComboBoxCtrlC::OnPreShow()
{
    // Read before FillComboBox, which removes the items and with them the selection. With
    // m_bReload set the configured name counts, otherwise the one shown so far.
    StringC name = m_bReload ? ConfiguredName() : GetSelectedStr();
    FillComboBox();
    if (QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
        antennas != nullptr) {
        // A configured built-in antenna is listed by its display name.
        if (const AntennaMgtModelC::AntennaPtrT antenna = antennas->findByName(name.c_str())) {
            name = AntennaMgtModelC::DisplayName(antenna);
        }
    }
    // Steps to an item only if the name is not in the list and nothing else is selected.
    if (!SetSelectedStr(name) && GetSelectedId() < 0 && GetItemCount() > 0) {
        (void)Step(1); // a box with items shows one: the first
    }
    m_bReload = false;
}

void AntennaComboBoxCtrlC::FillComboBox()
{
    RemoveAllItems();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (antennas == nullptr) {
        return;
    }
    long number = 0;
    if (GetAntennaModel()->HasUnknownEntry()) {
        (void)AddItemStr(unknownText(), number++); // the first item of an empty box
    }
    QCF::ANT::AntennaProxyIteratorC walk(antennas);
    // The number also advances for an antenna without data, which gets no item. With an unknown
    // entry and no data in the third antenna the items are 0, 1, 2 and 4, matching the count in
    // UpdateModelWithCurrentSelection.
    for (AntennaMgtModelC::AntennaPtrT antenna = walk.first(); antenna; antenna = walk.next(), ++number) {
        if (antenna->getData() != nullptr) {
            (void)AddItemStr(AntennaMgtModelC::DisplayName(antenna), number); // numbers never repeat
        }
    }
}

void AntennaComboBoxCtrlC::UpdateModelWithCurrentSelection()
{
    // A box not filled yet is filled first, so that there is a selection to read.
    if (GetItemCount() == 0) {
        OnPreShow();
    }
    AntennaMgtModelC& model = *GetAntennaModel();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (antennas == nullptr) {
        model.SetCurrentAntenna({});
        return;
    }
    const long selected = GetSelectedId();
    // Starting at 1 keeps number 0 for the unknown entry, which therefore matches no antenna in
    // the walk.
    long number = model.HasUnknownEntry() ? 1 : 0;
    QCF::ANT::AntennaProxyIteratorC walk(antennas);
    for (AntennaMgtModelC::AntennaPtrT antenna = walk.first(); antenna; antenna = walk.next(), ++number) {
        if (number == selected && antenna->getData() != nullptr) {
            model.SetCurrentAntenna(antennas->findByName(antenna->getAntennaInformation().name));
            return;
        }
    }
    // Reached when no antenna matches the selection: the model gets none if an unknown entry
    // exists, otherwise the first antenna of the list.
    model.SetCurrentAntenna(model.HasUnknownEntry() ? AntennaMgtModelC::AntennaPtrT() : walk.first());
}

void AntennaComboBoxCtrlC::Activate()
{
    // The unknown entry names no antenna, so the configuration stays as it is.
    if (GetSelectedStr() == unknownText()) {
        return;
    }
    UpdateModelWithCurrentSelection();
    (void)Expect(GetAntennaModel()->SetCurrentAntennaActive(), __FILE__, __LINE__,
                 "poModel->SetCurrentAntennaActive()"); // the page goes on with what is configured
    // The next OnPreShow reads the name back from the configuration, so the box shows what is
    // really configured even if activating failed.
    m_bReload = true;
}

void AntennaComboBoxCtrlC::OnApplObserver(unsigned short, unsigned long)
{
    const AntennaMgtModelC& model = *GetAntennaModel();
    // Items are listed by display name, so the selection has to be looked up by that name and not
    // by the stored one.
    const StringC shown = AntennaMgtModelC::DisplayName(model.GetCurrentAntenna());
    if (!shown.IsEmpty()) {
        (void)Expect(SetSelectedStr(shown), __FILE__, __LINE__, "SetSelectedStr(strAntenna)");
    } else if (!model.GetCurrentAntenna() && model.HasUnknownEntry()) {
        (void)SetSelectedStr(unknownText()); // offered whenever the model says so
    }
    // Sent whether or not the selection could be moved, with the line's id telling the receiver
    // which line changed.
    m_line.GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(m_line.GetId()));
}

} // namespace GBL
