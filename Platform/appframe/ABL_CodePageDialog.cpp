/*
 * Lets the user choose a point code and edit its attribute values, all kept in the owner's
 * CodesStoreC. The lines feed each other downwards: Reload fills the groups and calls fillCodes,
 * which fills the codes and calls buildAttributeLines. A choice in a line enters this chain again
 * at its own level through an observer. Job reads go through readJob, and listeners outside hear
 * of changes through m_changed. In both lists item 0 is the entry without a record, and item n
 * stands for element n - 1 of m_groupRefs or m_codeRefs.
 */
#include "appframe/ABL_CodePageDialog.h"

#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorIterator.h"
#include "Api/ODM_DbCodeGroup.h"
#include "Api/ODM_DbCodeGroupExtent.h"
#include "Api/ODM_DbCodeGroupIterator.h"
#include "Api/ODM_DbError.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"

#include <memory>

namespace ABL {

namespace {

// The line's subject tells a changed value with this event.
constexpr unsigned short CODE_PAGE_EV_CHANGED = 1;
// ... and a line confirmed with ENTER with this one.
constexpr unsigned short CODE_PAGE_EV_ENTER = 6;
constexpr long CODE_PAGE_NO_ITEM = 0;
constexpr long CODE_PAGE_MAX_VALUE = 255;

GUI::ComboLineCtrlC* newListLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state
    return line;
}

// Runs `read` in a read transaction of the measurement job; false (the
// error shown) when the job is not there or cannot be read.
template <class ReadT>
bool readJob(ReadT read)
{
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        read(database);
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// Decided by exclusion: a use other than line or area counts as a point's.
bool isPointUse(const ODM::DbCodeDescriptorC& code)
{
    const long use = static_cast<long>(code.GetIntendedUse());
    return use != CodesStoreC::USE_LINE && use != CodesStoreC::USE_AREA;
}

} // namespace

// The codes stay the owner's and must outlive the page, which keeps the bare pointer. Both list
// lines must be in place before Reload, because it fills them and builds the attribute lines.
CodePageDialogC::CodePageDialogC(CodesStoreC* codes, bool offerFreeCode)
    : m_codes(codes),
      m_group(newListLine(LINE_GROUP, CodesStoreC::TOK_CODE_GROUP)),
      m_code(newListLine(LINE_CODE, CodesStoreC::TOK_CODE)),
      m_groupObserver(&CodePageDialogC::OnGroupChanged, this),
      m_codeObserver(&CodePageDialogC::OnCodeChanged, this),
      m_freeCodeObserver(&CodePageDialogC::OnFreeCodeEntered, this)
{
    (void)AddCtrl(m_group); // new ids of a new page
    (void)AddCtrl(m_code);
    m_groupObserver.Attach(m_group->GetSubject());
    m_codeObserver.Attach(m_code->GetSubject());
    if (offerFreeCode) {
        m_freeCode = NewTextLine(LINE_FREE_CODE, CodesStoreC::TOK_FREE_CODE, 0);
        (void)m_freeCode->SetCtrlState(GUI::BaseCtrlC::CS_Selectable); // a valid state
        (void)AddCtrl(m_freeCode);                                      // a new id of the page
        m_freeCodeObserver.Attach(m_freeCode->GetSubject());
    }
    Reload();
}

// The observers are released here, while the lines and their subjects still exist: the dialog base
// is destroyed after this body. The free code observer is detached even if it was never attached.
CodePageDialogC::~CodePageDialogC()
{
    m_groupObserver.Detach();
    m_codeObserver.Detach();
    m_freeCodeObserver.Detach();
    m_attributeObservers.clear();
}

// Goes back to "All groups", whatever group was chosen, so that the current code is not hidden by
// a group filter.
void CodePageDialogC::Reload()
{
    GUI::ComboBoxCtrlC* groups = m_group->GetComboBoxCtrl();
    groups->RemoveAllItems();
    m_groupRefs.clear();
    (void)groups->AddItemTok(CodesStoreC::TOK_ALL_GROUPS, 0, CODE_PAGE_NO_ITEM);
    (void)readJob([this, groups](ODM::DbDatabaseC* database) {
        ODM::DbCodeGroupExtentC extent(database, false);
        ODM::DbCodeGroupIteratorC each;
        extent.SetupIterator(nullptr, each);
        for (ODM::DbCodeGroupRefC group; each.Next(group);) {
            // Stored before the item is added, so that the size is the item's number: the first
            // group becomes item 1 and is found again at index 0.
            m_groupRefs.push_back(group);
            (void)groups->AddItemStr(StringC(group->GetName()), static_cast<long>(m_groupRefs.size()));
        }
    });
    (void)groups->SetSelectedId(CODE_PAGE_NO_ITEM); // offered above
    fillCodes();
}

void CodePageDialogC::fillCodes()
{
    GUI::ComboBoxCtrlC* codes = m_code->GetComboBoxCtrl();
    codes->RemoveAllItems();
    m_codeRefs.clear();
    (void)codes->AddItemTok(CodesStoreC::TOK_NO_CODE, 0, CODE_PAGE_NO_ITEM);
    const long groupItem = m_group->GetComboBoxCtrl()->GetSelectedId();
    long chosen = CODE_PAGE_NO_ITEM;
    (void)readJob([&](ODM::DbDatabaseC* database) {
        // Item 0 gives a null reference, which switches the group filter below off; item 2 gives
        // m_groupRefs[1].
        const ODM::DbCodeGroupRefC group =
            groupItem > 0 ? m_groupRefs[static_cast<std::size_t>(groupItem - 1)] : ODM::DbCodeGroupRefC();
        const ODM::DbCodeDescriptorRefC& current = m_codes->GetCode();
        ODM::DbCodeDescriptorExtentC extent(database, false);
        ODM::DbCodeDescriptorIteratorC each;
        extent.SetupIterator(nullptr, each);
        for (ODM::DbCodeDescriptorRefC code; each.Next(code);) {
            if (!isPointUse(*code.Ptr())) {
                continue;
            }
            // A code that belongs to no group is listed under "All groups" alone.
            if (!group.IsNull() &&
                (code->GetCodeGroup().IsNull() || code->GetCodeGroup()->GetUniqueId() != group->GetUniqueId())) {
                continue;
            }
            m_codeRefs.push_back(code);
            const long item = static_cast<long>(m_codeRefs.size());
            (void)codes->AddItemStr(StringC(code->GetCodeId()), item);
            if (!current.IsNull() && current->GetUniqueId() == code->GetUniqueId()) {
                chosen = item;
            }
        }
    });
    (void)codes->SetSelectedId(chosen); // offered above
    buildAttributeLines();
}

// Builds the lines from the attributes m_codes holds now, so a new code must be set there before
// the call. The old observers go first, while the subjects they watch still exist.
void CodePageDialogC::buildAttributeLines()
{
    // Removing a line moves the focus of a shown page to its first line:
    // a line that stays keeps it.
    GUI::BaseCtrlC* focused = GetFocusCtrl();
    // A focused attribute line does not count, as it is deleted below and its pointer must not be
    // used again. The null test matters on a page without a free code line: no focus at all would
    // otherwise equal the null m_freeCode.
    const bool keepsFocus = focused == m_group || focused == m_code || (focused != nullptr && focused == m_freeCode);
    m_attributeObservers.clear();
    for (GUI::ComboLineCtrlC* line : m_attributeLines) {
        // Deleted just when the page has let go of the line; otherwise the page would keep a
        // dangling pointer.
        if (RemoveCtrl(line)) {
            delete line;
        }
    }
    m_attributeLines.clear();
    // The free code line stays last.
    if (m_freeCode != nullptr) {
        (void)RemoveCtrl(m_freeCode); // the page's own
    }
    (void)readJob([this](ODM::DbDatabaseC*) {
        for (unsigned i = 0; i < m_codes->GetAttributeCount(); ++i) {
            GUI::ComboLineCtrlC* line = NewTextLine(LINE_ATTRIBUTE + static_cast<long>(i), 0, CODE_PAGE_MAX_VALUE);
            line->GetTextCtrl()->SetTextStr(m_codes->GetAttributeName(i));
            // Shown before the observer is attached, so that filling the line is not taken for a
            // change by the user.
            ShowText(line, m_codes->GetAttributeText(i));
            if (!AddCtrl(line)) {
                delete line; // never: the ids are the page's own
                continue;
            }
            m_attributeLines.push_back(line);
            auto observer = std::make_unique<OBS::ObserverC>(&CodePageDialogC::OnAttributeChanged, this);
            observer->Attach(line->GetSubject());
            m_attributeObservers.push_back(std::move(observer));
        }
    });
    if (m_freeCode != nullptr) {
        (void)AddCtrl(m_freeCode); // its id is free again
    }
    if (keepsFocus) {
        (void)SetFocusCtrl(focused); // a line of the page
    }
    RefreshControls();
}

void CodePageDialogC::OnGroupChanged(unsigned short event, unsigned long)
{
    if (event == CODE_PAGE_EV_CHANGED) {
        fillCodes();
    }
}

void CodePageDialogC::OnCodeChanged(unsigned short event, unsigned long)
{
    if (event != CODE_PAGE_EV_CHANGED) {
        return;
    }
    const long item = m_code->GetComboBoxCtrl()->GetSelectedId();
    const ODM::DbCodeDescriptorRefC code =
        item > 0 ? m_codeRefs[static_cast<std::size_t>(item - 1)] : ODM::DbCodeDescriptorRefC();
    (void)readJob([this, &code](ODM::DbDatabaseC*) { m_codes->SetCode(code); });
    buildAttributeLines();
    // Set before the change is told, so that a listener asking IsChangedByUser gets true.
    m_userChanged = true;
    m_changed.Notify(CODES_CHANGED, 0);
}

void CodePageDialogC::OnAttributeChanged(unsigned short event, unsigned long param)
{
    if (event != CODE_PAGE_EV_CHANGED) {
        return;
    }
    // The parameter is taken as the line's id: 12 gives attribute 2. An id below 10 wraps to a
    // huge unsigned number, 3 for example to 4294967289, and the size test turns it away.
    const auto index = static_cast<unsigned>(static_cast<long>(param) - LINE_ATTRIBUTE);
    if (index >= m_attributeLines.size()) {
        return;
    }
    m_codes->SetAttributeText(index, TextOf(m_attributeLines[index]));
    // Filled inside the read transaction but shown after it, so that an open message box does not
    // hold the transaction.
    std::optional<MsgDefC> refusal;
    (void)readJob([this, index, &refusal](ODM::DbDatabaseC*) { refusal = m_codes->CheckAttribute(index); });
    if (refusal) {
        (void)ShowMessage(*refusal); // acknowledged only: the value stays to be mended
    }
    m_userChanged = true;
    m_changed.Notify(CODES_CHANGED, 0);
}

void CodePageDialogC::OnFreeCodeEntered(unsigned short event, unsigned long)
{
    if (event != CODE_PAGE_EV_ENTER) {
        return;
    }
    if (m_codes->GetCode().IsNull()) {
        (void)ShowMessage(MsgDefC(CodesStoreC::MSG_NO_CODE, 0)); // acknowledged only
        return;
    }
    if (CheckAndStoreNewAttributes()) {
        m_changed.Notify(FREE_CODE, 0);
    }
}

bool CodePageDialogC::CheckAndStoreNewAttributes()
{
    for (unsigned i = 0; i < m_attributeLines.size(); ++i) {
        m_codes->SetAttributeText(i, TextOf(m_attributeLines[i]));
    }
    for (unsigned i = 0; i < m_attributeLines.size(); ++i) {
        std::optional<MsgDefC> refusal;
        (void)readJob([this, i, &refusal](ODM::DbDatabaseC*) { refusal = m_codes->CheckAttribute(i); });
        if (refusal) {
            (void)ShowMessage(*refusal); // acknowledged only
            (void)SetFocusCtrl(m_attributeLines[i]);
            return false;
        }
    }
    return true;
}

} // namespace ABL
