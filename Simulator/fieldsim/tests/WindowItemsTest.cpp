// The window's small items: the keypad's legends are drawn whole, the data
// paths dialog shows its paths whole (or in a tooltip), About names the
// version, and a saved path that falls back to its default finds that
// default folder made.
#include "HostFixture.h"

#include "HostDialogs.h"
#include "HostState.h"
#include "KeyTable.h"
#include "MainFrame.h"
#include "SimView.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>

#include <fstream>

namespace {

class WindowItems : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        m_application.emplace(m_arguments.count, m_arguments.pointers.data());
    }
    void TearDown() override
    {
        m_application.reset();
        HostFixture::TearDown();
    }

    ArgumentsT m_arguments{"fieldsim"};
    std::optional<QApplication> m_application;
};

TEST_F(WindowItems, EveryLegendFitsItsPlaceDescendersIncluded)
{
    for (const LegendT& legend : g_legends) {
        const QString text = QString::fromLatin1(legend.text);
        const QFontMetrics metrics(CSimView::legendFont(text, legend.width, legend.height));
        EXPECT_LE(metrics.height(), legend.height) << legend.text; // ascent and descent ("g" of PgUp)
        EXPECT_LE(metrics.horizontalAdvance(text), legend.width) << legend.text;
        EXPECT_GE(metrics.height(), legend.height - 4) << legend.text << ": not smaller than it must be";
    }
}

TEST_F(WindowItems, TheDataPathsDialogShowsALongPathWholeOrInItsTooltip)
{
    // Longer than an edit's usual width, shorter than most of the screen.
    const QString longRoot = qpath("a-data-root-folder/");
    CSimHostState& state = CSimHostState::instance();
    state.dataRoot = longRoot;
    state.pcCardPath = qpath("cf/");
    state.macroPath = qpath("macros/");
    CDlgPaths dialog(nullptr);
    QLineEdit* root = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        root = edit->text() == longRoot ? edit : root;
    }
    ASSERT_NE(root, nullptr);
    dialog.show();
    EXPECT_EQ(root->toolTip(), longRoot);
    ASSERT_LT(root->fontMetrics().horizontalAdvance(longRoot), QApplication::primaryScreen()->availableGeometry().width() / 2);
    EXPECT_GE(root->width(), root->fontMetrics().horizontalAdvance(longRoot));
    root->setText(qpath("elsewhere/"));
    EXPECT_EQ(root->toolTip(), qpath("elsewhere/")) << "the tooltip follows the edit";
}

TEST_F(WindowItems, AboutNamesTheProductAndItsVersion)
{
    EXPECT_EQ(CMainFrame::aboutText(), QStringLiteral("GPSZento PC Simulator\nVersion 1.0.0"));
}

// A start with a saved card path that cannot be used takes the default, and
// finds that folder made, as the firmware's first file there needs it.
TEST_F(WindowItems, ASavedPathThatFallsBackFindsItsDefaultFolderMade)
{
    {
        std::ofstream(path("not-a-folder")) << "x";
    }
    QSettings settings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"));
    settings.setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), qpath("root/"));
    settings.setValue(QStringLiteral("Configuration/PCCardPathRelease"), qpath("not-a-folder/card/"));
    settings.setValue(QStringLiteral("Configuration/MacroPath"), qpath("not-a-folder/macros/"));
    settings.sync();
    ::testing::internal::CaptureStderr();
    CSimHostState state;
    EXPECT_EQ(state.loadFromProfile(nullptr), QString());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.pcCardPath, state.defaultPcCardPath) << log;
    EXPECT_TRUE(QFileInfo(state.defaultPcCardPath).isDir()) << state.defaultPcCardPath.toStdString();
    EXPECT_EQ(state.macroPath, state.defaultMacroPath);
    EXPECT_TRUE(QFileInfo(state.defaultMacroPath).isDir());
    EXPECT_NE(log.find("not accessible"), std::string::npos) << log;
}

} // namespace
