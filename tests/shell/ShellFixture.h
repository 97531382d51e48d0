/*
 * Gives each test freshly reset settings, engine state, preferences and variable table, with every
 * path setting pointing at a folder it creates inside a temporary directory. SetUp swaps its
 * recorders in for the message and program-exit services and keeps the previous services, which
 * TearDown puts back before resetting everything again. Tests read `boxes` and `exits` afterwards,
 * and can fill `answers` beforehand to script replies to message boxes.
 */
#pragma once
// A fresh player state under a temporary root for each test, with message boxes
// recorded (and answered from a queue) instead of shown. The variables read through
// the player's own sources, as WirePlayer installs them.
#include "engine/EngineState.h"
#include "platform/Services.h"
#include "shell/PlayerSettings.h"
#include "shell/PlayerVariableSources.h"
#include "shell/Preferences.h"
#include "vars/Variables.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>

#include <deque>

namespace sxtest {

// The arguments of one `show` call, appended in the order the boxes were shown.
struct ShownBox {
    QString text;
    QString title;
    sx::MsgButtons buttons;
    sx::MsgIcon icon;
};

// Holds pointers to the fixture's `boxes` and `answers` without owning them. It is replaced in
// TearDown while those members are still alive.
class RecordingMessages : public sx::MessagePresenter {
public:
    explicit RecordingMessages(QVector<ShownBox>* log, std::deque<sx::MsgAnswer>* answers)
        : log_(log), answers_(answers) {}
    sx::MsgAnswer show(const QString& text, const QString& title, sx::MsgButtons buttons,
                       sx::MsgIcon icon) override
    {
        log_->append({text, title, buttons, icon});
        // Queued answers are used first, one per box. When the queue is empty, a YesNo box gets No
        // and any other box gets Ok. For example, queue {Yes} followed by two YesNo boxes gives
        // Yes and then No.
        if (!answers_->empty()) {
            const auto a = answers_->front();
            answers_->pop_front();
            return a;
        }
        return buttons == sx::MsgButtons::YesNo ? sx::MsgAnswer::No : sx::MsgAnswer::Ok;
    }

private:
    QVector<ShownBox>* log_;
    std::deque<sx::MsgAnswer>* answers_;
};

// Appends the code instead of ending the process, so the test goes on and can count exits: two
// calls leave two entries.
class RecordingExit : public sx::ProgramExit {
public:
    explicit RecordingExit(QVector<int>* codes) : codes_(codes) {}
    void exit(int code) override { codes_->append(code); }
private:
    QVector<int>* codes_;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash lets each path below be built by plain concatenation, e.g. root +
        // "SYSTEM/".
        root = tmp.path() + QStringLiteral("/");
        // The resets come before the paths are assigned so they cannot overwrite them, and the
        // variable table is built on the reset state.
        sx::ResetSettings();
        sx::ResetEngine();
        sx::ResetPreferences();
        sx::BuildVariableTable();
        auto& s = sx::Settings();
        s.SorvexPath = root;
        s.SystemPath = root + QStringLiteral("SYSTEM/");
        s.ProjectPath = root + QStringLiteral("DEVELOP/");
        s.TempPath = root + QStringLiteral("TEMP/");
        s.DataPath = root + QStringLiteral("DATA/");
        s.WindowsFolder = root + QStringLiteral("WINDOWS/");
        // `mkpath` creates each folder, including any missing parents, so tests can write into
        // them at once.
        for (const QString& d : {s.SystemPath, s.ProjectPath, s.TempPath, s.DataPath, s.WindowsFolder})
            QDir().mkpath(d);
        // `setMessages` and `setProgramExit` return the previous services, which TearDown
        // restores.
        oldMessages = sx::Services::setMessages(std::make_unique<RecordingMessages>(&boxes, &answers));
        oldExit = sx::Services::setProgramExit(std::make_unique<RecordingExit>(&exits));
        sx::InstallVarSources(std::make_unique<sx::PlayerVariableSources>());
    }
    void TearDown() override
    {
        sx::Services::setMessages(std::move(oldMessages));
        sx::Services::setProgramExit(std::move(oldExit));
        // Installing nullptr removes the player's variable sources before the state is reset.
        sx::InstallVarSources(nullptr);
        sx::ResetSettings();
        sx::ResetEngine();
        sx::ResetPreferences();
    }

    // `QTemporaryDir` removes its folder when the fixture is destroyed.
    QTemporaryDir tmp;
    QString root;
    QVector<ShownBox> boxes;
    std::deque<sx::MsgAnswer> answers;
    QVector<int> exits;
    std::unique_ptr<sx::MessagePresenter> oldMessages;
    std::unique_ptr<sx::ProgramExit> oldExit;
};

} // namespace sxtest
