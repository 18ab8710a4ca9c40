#pragma once
// The self-check runner: a tree of the registered CppUnit suites to choose
// from, and a run of the chosen check whose outcome goes to the debug window.
#include "HostDialogs.h"

#include <cppunit/TestListener.h>

#include <memory>
#include <vector>

namespace CppUnit {
class Test;
}
class QTreeWidget;
class QTreeWidgetItem;

// Writes "Test <name>..." and then " ok" or the failure's lines.
class DebugListener : public CppUnit::TestListener {
public:
    void startTest(CppUnit::Test* test) override;
    void addFailure(const CppUnit::TestFailure& failure) override;
    void endTest(CppUnit::Test* test) override;

private:
    bool m_failed = false;
};

class CDlgRunTests : public CResizingDialog {
    Q_OBJECT
public:
    CDlgRunTests(CppUnit::Test* root, QWidget* parent);
    ~CDlgRunTests() override; // saves the position

    CppUnit::Test* chosenTest() const { return m_chosen; }
    void accept() override; // "Run"

    // The children of a suite in the order shown: suites first, by name,
    // then single checks in the suite's order.
    static std::vector<CppUnit::Test*> orderedChildren(CppUnit::Test* suite);

private:
    void addItem(QTreeWidgetItem* parent, CppUnit::Test* test);

    QTreeWidget* m_tree;
    CppUnit::Test* m_chosen = nullptr;
    // The trees of the "GUI Tests" and "WYM Tests" registries, freed with the dialog.
    std::unique_ptr<CppUnit::Test> m_guiTests;
    std::unique_ptr<CppUnit::Test> m_roadTests;
};

// The Tools > "Run Tests..." command: choose, run, write the totals.
void runSelfChecks(QWidget* parent);
// Runs one check with the debug listener and writes the totals.
void runSelfCheck(CppUnit::Test* check);
