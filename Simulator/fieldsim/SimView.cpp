/*
 * Draws the simulated device's front and turns the host's mouse and keyboard input into messages
 * for the firmware. The constructor places the screen window and one button per row of the key
 * table as child widgets, and publishes the screen window in the host state. Key and legend images
 * are painted once there; paintEvent() only copies the legends and draws the frame and corners
 * around the children. Input is passed on only while the system runs: keys go through
 * forwardKey(), and a click in the off area goes to the screen window as the OFF key.
 */
#include "SimView.h"

#include "ButtWin.h"
#include "HostState.h"
#include "KeyTable.h"
#include "SimWnd.h"

#include "appframe/ABL_SystemRunning.h"
#include "uikit/GUI_GuiHost.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cstring>

namespace {
const QColor BACKGROUND(160, 192, 159);
}

CSimView::CSimView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(WIDTH, HEIGHT);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BACKGROUND);
    setPalette(palette);

    // The screen and the buttons are children of this widget, which deletes them with itself.
    m_screen = new CSimWnd(this);
    m_screen->move(SCREEN_LEFT, SCREEN_TOP);
    CSimHostState::instance().screenWindow = m_screen;

    m_buttons.reserve(g_keyTable.size());
    for (const KeyRowT& row : g_keyTable) {
        m_buttons.push_back(new CButtWin(row, keyImage(row.name, row.width, row.height), this));
    }
    // One image per legend in table order: paintEvent() pairs the two lists by index.
    for (const LegendT& legend : g_legends) {
        m_legendImages.push_back(legendImage(legend.text, legend.width, legend.height));
    }
}

QPixmap CSimView::keyImage(const char* name, int width, int height)
{
    QPixmap image(width, height);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(70, 70, 78));
    painter.setPen(QColor(30, 30, 30));
    // The half-pixel offset centres the one-pixel outline on pixels. Two columns and rows stay
    // white at the right and bottom: with width 40 the outline ends at 37.5, leaving columns 38
    // and 39. The text below is centred in the same reduced area.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 3, height - 3), 4, 4);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // strlen() counts UTF-8 bytes, not characters: a single arrow sign of three bytes still gets
    // the larger size, while a four-letter name gets the smaller.
    font.setPixelSize(std::strlen(name) > 3 ? 8 : 11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width - 2, height - 2), Qt::AlignCenter, QString::fromUtf8(name));
    return image;
}

QPixmap CSimView::legendImage(const char* text, int width, int height)
{
    QPixmap image(width, height);
    image.fill(BACKGROUND);
    QPainter painter(&image);
    const QString label = QString::fromLatin1(text);
    painter.setFont(legendFont(label, width, height));
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

QFont CSimView::legendFont(const QString& text, int width, int height)
{
    QFont font;
    // Tries sizes from the full height downwards and stops at the first that fits both ways, so
    // the largest fitting one wins. When none fits, the last size tried, 2, remains.
    for (int size = height; size > 1; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.height() <= height && metrics.horizontalAdvance(text) <= width) {
            break;
        }
    }
    return font;
}

void CSimView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect screen(SCREEN_LEFT, SCREEN_TOP, 320, 240);
    // A sunken frame of 3 pixels, and a border in the button face around it.
    for (int i = 1; i <= 3; ++i) {
        const QRect r = screen.adjusted(-i, -i, i - 1, i - 1);
        painter.setPen(Qt::gray);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(Qt::white);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    painter.setPen(palette().color(QPalette::Button));
    for (int i = 4; i <= 6; ++i) {
        // drawRect() draws its right and bottom edges one pixel beyond the QRect, which the i - 1
        // makes up for: i = 4 lies 4 pixels outside the screen on all sides.
        painter.drawRect(screen.adjusted(-i, -i, i - 1, i - 1));
    }
    for (std::size_t i = 0; i < g_legends.size(); ++i) {
        painter.drawPixmap(g_legends[i].left, g_legends[i].top, m_legendImages[i]);
    }
    const int right = width() - 1, bottom = height() - 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // White triangles cover the lower corners from y 400 down, 30 pixels wide at the bottom edge,
    // so the front seems to taper.
    painter.drawPolygon(QPolygon({QPoint(0, 400), QPoint(30, bottom), QPoint(0, bottom)}));
    painter.drawPolygon(QPolygon({QPoint(right, 400), QPoint(right - 30, bottom), QPoint(right, bottom)}));
}

void CSimView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool inOffArea = at.x() >= OFF_AREA_LEFT && at.x() < OFF_AREA_RIGHT && at.y() >= OFF_AREA_TOP &&
                           at.y() < OFF_AREA_BOTTOM;
    if (event->button() == Qt::LeftButton && inOffArea && ABL::IsSystemRunning()) {
        m_screen->sendUserMessage(GUI::UM_OFF_KEY);
        // Asked again after the message, since handling it may have ended the system: the flag is
        // set only if the system still runs.
        CSimHostState::instance().startRequested = ABL::IsSystemRunning();
    }
}

// Gives the Windows virtual-key code for a Qt key, so F3 becomes 112 + 2 = 114, and 0 for a key
// not listed. Letter case is not part of the code; the Char message in forwardKey() carries it.
uint32_t CSimView::virtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<uint32_t>(qtKey); // the same codes
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112u + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Period: return 190;
    default: return 0;
    }
}

bool CSimView::forwardKey(QKeyEvent* event, bool down)
{
    if (!ABL::IsSystemRunning()) {
        return false;
    }
    const GUI::KeyMessageKindT kind = down ? GUI::KeyMessageKindT::KeyDown : GUI::KeyMessageKindT::KeyUp;
    // A key without a code is sent as well, with 0, since its character may still follow.
    bool consumed = GUI::GuiPreTranslateMessage({kind, virtualKeyOf(event->key()), 1});
    if (down && !event->text().isEmpty()) {
        // The call stands left of the || so that the character is sent even when the key-down was
        // consumed; the other way round it would be skipped. Only the first UTF-16 unit of the
        // text is passed on, and a release sends no character.
        consumed = GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::Char, event->text().at(0).unicode(), 1}) ||
                   consumed;
    }
    return consumed;
}

void CSimView::keyPressEvent(QKeyEvent* event)
{
    if (!forwardKey(event, true)) {
        // The base class ignores the event, which lets it go on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void CSimView::keyReleaseEvent(QKeyEvent* event)
{
    if (!forwardKey(event, false)) {
        QWidget::keyReleaseEvent(event);
    }
}
