#pragma once
// The debug window: an edit view in a child frame that starts hidden, is
// shown and hidden from the View menu and only hides when closed. The
// self-check results are written into it while debug writing is enabled.
#include <QMdiSubWindow>
#include <QPlainTextEdit>

class CDebugView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CDebugView(QWidget* parent);
    ~CDebugView() override;

    // Empties the window (undoable).
    void clearText();
};

class CDebugFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CDebugFrame(QWidget* parent);
    ~CDebugFrame() override;

    static CDebugFrame* instance();
    CDebugView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CDebugView* m_view;
};

// Append to the debug view; nothing while debug writing is off or no view
// exists.
void debugWrite(const QString& text);
void debugWriteLine(const QString& text);
