#pragma once
// Host tests run on Qt's offscreen platform with the home folder, the
// settings and the data root in a temporary folder of their own.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Bounds against a run that never ends; no test measures how fast anything is.
inline constexpr int RUN_BOUND_MS = 120000;

// The title and text of every message box that appears while it lives
// (the application object must exist).
class ShownMessagesC : public QObject {
public:
    ShownMessagesC() { QApplication::instance()->installEventFilter(this); }
    ~ShownMessagesC() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box != nullptr && event->type() == QEvent::Show) {
            titles.append(box->windowTitle());
            texts.append(box->text());
        }
        return false;
    }
    QStringList titles;
    QStringList texts;
};

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_temp.emplace("fieldsim");
        m_dir = m_temp->path().string();
        for (SavedVariableT& saved : m_saved) {
            const char* value = std::getenv(saved.name);
            saved.value = value ? std::optional<std::string>(value) : std::nullopt;
        }
        ::setenv("HOME", m_dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_dir + "/config"));
    }
    void TearDown() override
    {
        for (const SavedVariableT& saved : m_saved) {
            if (saved.value) {
                ::setenv(saved.name, saved.value->c_str(), 1);
            } else {
                ::unsetenv(saved.name);
            }
        }
        m_temp.reset();
    }

    // Bounds a run of the simulator `app` in this process: after RUN_BOUND_MS
    // the test fails and the run is switched off. Leaving the event loop
    // while the firmware runs would not end the test: the program's end
    // waits for the firmware thread, which runs on. The timer goes with the
    // window, so it cannot fire into a later test. (A template: the tests
    // that run no simulator need not see its header.)
    template <class AppT>
    static void boundRun(AppT& app)
    {
        QTimer::singleShot(RUN_BOUND_MS, app.mainFrame(), [&app] {
            ADD_FAILURE() << "the run did not end";
            app.mainFrame()->switchOffAndClose();
        });
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

    // Program arguments that outlive the application object.
    struct ArgumentsT {
        explicit ArgumentsT(std::initializer_list<const char*> list)
        {
            for (const char* text : list) {
                storage.emplace_back(text);
            }
            for (std::string& text : storage) {
                pointers.push_back(text.data());
            }
            pointers.push_back(nullptr);
            count = static_cast<int>(storage.size());
        }
        std::vector<std::string> storage;
        std::vector<char*> pointers;
        int count = 0;
    };

    // Settings every windowed test needs: no modal warning at start, data
    // folders below the test's folder.
    void writeQuietProfile() const
    {
        QSettings settings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"));
        settings.setValue(QStringLiteral("Configuration/bSimShowWarning"), 0);
        settings.setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), qpath("root/"));
        settings.setValue(QStringLiteral("Configuration/PCCardPathRelease"), qpath("cf/"));
    }

    std::string m_dir;

private:
    std::optional<TestSupport::TempDir> m_temp;
    // The environment the fixture changes, restored afterwards.
    struct SavedVariableT {
        const char* name;
        std::optional<std::string> value;
    };
    SavedVariableT m_saved[3] = {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"QT_QPA_PLATFORM", {}}};
};
