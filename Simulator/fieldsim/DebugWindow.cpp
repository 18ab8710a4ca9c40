/*
 * Shows debug text in a child frame and lets code without a pointer to it append lines. The view
 * and the frame register themselves in two file-level pointers when constructed and withdraw when
 * destroyed; debugWrite goes through the view's pointer, so text written before the view exists or
 * after it is gone is dropped.
 */
#include "DebugWindow.h"

#include "HostState.h"
#include "SimProfile.h"

#include <QCloseEvent>
#include <QFont>
#include <QTextCursor>

namespace {
CDebugView* g_debugView = nullptr;
CDebugFrame* g_debugFrame = nullptr;
} // namespace

CDebugView::CDebugView(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    setFont(font);
    g_debugView = this;
}

CDebugView::~CDebugView()
{
    // Only the registered view withdraws, so destroying an older one does not cut off a newer one.
    if (g_debugView == this) {
        g_debugView = nullptr;
    }
}

void CDebugView::clearText()
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    ensureCursorVisible();
    cursor.removeSelectedText();
}

CDebugFrame::CDebugFrame(QWidget* parent) : QMdiSubWindow(parent), m_view(new CDebugView(this))
{
    setWidget(m_view);
    setWindowTitle(QStringLiteral(" Debug"));
    const auto placement = WindowPlacementT::parse(CSimProfile::getString(CSimProfile::WINDOWS, "ChildFramePos", {}));
    if (placement) {
        setGeometry(placement->normalGeometry());
    }
    g_debugFrame = this;
}

CDebugFrame::~CDebugFrame()
{
    CSimProfile::writeString(CSimProfile::WINDOWS, "ChildFramePos",
                             WindowPlacementT::of(isMaximized(), geometry()).format());
    if (g_debugFrame == this) {
        g_debugFrame = nullptr;
    }
}

CDebugFrame* CDebugFrame::instance()
{
    return g_debugFrame;
}

void CDebugFrame::closeEvent(QCloseEvent* event)
{
    // Refusing the close keeps the frame and its text alive, and debugWrite goes on filling the
    // hidden view.
    event->ignore();
    hide();
}

void debugWrite(const QString& text)
{
    if (!CSimHostState::instance().debugWriting || g_debugView == nullptr) {
        return;
    }
    // textCursor() returns a copy, so going to the end does not move the view's own caret.
    QTextCursor cursor = g_debugView->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void debugWriteLine(const QString& text)
{
    debugWrite(text + QLatin1Char('\n'));
}
