/*
 * Shows a modal box and waits for its answer in a nested presentation loop. Execute puts the box
 * on the desktop and runs the loop until m_done is set, either by Answer, which HandleModalKey
 * calls with a soft key index, or by Abort. Own keys, once there are any, replace the mask's
 * answers in Answer, HandleModalKey and ModalKeyLabel alike, so labels and keys have to be changed
 * together.
 */
#include "uikit/GUI_MessageDialog.h"

#include "uikit/GUI_Font.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"

namespace GUI {

namespace {

constexpr unsigned short TOKEN_CONT = 6225, TOKEN_YES = 6431, TOKEN_NO = 6432, TOKEN_QUIT = 6227;

// Word wrap at spaces (and explicit line breaks) to `columns` characters.
std::vector<std::u16string> wrap(std::u16string_view text, std::size_t columns)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    std::size_t at = 0;
    // Running up to and including the text's size lets a text that ends in a separator finish with
    // one empty word, for which the search finds nothing and the loop ends.
    while (at <= text.size()) {
        const std::size_t end = text.find_first_of(u" \n", at);
        const std::u16string_view word = text.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at);
        // The 1 is the space that would join the word. With 5 columns "to be or" gives "to be" (2
        // + 1 + 2 fits) and then "or" (5 + 1 + 2 does not).
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line += u' ';
        }
        line += word;
        // A word longer than a whole line is cut: "abcdefgh" at 3 columns gives "abc", "def" and a
        // rest "gh" that the next word may join.
        while (line.size() > columns) {
            lines.push_back(line.substr(0, columns));
            line.erase(0, columns);
        }
        if (end == std::u16string_view::npos) {
            break;
        }
        // An empty line is pushed too, so two breaks in a row leave a blank line between the
        // paragraphs.
        if (text[end] == u'\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

MessageDialogC::~MessageDialogC()
{
    // Takes the box off the desktop, which would otherwise be left with a pointer to a destroyed
    // window.
    DesktopC::Instance()->PopModal(this);
}

void MessageDialogC::SetMessageTitle(long messageType, unsigned short token)
{
    m_type = messageType;
    m_titleTok = token;
}

void MessageDialogC::SetFunctionKey(int index, unsigned short appId, unsigned short token)
{
    if (index < 0 || index > 5) {
        return;
    }
    // Inserting in index order keeps front and back the lowest and highest key, which ENTER and
    // ESC rely on. Setting 4, 1 and 2 stores 1, 2, 4; setting 2 again replaces its label.
    auto at = m_ownKeys.begin();
    while (at != m_ownKeys.end() && at->index < index) {
        ++at;
    }
    if (at != m_ownKeys.end() && at->index == index) {
        *at = OwnKeyT{index, appId, token};
    } else {
        m_ownKeys.insert(at, OwnKeyT{index, appId, token});
    }
}

const MessageDialogC::OwnKeyT* MessageDialogC::OwnKey(int index) const
{
    for (const OwnKeyT& key : m_ownKeys) {
        if (key.index == index) {
            return &key;
        }
    }
    return nullptr;
}

std::vector<MessageDialogC::MessageBoxResultT> MessageDialogC::Answers() const
{
    std::vector<MessageBoxResultT> answers;
    // The order of this list decides the soft keys: mask 34 puts CONT on F1 and QUIT on F2, mask
    // 12 puts Yes on F1 and No on F2.
    for (MessageBoxResultT answer : {MBR_CONT, MBR_YES, MBR_NO, MBR_QUIT}) {
        if ((m_mask & answer) != 0) {
            answers.push_back(answer);
        }
    }
    if (answers.empty()) {
        answers.push_back(MBR_CONT);
    }
    return answers;
}

long MessageDialogC::Execute()
{
    m_result = MBR_NONE;
    m_resultKey = -1;
    if (m_executing || !PresentationLoopC::IsBound()) {
        return MBR_NONE;
    }
    m_executing = true;
    // Still true from an earlier answer when the box is shown again; without the reset the loop
    // would end at once.
    m_done = false;
    DesktopC::Instance()->PushModal(this);
    (void)PresentationLoopC::RunUntil([this] { return m_done; }); // a loop quit first leaves the answer MBR_NONE
    DesktopC::Instance()->PopModal(this);
    m_executing = false;
    return m_result;
}

void MessageDialogC::Abort()
{
    // A box that is not running keeps the result of its last answer. The flag alone ends nothing
    // here: RunUntil sees it when it next tests its condition.
    if (m_executing) {
        m_result = MBR_NONE;
        m_resultKey = -1;
        m_done = true;
    }
}

void MessageDialogC::Answer(int index)
{
    if (!m_ownKeys.empty()) {
        // A soft key without an own answer is ignored and the box stays open.
        if (OwnKey(index) != nullptr) {
            m_result = MBR_NONE;
            m_resultKey = index;
            m_done = true;
        }
        return;
    }
    const std::vector<MessageBoxResultT> answers = Answers();
    if (index < 0 || index >= static_cast<int>(answers.size())) {
        return;
    }
    m_result = answers[static_cast<std::size_t>(index)];
    m_resultKey = index;
    m_done = true;
}

void MessageDialogC::HandleModalKey(uint16_t key)
{
    if (key >= KEY_F1 && key <= KEY_F6) {
        // Relies on the codes of F1 to F6 being consecutive, so that the difference is the index.
        Answer(key - KEY_F1);
    } else if (!m_ownKeys.empty() && (key == KEY_ENTER || key == KEY_ESC)) {
        Answer(key == KEY_ENTER ? m_ownKeys.front().index : m_ownKeys.back().index);
    } else if (key == KEY_ENTER) {
        Answer(0);
    } else if (key == KEY_ESC) {
        // Answers is never empty, so the index is at least 0; with a single answer ESC and ENTER
        // give the same one.
        Answer(static_cast<int>(Answers().size()) - 1);
    }
}

StringC MessageDialogC::ModalKeyLabel(int index) const
{
    if (!m_ownKeys.empty()) {
        const OwnKeyT* key = OwnKey(index);
        return key != nullptr ? StringC(key->appId, key->token) : StringC();
    }
    const std::vector<MessageBoxResultT> answers = Answers();
    if (index < 0 || index >= static_cast<int>(answers.size())) {
        return {};
    }
    switch (answers[static_cast<std::size_t>(index)]) {
    case MBR_YES: return StringC(0, TOKEN_YES);
    case MBR_NO: return StringC(0, TOKEN_NO);
    case MBR_QUIT: return StringC(0, TOKEN_QUIT);
    default: return StringC(0, TOKEN_CONT);
    }
}

void MessageDialogC::PaintModal(CanvasC& canvas, const RectT& body)
{
    static const char16_t* const TYPE_WORDS[] = {u"Information", u"Warning", u"Question", u"Error"};
    StringC title = m_titleTok != UTL::TextTableC::NO_TEXT
                        ? StringC(m_appId, m_titleTok)
                        : StringC(TYPE_WORDS[m_type >= 0 && m_type <= 3 ? m_type : 0]);
    const int margin = 6;
    const RectT box{body.left + margin, body.top + 10, body.right - margin, body.bottom - 10};
    const std::size_t columns = static_cast<std::size_t>((box.Width() - 8) / static_cast<int>(FontC::WIDTH));
    const std::vector<std::u16string> lines = wrap(m_text.View(), columns);
    const int lineHeight = CanvasC::LineHeight();
    // One row for the title and one for each line of text, plus 8 pixels: three lines at a line
    // height of 10 need 4 * 10 + 8 = 48, unless the body is lower.
    const int height = std::min(box.Height(), lineHeight * static_cast<int>(lines.size() + 1) + 8);
    const RectT shown{box.left, box.top, box.right, box.top + height};
    canvas.FillRect({shown.left - 1, shown.top - 1, shown.right + 1, shown.bottom + 1}, CanvasC::WHITE);
    canvas.FrameRect(shown, CanvasC::BLACK);
    canvas.FillRect({shown.left, shown.top, shown.right, shown.top + lineHeight + 1}, CanvasC::BLACK);
    const RectT clip = canvas.GetClip();
    canvas.SetClip(clip.Intersect(shown));
    canvas.Text(shown.left + 4, shown.top + 1, title.View(), CanvasC::WHITE);
    int y = shown.top + lineHeight + 4;
    for (const std::u16string& line : lines) {
        // Only whole lines are drawn; when the height was capped, the rest of the text is dropped.
        if (y + lineHeight > shown.bottom) {
            break;
        }
        canvas.Text(shown.left + 4, y, line, CanvasC::BLACK);
        y += lineHeight;
    }
    canvas.SetClip(clip);
}

} // namespace GUI
