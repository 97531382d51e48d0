#pragma once
// A fresh variable table, engine state, settings and score list for each test, with a
// fixed clock, a scripted random source, a 16-bit screen and the log lines captured.
// The variables read through the player's own sources, except the lesson objects and
// the answer check boxes, which the test gives (sources()).
#include "diag/Logs.h"
#include "platform/Convert.h"
#include "platform/SxError.h"
#include "engine/EngineState.h"
#include "engine/Scoring.h"
#include "platform/Services.h"
#include "shell/PlayerSettings.h"
#include "shell/PlayerVariableSources.h"
#include "vars/Variables.h"

#include <QDateTime>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace varstest {

// Hands out the numbers it is given, then 0.
class ScriptedRandom : public sx::RandomSource {
public:
    std::deque<float> values;
    void seed(double) override {}
    float next() override
    {
        if (values.empty())
            return 0.0f;
        const float v = values.front();
        values.pop_front();
        return v;
    }
};

// The player's sources with lesson objects and check boxes given by the test.
class TestSources : public sx::PlayerVariableSources {
public:
    std::map<int32_t, sx::ObjectState> objects;
    std::vector<bool> checkBoxes;
    std::optional<sx::ObjectState> ObjectById(int32_t id) override
    {
        const auto it = objects.find(id);
        return it == objects.end() ? std::nullopt : std::optional<sx::ObjectState>(it->second);
    }
    std::vector<bool> InteractionCheckBoxes() override { return checkBoxes; }
};

class FixedScreen : public sx::ScreenInfo {
public:
    explicit FixedScreen(int depth) : depth_(depth) {}
    int colourDepth() const override { return depth_; }
private:
    int depth_;
};

class VarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sx::ResetEngine();
        sx::ResetSettings();
        sx::ScoreList().Clear();
        sources_ = new TestSources;
        sx::InstallVarSources(std::unique_ptr<sx::VariableSources>(sources_));
        oldScreen_ = sx::Services::setScreen(std::make_unique<FixedScreen>(16));
        clock_ = new sx::ManualClock(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 30)));
        oldClock_ = sx::Services::setClock(std::unique_ptr<sx::Clock>(clock_));
        random_ = new ScriptedRandom;
        oldRandom_ = sx::Services::setRandom(std::unique_ptr<sx::RandomSource>(random_));
        listener_ = sx::AddLogListener([this](const sx::LogEvent& e) {
            if (e.kind == sx::LogEvent::Error) {
                errors.append(e.proc + QStringLiteral(" ") + QString::number(e.number));
                errorTexts.append(e.text);
            } else
                quality.append(e.text);
        });
        sx::BuildVariableTable();
    }
    void TearDown() override
    {
        sx::RemoveLogListener(listener_);
        sx::Services::setClock(std::move(oldClock_));
        sx::Services::setRandom(std::move(oldRandom_));
        sx::Services::setScreen(std::move(oldScreen_));
        sx::InstallVarSources(nullptr);
        sx::ScoreList().Clear();
        sx::ClearVariableTable();
        sx::ResetEngine();
        sx::ResetSettings();
    }

    QStringList errors;   // "proc number"
    QStringList errorTexts; // their descriptions
    QStringList quality;  // quality-control entries
    sx::ManualClock* clock_ = nullptr;
    ScriptedRandom* random_ = nullptr;
    TestSources& sources() { return *sources_; }

private:
    TestSources* sources_ = nullptr;
    std::unique_ptr<sx::ScreenInfo> oldScreen_;
    std::unique_ptr<sx::Clock> oldClock_;
    std::unique_ptr<sx::RandomSource> oldRandom_;
    int listener_ = 0;
};

// A condition line in its fixed columns.
inline QString CondLine(const QString& connective, const QString& lhs, const QString& op,
                        const QString& rhs)
{
    return connective.leftJustified(5, u' ') + lhs.leftJustified(32, u' ') + op.leftJustified(5, u' ') + rhs;
}
// The left-hand side naming a variable: name in columns 1-12, "V" in 22, the ID after.
inline QString VarLhs(const QString& name, const QString& id)
{
    return name.leftJustified(21, u' ') + u'V' + id;
}
// The left-hand side naming a lesson object.
inline QString ObjLhs(const QString& name, int id)
{
    return name.leftJustified(21, u' ') + u'O' + QString::number(id).rightJustified(10, u'0');
}

} // namespace varstest
