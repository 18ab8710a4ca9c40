/*
 * Lets the user pick a CppUnit test from a tree and runs it, writing its progress to the debug
 * window. runSelfChecks() makes the default registry's tests and the dialog, which adds two more
 * trees from named registries. Each tree item carries a raw pointer to its test, and accept()
 * passes the selected one on through chosenTest(). runSelfCheck() attaches two listeners to one
 * result: one writes text as the run goes on, the other counts for the totals. The tests must
 * outlive the run, so the dialog stays in scope until it is over.
 */
#include "RunTests.h"

#include "DebugWindow.h"
#include "HostState.h"
#include "SimProfile.h"

#include "checkkit/Testing_ArvenaHandlingCppunit.h"
#include "checkkit/Testing_ArvenaTestSuite.h"

#include <cppunit/Exception.h>
#include <cppunit/SourceLine.h>
#include <cppunit/TestComposite.h>
#include <cppunit/TestFailure.h>
#include <cppunit/TestResult.h>
#include <cppunit/TestResultCollector.h>
#include <cppunit/extensions/TestFactoryRegistry.h>

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Lets a test pointer travel in a QVariant: addItem() stores it in the item's user data and
// accept() takes it out again.
Q_DECLARE_METATYPE(CppUnit::Test*)

namespace {

bool isSuite(CppUnit::Test* test)
{
    return dynamic_cast<CppUnit::TestComposite*>(test) != nullptr;
}

} // namespace

void DebugListener::startTest(CppUnit::Test* test)
{
    debugWrite(QStringLiteral("Test ") + QString::fromStdString(test->getName()) + QStringLiteral("..."));
    // Cleared for each test, as one listener serves the whole run; addFailure() sets it before
    // endTest() decides whether " ok" is due.
    m_failed = false;
}

void DebugListener::addFailure(const CppUnit::TestFailure& failure)
{
    debugWriteLine(failure.isError() ? QStringLiteral(" !!!! Error !!!!") : QStringLiteral(" !!!! Failure !!!!"));
    debugWriteLine(QString::fromStdString(failure.thrownException()->what()));
    const CppUnit::SourceLine line = failure.sourceLine();
    if (line.isValid()) {
        debugWriteLine(QStringLiteral("line: %1 %2").arg(line.lineNumber()).arg(QString::fromStdString(line.fileName())));
    }
    m_failed = true;
}

void DebugListener::endTest(CppUnit::Test* /*test*/)
{
    if (!m_failed) {
        debugWriteLine(QStringLiteral(" ok"));
    }
}

CDlgRunTests::CDlgRunTests(CppUnit::Test* root, QWidget* parent) : CResizingDialog(parent)
{
    setWindowTitle(QStringLiteral("Run tests"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Run"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    setGeometry(CSimProfile::getInt(CSimProfile::WINDOWS, "DlgRunTestsXPos", 100),
                CSimProfile::getInt(CSimProfile::WINDOWS, "DlgRunTestsYPos", 100),
                CSimProfile::getInt(CSimProfile::WINDOWS, "DlgRunTestsWidth", 400),
                CSimProfile::getInt(CSimProfile::WINDOWS, "DlgRunTestsHeight", 400));

    addItem(nullptr, root);
    // The static initialiser joins the combo line checks to the GUI registry once per process,
    // however many dialogs are opened. It must come before makeTest() below, which builds its tree
    // from the factories registered by then.
    static const bool comboLineChecksJoined = [] {
        CppUnit::TestFactoryRegistry::getRegistry("GUI Tests")
            .registerFactory(&CppUnit::TestFactoryRegistry::getRegistry("ComboLineCtrlTest"));
        return true;
    }();
    (void)comboLineChecksJoined;
    m_guiTests.reset(CppUnit::TestFactoryRegistry::getRegistry("GUI Tests").makeTest());
    addItem(nullptr, m_guiTests.get());
    m_roadTests.reset(CppUnit::TestFactoryRegistry::getRegistry("WYM Tests").makeTest());
    addItem(nullptr, m_roadTests.get());
}

CDlgRunTests::~CDlgRunTests()
{
    // Runs after "Run" and "Close" alike. geometry() leaves out the window frame, as setGeometry()
    // in the constructor does, so the saved numbers fit when read back.
    const QRect rect = geometry();
    CSimProfile::writeInt(CSimProfile::WINDOWS, "DlgRunTestsXPos", rect.x());
    CSimProfile::writeInt(CSimProfile::WINDOWS, "DlgRunTestsYPos", rect.y());
    CSimProfile::writeInt(CSimProfile::WINDOWS, "DlgRunTestsWidth", rect.width());
    CSimProfile::writeInt(CSimProfile::WINDOWS, "DlgRunTestsHeight", rect.height());
}

std::vector<CppUnit::Test*> CDlgRunTests::orderedChildren(CppUnit::Test* suite)
{
    std::vector<CppUnit::Test*> children;
    for (int i = 0; i < suite->getChildTestCount(); ++i) {
        children.push_back(suite->getChildTestAt(i));
    }
    // Two single checks compare as equal, so only a stable sort keeps them in the suite's order:
    // checks z, a and suites B, A come out as A, B, z, a.
    std::stable_sort(children.begin(), children.end(), [](CppUnit::Test* a, CppUnit::Test* b) {
        if (isSuite(a) != isSuite(b)) {
            return isSuite(a);
        }
        return isSuite(a) && a->getName() < b->getName();
    });
    return children;
}

void CDlgRunTests::addItem(QTreeWidgetItem* parent, CppUnit::Test* test)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, QString::fromStdString(test->getName()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(test));
    item->setIcon(0, style()->standardIcon(isSuite(test) ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // The recursion ends at a test without children, for which the list is empty.
    for (CppUnit::Test* child : orderedChildren(test)) {
        addItem(item, child);
    }
    if (parent == nullptr) {
        item->setExpanded(true);
    }
}

void CDlgRunTests::accept()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Returning without QDialog::accept() keeps the dialog open for another choice.
    if (item == nullptr) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("You must select a test"));
        return;
    }
    CSimHostState& state = CSimHostState::instance();
    // The consent is kept in the host state, so the question is not asked again while debug
    // writing stays on; declining it leaves the dialog open with nothing chosen.
    if (!state.debugWriting) {
        CDlgEnWriteDebug question(this);
        if (question.exec() != QDialog::Accepted) {
            return;
        }
        state.debugWriting = true;
    }
    m_chosen = item->data(0, Qt::UserRole).value<CppUnit::Test*>();
    QDialog::accept();
}

void runSelfCheck(CppUnit::Test* check)
{
    debugWriteLine(QStringLiteral("Running CppUnit test cases"));
    DebugListener listener;
    CppUnit::TestResultCollector collector;
    CppUnit::TestResult result;
    result.addListener(&listener);
    result.addListener(&collector);
    Testing::ArvenaTestSuite suite("");
    suite.addTest(check);
    suite.run(&result);
    // The total is that of errors and failures together, not of the tests run: 1 error and 2
    // failures give 3, and a run without faults gives 0.
    debugWriteLine(QStringLiteral("\nErrors: %1    Failures: %2    Total: %3")
                       .arg(collector.testErrors())
                       .arg(collector.testFailures())
                       .arg(collector.testFailuresTotal()));
}

void runSelfChecks(QWidget* parent)
{
    Testing::ArvenaHandlingCppunitC handling;
    const std::unique_ptr<CppUnit::Test> root(CppUnit::TestFactoryRegistry::getRegistry().makeTest());
    CDlgRunTests dialog(root.get(), parent);
    // The run takes place while the dialog still exists, because the chosen test may belong to one
    // of the trees it owns.
    if (dialog.exec() == QDialog::Accepted && dialog.chosenTest() != nullptr) {
        runSelfCheck(dialog.chosenTest());
    }
}
