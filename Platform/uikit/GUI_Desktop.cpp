/*
 * Runs the one screen: it routes keys and touches to whatever is shown and paints title bar, body,
 * message line and key bar. Shown() works out the current chain from the active application down
 * to the dialog page, and both key handling and painting start from it, so labels and actions
 * agree. Changes only mark the screen through Invalidate(); RepaintIfChanged() paints later, once
 * no drawing hold is left. Modal boxes form a stack whose last entry takes the keys before
 * anything else. GetScreenText() reads the painted canvas back as text.
 */
#include "uikit/GUI_Desktop.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Font.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_StatusIcon.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/GUI_TabbedDialog.h"

#include <iterator>

namespace GUI {

namespace {

constexpr int KEY_CELLS = 6;
static_assert(DesktopC::ICON_CELL >= StatusIconC::WIDTH + 2, "a picture and its margin fit a cell");
// The icons of the title bar, right to left.
constexpr unsigned short SHOWN_ICONS[] = {8, 4, 3, 2, 1, 0};

int cellLeft(int cell)
{
    // Multiplying before dividing spreads the pixels left over by six cells across the bar, and
    // cell 6 gives exactly the screen width, so the last cell ends at the right edge.
    return cell * CanvasC::WIDTH / KEY_CELLS;
}

void appendUtf8(std::string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        // The bounds choose one, two or three bytes. The degree sign, 0xB0, takes two: 0xC0 | 2 =
        // 0xC2, then 0x80 | 0x30 = 0xB0.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

} // namespace

std::string ScreenTextT::Dump() const
{
    std::string out = "title: ";
    appendUtf8(out, title);
    out += '\n';
    for (const std::u16string& line : lines) {
        appendUtf8(out, line);
        out += '\n';
    }
    out += "message: ";
    appendUtf8(out, message);
    out += "\nkeys: ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            out += '|';
        }
        appendUtf8(out, keys[i]);
    }
    out += '\n';
    return out;
}

DesktopC* DesktopC::Instance()
{
    static DesktopC desktop;
    return &desktop;
}

DesktopC::DesktopC() = default;

void DesktopC::Reset()
{
    // The modal boxes are only forgotten, not aborted or deleted, since the stack does not own
    // them. Setting m_changed makes the next repaint draw the cleared state even if nothing else
    // changes.
    m_message.Empty();
    m_icons.fill(0);
    for (auto& command : m_commands) {
        command.reset();
    }
    m_blocked.fill(false);
    m_modals.clear();
    m_menuKeys = nullptr;
    m_shift = false;
    m_drawHold = 0;
    m_busy = 0;
    m_softKeyLocks = 0;
    m_changed = true;
}

void DesktopC::MessageShow(unsigned short token, unsigned short appId)
{
    MessageShow(StringC(appId, token));
}

void DesktopC::MessageShow(const StringC& text)
{
    m_message = text;
    Invalidate();
}

void DesktopC::MessageClear()
{
    if (!m_message.IsEmpty()) {
        m_message.Empty();
        Invalidate();
    }
}

void DesktopC::IconStatusSet(unsigned short icon, unsigned short word)
{
    // Setting the word an icon already has causes no repaint, so a status may be reported
    // repeatedly at little cost.
    if (icon < ICON_COUNT && m_icons[icon] != word) {
        m_icons[icon] = word;
        Invalidate();
    }
}

unsigned short DesktopC::IconStatusGet(unsigned short icon) const
{
    return icon < ICON_COUNT ? m_icons[icon] : 0;
}

void DesktopC::SetCommand(unsigned short icon, UTL::CommandI* command)
{
    // The desktop owns the command from here on, so one for an unknown icon is deleted at once and
    // the caller must not use it afterwards. Null removes the icon's command, and ChooseIcon then
    // answers false.
    if (icon < ICON_COUNT) {
        m_commands[icon].reset(command);
    } else {
        delete command;
    }
}

bool DesktopC::ChooseIcon(unsigned short icon)
{
    if (icon >= ICON_COUNT || !m_commands[icon] || !m_commands[icon]->CanExecute()) {
        return false;
    }
    m_commands[icon]->Execute();
    return true;
}

bool DesktopC::Touch(int x, int y)
{
    if (!SettingsC::IsTouchScreenOn() || !m_modals.empty() || y < 0 || y >= TITLE_HEIGHT || x < 0 ||
        x >= CanvasC::WIDTH) {
        return false;
    }
    // Counts cells from the right edge, as Paint lays them out: x = WIDTH - 1 gives cell 0, icon
    // 8, and one ICON_CELL further left gives cell 1, icon 4. The range check on x comes first
    // because a negative result would turn into a huge index. An icon whose word is 0 takes no
    // touch.
    const auto cell = static_cast<std::size_t>((CanvasC::WIDTH - 1 - x) / ICON_CELL);
    if (cell >= std::size(SHOWN_ICONS) || m_icons[SHOWN_ICONS[cell]] == 0) {
        return false;
    }
    return ChooseIcon(SHOWN_ICONS[cell]);
}

void DesktopC::UpdateFunctionKeys()
{
    Invalidate();
}

void DesktopC::FKEnable(int index)
{
    if (index >= 0 && index < FK_COUNT) {
        m_blocked[static_cast<std::size_t>(index)] = false;
        Invalidate();
    }
}

void DesktopC::FKDisable(int index)
{
    // This block belongs to the key index, not to a definition: it stays on when another dialog is
    // shown, until FKEnable or Reset lifts it. A key runs only if its definition is enabled and
    // the index is not blocked.
    if (index >= 0 && index < FK_COUNT) {
        m_blocked[static_cast<std::size_t>(index)] = true;
        Invalidate();
    }
}

DesktopC::ShownT DesktopC::Shown() const
{
    ShownT shown;
    ApplicationC* app = AppMgntC::Instance()->GetActiveApp();
    if (app == nullptr || !app->IsShown()) {
        return shown;
    }
    AppBaseC* node = app;
    shown.chain.push_back(&node->Keys());
    // Goes down while each active controller is shown; a hidden one ends the walk, and its parent
    // becomes the leaf. The chain is filled from the outermost to the innermost owner, an order
    // Definition relies on.
    for (ControllerC* child = node->GetActiveController(); child != nullptr && child->IsShown();
         child = node->GetActiveController()) {
        node = child;
        shown.chain.push_back(&node->Keys());
    }
    shown.leaf = node;
    BaseDialogC* dialog = node->GetActiveDialog();
    if (dialog != nullptr && dialog->IsShown()) {
        shown.dialog = dialog;
        shown.chain.push_back(dialog);
        if (BaseDialogC* page = dialog->GetShownPage()) {
            shown.chain.push_back(page);
        }
    }
    return shown;
}

const FKDef* DesktopC::Definition(const ShownT& shown, int index, FunctionKeyEventI** owner) const
{
    // Walks from the innermost owner outwards, so a dialog page's key covers the same key of its
    // dialog, controllers and application. Whether the key is enabled is not asked here: a
    // disabled inner key still hides an outer one.
    for (auto it = shown.chain.rbegin(); it != shown.chain.rend(); ++it) {
        const FKDef* definition = (*it)->GetFunctionKey(index);
        if ((*it)->AreFunctionKeysActive() && definition != nullptr && definition->IsDefined()) {
            if (owner != nullptr) {
                *owner = *it;
            }
            return definition;
        }
    }
    return nullptr;
}

const FKDef* DesktopC::FKDefinitionGet(int index) const
{
    return Definition(Shown(), index, nullptr);
}

void DesktopC::PressSoftKey(int index)
{
    const auto runnable = [this, index](const ShownT& shown, FunctionKeyEventI** owner) -> const FKDef* {
        const FKDef* definition = Definition(shown, index, owner);
        if (definition == nullptr || !definition->IsEnabled() || m_blocked[static_cast<std::size_t>(index)]) {
            return nullptr;
        }
        return definition;
    };
    // A value still being typed is ended first, as ENTER would end it: a
    // refused text keeps the line's message on screen and the key is not
    // run. Taking the value tells the dialog, which may change its keys, so
    // the key is looked up again after.
    if (runnable(Shown(), nullptr) == nullptr || !EndShownEdit(Shown())) {
        return;
    }
    FunctionKeyEventI* owner = nullptr;
    const FKDef* definition = runnable(Shown(), &owner);
    if (definition == nullptr) {
        return;
    }
    // A command takes precedence over the receiver. If it cannot execute, the key does nothing and
    // is not passed on to the receiver.
    if (definition->poCommand != nullptr) {
        if (definition->poCommand->CanExecute()) {
            definition->poCommand->Execute();
        }
        return;
    }
    FunctionKeyI* receiver = definition->poReceiver != nullptr ? definition->poReceiver : owner;
    (void)receiver->PressFunctionKey(index); // one of the twelve keys: always taken
}

bool DesktopC::EndShownEdit(const ShownT& shown)
{
    if (shown.dialog == nullptr) {
        return true;
    }
    // In a dialog with pages the focus to be ended is the shown page's, not that of the
    // surrounding dialog. With no dialog or no focused control there is nothing to end, which
    // counts as success.
    const BaseDialogC* page = shown.dialog->GetShownPage() != nullptr ? shown.dialog->GetShownPage() : shown.dialog;
    BaseCtrlC* focus = page->GetFocusCtrl();
    return focus == nullptr || focus->LeaveFocus();
}

void DesktopC::HandleKey(uint16_t key)
{
    // Cleared before the key is handled, so a message shown by the handling itself stays until the
    // next key.
    MessageClear();
    if (!m_modals.empty()) {
        m_modals.back()->HandleModalKey(key);
        Invalidate();
        return;
    }
    // Shift is a toggle, not a held key: it changes the key bar's level until it is pressed again,
    // a function key is pressed or a cursor key steps a tab.
    if (key == KEY_SHIFT) {
        m_shift = !m_shift;
        Invalidate();
        return;
    }
    if (m_shift && (key == KEY_CURSOR_LEFT || key == KEY_CURSOR_RIGHT)) {
        m_shift = false;
        Invalidate();
        StepShownTab(key == KEY_CURSOR_RIGHT ? 1 : -1);
        return;
    }
    int index = -1;
    // F3 gives FK_F1 + 2, or FK_SHF1 + 2 with shift on; F7 to F12 reach the shifted keys directly,
    // F9 giving FK_SHF1 + 2 as well. This needs both the key codes and the FK indexes to be
    // consecutive.
    if (key >= KEY_F1 && key <= KEY_F6) {
        index = key - KEY_F1 + (m_shift ? FK_SHF1 : FK_F1);
    } else if (key >= KEY_F7 && key <= KEY_F12) {
        index = key - KEY_F7 + FK_SHF1;
    }
    if (index >= 0) {
        // Shift is used up even while the soft keys are locked; the locked key is swallowed and
        // does not reach the dialog.
        m_shift = false;
        Invalidate();
        if (m_softKeyLocks == 0) {
            PressSoftKey(index);
        }
        return;
    }
    const ShownT shown = Shown();
    // The dialog comes first, so an edit can use the cursor keys and ESC itself. Only a key it
    // leaves goes on to the menu handler, then to the tabs, and at last ESC closes the leaf.
    if (shown.dialog != nullptr && shown.dialog->HandleKey(key)) {
        return;
    }
    if (m_menuKeys && m_menuKeys(key)) {
        return;
    }
    if ((key == KEY_CURSOR_LEFT || key == KEY_CURSOR_RIGHT) && ShownTabbedController(shown) != nullptr) {
        (void)ShownTabbedController(shown)->StepTab(key == KEY_CURSOR_RIGHT ? 1 : -1); // at the first or last tab the key does nothing
        return;
    }
    if (key == KEY_ESC && shown.leaf != nullptr) {
        (void)shown.leaf->Close(EC_KEY_BACK, true); // the user may keep it open
    }
}

void DesktopC::StepShownTab(int direction)
{
    const ShownT shown = Shown();
    // A tabbed dialog lies inside any tabbed controller, so its pages are stepped first and the
    // controller's tabs only when the shown dialog has none.
    if (auto* tabs = dynamic_cast<TabbedDialogC*>(shown.dialog)) {
        (void)tabs->SelectPage(tabs->GetActivePage() + direction); // at the first or last tab nothing changes
    } else if (TabbedControllerC* tabbed = ShownTabbedController(shown)) {
        (void)tabbed->StepTab(direction);
    }
}

TabbedControllerC* DesktopC::ShownTabbedController(const ShownT& shown) const
{
    // The tabbed controller shown itself or through its active page. A
    // screen opened over a page (a controller of the page's own) is none of
    // the tabs: it shows no tab row and its keys change no tab beneath it.
    // Without pages (its screen a dialog of its own) it has no tabs to show.
    if (auto* tabbed = dynamic_cast<TabbedControllerC*>(shown.leaf)) {
        return tabbed->GetPageCount() > 0 ? tabbed : nullptr;
    }
    auto* page = dynamic_cast<const ControllerC*>(shown.leaf);
    auto* tabbed = page != nullptr ? dynamic_cast<TabbedControllerC*>(page->GetParentBase()) : nullptr;
    return tabbed != nullptr && tabbed->IsPageActive(page) ? tabbed : nullptr;
}

void DesktopC::PushModal(ModalWindowI* box)
{
    m_modals.push_back(box);
    Invalidate();
}

void DesktopC::PopModal(ModalWindowI* box)
{
    std::erase(m_modals, box);
    Invalidate();
}

void DesktopC::AbortModals()
{
    // The boxes stay on the stack here. AbortModal must not push or pop a box itself, as that
    // would change the list while it is being walked.
    for (ModalWindowI* box : m_modals) {
        box->AbortModal();
    }
}

void DesktopC::SetBusy(bool busy)
{
    // Counted, so nested work keeps the sign on: true, true, false leaves 1 and the hourglass
    // stays. A surplus false is held at 0, so the next true shows it again.
    m_busy += busy ? 1 : -1;
    if (m_busy < 0) {
        m_busy = 0;
    }
    Invalidate();
}

void DesktopC::EndDraw(int count)
{
    // Releases several holds at once. Releasing more than are held stops at 0, for a negative
    // count would keep RepaintIfChanged from ever painting.
    m_drawHold -= count;
    if (m_drawHold < 0) {
        m_drawHold = 0;
    }
    Invalidate();
}

void DesktopC::RepaintIfChanged()
{
    // While drawing is held m_changed stays set, so all changes made meanwhile appear in one
    // repaint after the release.
    if (m_changed && m_drawHold == 0) {
        Paint();
    }
}

void DesktopC::Paint()
{
    // Cleared before drawing, so an Invalidate() made by a control while it paints is kept for the
    // next repaint.
    m_changed = false;
    const ShownT shown = Shown();
    CanvasC& canvas = m_canvas;
    canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});
    canvas.Clear(CanvasC::WHITE);

    // Title bar.
    canvas.FillRect({0, 0, CanvasC::WIDTH, TITLE_HEIGHT}, CanvasC::BLACK);
    StringC title;
    if (shown.dialog != nullptr) {
        title = shown.dialog->GetTitleStr();
    }
    if (title.IsEmpty() && shown.leaf != nullptr) {
        title = shown.leaf->GetShownTitle();
    }
    int iconLeft = CanvasC::WIDTH;
    // Each icon keeps its cell whatever its word is, so the positions stay fixed and match the
    // cells Touch computes.
    for (unsigned short icon : SHOWN_ICONS) {
        iconLeft -= ICON_CELL;
        StatusIconC::Paint(canvas, iconLeft + 1, (TITLE_HEIGHT - StatusIconC::HEIGHT) / 2, icon, m_icons[icon],
                           CanvasC::WHITE);
    }
    // The hourglass takes one more cell to the left, which shortens the room for the title. It is
    // beyond the last entry of SHOWN_ICONS, so a touch on it finds no icon.
    if (m_busy > 0) {
        const int x = iconLeft - ICON_CELL;
        canvas.Line({x + 2, 2}, {x + 11, 2}, CanvasC::WHITE);
        canvas.Line({x + 2, 13}, {x + 11, 13}, CanvasC::WHITE);
        canvas.Line({x + 2, 2}, {x + 11, 13}, CanvasC::WHITE);
        canvas.Line({x + 11, 2}, {x + 2, 13}, CanvasC::WHITE);
        iconLeft = x;
    }
    canvas.SetClip({0, 0, iconLeft - 2, TITLE_HEIGHT});
    canvas.Text(3, 1, title.View(), CanvasC::WHITE);
    canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});

    // Body, below the tab row of the shown tabbed controller.
    RectT body{0, BODY_TOP, CanvasC::WIDTH, MESSAGE_TOP};
    if (const TabbedControllerC* tabbed = ShownTabbedController(shown)) {
        // The tab row's height moves the top of the body down, so the dialog and the modal boxes
        // below are clipped beneath the tabs.
        body.top += PaintTabRow(canvas, body, tabbed->GetTabTexts(), tabbed->GetActivePage());
    }
    if (shown.dialog != nullptr) {
        canvas.SetClip(body);
        shown.dialog->Paint(canvas, body);
        canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});
    }
    // Drawn from the oldest to the newest, so the box that takes the keys lies on top.
    for (ModalWindowI* box : m_modals) {
        canvas.SetClip(body);
        box->PaintModal(canvas, body);
        canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});
    }

    // Message line.
    canvas.Line({0, MESSAGE_TOP}, {CanvasC::WIDTH - 1, MESSAGE_TOP}, CanvasC::BLACK);
    canvas.SetClip({0, MESSAGE_TOP + 1, CanvasC::WIDTH, KEYBAR_TOP});
    canvas.Text(3, MESSAGE_TOP + 1, m_message.View(), CanvasC::BLACK);
    canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});

    // Key bar.
    const int level = m_shift ? FK_SHF1 : FK_F1;
    for (int cell = 0; cell < KEY_CELLS; ++cell) {
        StringC label;
        bool enabled = true;
        // The newest box supplies all labels while one is open, matching HandleKey, which sends it
        // every key; shift level and blocks do not count then.
        if (!m_modals.empty()) {
            label = m_modals.back()->ModalKeyLabel(cell);
        } else if (const FKDef* definition = Definition(shown, level + cell, nullptr)) {
            label = definition->GetLabel();
            enabled = definition->IsEnabled() && !m_blocked[static_cast<std::size_t>(level + cell)];
        }
        // One pixel less than the cell leaves a white gap between neighbouring keys.
        const RectT box{cellLeft(cell), KEYBAR_TOP, cellLeft(cell + 1) - 1, CanvasC::HEIGHT};
        canvas.FillRect(box, m_shift && m_modals.empty() ? CanvasC::GRAY : CanvasC::BLACK);
        if (label.IsEmpty()) {
            continue;
        }
        // Cut to whole characters before centring, so a long label starts inside its box. In a box
        // 52 pixels wide, a 30 pixel text starts (52 - 30) / 2 = 11 pixels in.
        const std::u16string_view text = label.View().substr(0, static_cast<std::size_t>(box.Width() / FontC::WIDTH));
        const int x = box.left + (box.Width() - CanvasC::TextWidth(text)) / 2;
        canvas.SetClip(box);
        canvas.Text(x, KEYBAR_TOP + 1, text, enabled ? CanvasC::WHITE : CanvasC::GRAY);
        canvas.SetClip({0, 0, CanvasC::WIDTH, CanvasC::HEIGHT});
    }

    canvas.Present(SubSystemC::GetFrameBuffer());
    SubSystemC::ScreenChanged();
}

ScreenTextT DesktopC::GetScreenText()
{
    // Brings the canvas up to date first; while drawing is held, the text is that of the last
    // painted screen.
    RepaintIfChanged();
    ScreenTextT text;
    text.title = m_canvas.TextRow(0, TITLE_HEIGHT);
    text.lines = m_canvas.TextRows(BODY_TOP, MESSAGE_TOP);
    text.message = m_canvas.TextRow(MESSAGE_TOP, KEYBAR_TOP);
    for (const CanvasC::TextSpanT& span : m_canvas.Spans()) {
        if (span.y >= KEYBAR_TOP) {
            // Finds the key from where its label was drawn. Spans in the same cell are joined, and
            // a key without a label keeps an empty text.
            const int cell = span.x * KEY_CELLS / CanvasC::WIDTH;
            if (cell >= 0 && cell < KEY_CELLS) {
                text.keys[static_cast<std::size_t>(cell)] += span.text;
            }
        }
    }
    return text;
}

} // namespace GUI
