#pragma once
// The modal message box.
//
// Decisions of this toolkit:
// - Results: MBR_CONT 2 (text CONT), MBR_YES 4 (Yes), MBR_NO 8 (No),
//   MBR_QUIT 32 (QUIT: leave without going on); the result mask names the
//   answers offered (2: one acknowledge, 12: yes and no, 34: go on or
//   quit). Other bits are ignored; an empty mask offers CONT. The answers lie
//   on F1, F2, ... in the order of their bits; ENTER gives the first
//   answer, ESC the last.
// - Message types 0 information, 1 warning, 2 query, 3 error: the title
//   shows the type's word before the title text when no title token is set.
// - SetMessageTok(token, inserts...) formats the text application's text
//   with string inserts (printf conventions, %s).
// - Execute shows the box over the shown screen and runs a nested loop
//   until an answer key is pressed or Abort is called (from a notification,
//   a timer, a posted call); the outer screens' keys are blocked while it is
//   open. An aborted box answers MBR_NONE (0), and GetResultAsFK -1.
//   Execute answers MBR_NONE at once when no loop is bound or the box runs
//   already.
// - SetFunctionKey gives the box answers of its own on chosen soft keys in
//   place of the mask's: only those keys answer (GetResultAsFK tells which,
//   GetResult stays MBR_NONE), ENTER the first of them, ESC the last.
#include "uikit/GUI_Desktop.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextTable.h"

#include <vector>

namespace GUI {

class MessageDialogC : public ModalWindowI {
public:
    enum MessageBoxResultT : long { MBR_NONE = 0, MBR_CONT = 2, MBR_YES = 4, MBR_NO = 8, MBR_QUIT = 32 };
    enum MessageTypeT : long { MT_Info = 0, MT_Warning = 1, MT_Query = 2, MT_Error = 3 };

    MessageDialogC() = default;
    virtual ~MessageDialogC();

    void SetTxtApplicationId(unsigned short appId) { m_appId = appId; }
    void SetMessageTitle(long messageType, unsigned short token);
    template <class... Inserts>
    void SetMessageTok(unsigned short token, const Inserts&... inserts)
    {
        StringC format(m_appId, token);
        if constexpr (sizeof...(Inserts) == 0) {
            m_text = format;
        } else {
            m_text.Format(format, inserts...);
        }
    }
    void SetMessageStr(const StringC& text) { m_text = text; }
    void SetResultMask(long mask) { m_mask = mask; }
    // Soft key `index` (0 = F1 ... 5 = F6) answers, labelled with text
    // `token` of text application `appId`.
    void SetFunctionKey(int index, unsigned short appId, unsigned short token);

    [[nodiscard]] long Execute();
    void Abort();
    bool IsExecuting() const { return m_executing; }
    MessageBoxResultT GetResult() const { return m_result; }
    // The soft key that answered (0 = F1 ... 5 = F6), -1 when none did.
    int GetResultAsFK() const { return m_resultKey; }

    void PaintModal(CanvasC& canvas, const RectT& body) override;
    void HandleModalKey(uint16_t key) override;
    StringC ModalKeyLabel(int index) const override;
    void AbortModal() override { Abort(); }

private:
    std::vector<MessageBoxResultT> Answers() const;
    void Answer(int index);

    struct OwnKeyT {
        int index;
        unsigned short appId;
        unsigned short token;
    };
    // The own key for soft key `index`, or null.
    const OwnKeyT* OwnKey(int index) const;

    std::vector<OwnKeyT> m_ownKeys; // in ascending key order
    unsigned short m_appId = 0;
    long m_type = MT_Info;
    unsigned short m_titleTok = UTL::TextTableC::NO_TEXT;
    StringC m_text;
    long m_mask = MBR_CONT;
    MessageBoxResultT m_result = MBR_NONE;
    int m_resultKey = -1;
    bool m_executing = false;
    bool m_done = false;
};

} // namespace GUI
