// Fuzz target for the expression evaluators and the condition reader: numeric and text
// expressions, condition blocks and single lines, the wildcard match, references by ID,
// text substitution and variable assignments, all on the same input.
#include "platform/Services.h"
#include "vars/Conditions.h"
#include "vars/Expression.h"
#include "vars/UserVariables.h"
#include "vars/VariableSources.h"
#include "vars/Variables.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Objects made up from their IDs: every third is missing, the others are main buttons
// and radio buttons of every cycle, with and without pictures.
class MadeUpObjects : public sx::VariableSources {
public:
    std::optional<sx::ObjectState> ObjectById(int32_t id) override
    {
        if (id % 3 == 0)
            return std::nullopt;
        sx::ObjectState o;
        o.ActionType = static_cast<int16_t>(id % 2 ? 15 : 43);
        o.cycle = static_cast<int16_t>(id % 8);
        o.hasPicture = id % 5 == 0;
        o.downFrame = static_cast<int16_t>(id % 3);
        o.value = sx::VarValue::Text(QStringLiteral("v") + QString::number(id));
        o.controlValue = sx::VarValue::Number(id % 2);
        return o;
    }
};

class TrueColourScreen : public sx::ScreenInfo {
public:
    int colourDepth() const override { return 24; }
};

void Prepare()
{
    static bool ready = false;
    if (!ready) {
        ready = true;
        sx::Services::setScreen(std::make_unique<TrueColourScreen>());
        sx::InstallVarSources(std::make_unique<MadeUpObjects>());
    }
    // Same start for every input: a fresh table.
    sx::BuildVariableTable();
    sx::MakeVariable(QStringLiteral("Count"), QString(), 0, 112);
    sx::MakeVariable(QStringLiteral("Text"), QString(), 1, 113);
    sx::MakeVariable(QStringLiteral("Small"), QString(), 0, 7);
    sx::SetValueByID(QStringLiteral("112"), sx::VarValue::Number(3));
    sx::SetValueByID(QStringLiteral("113"), sx::VarValue::Text(QStringLiteral("a \"q\" (b), [0000]")));
    sx::SetValueByID(QStringLiteral("7"), sx::VarValue::Text(QString()));
    sx::SetSystemValue(sx::VarANSWER, sx::VarValue::Text(QStringLiteral("B,C")));
    sx::ClearRefreshTables();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    (void)sx::NumericExpressionValue(text);
    (void)sx::NumericExpressionValue(sx::ConvertFromIDs(text));
    (void)sx::TextExpressionValue(text);
    (void)sx::TextExpressionValue(sx::ConvertFromIDs(text, true, QStringLiteral("\""), true));
    (void)sx::ConditionTrue(text);
    bool running = false;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        sx::Evaluate_Condition(QStringLiteral("CWNS").left(static_cast<int>(size % 5)), line, running);
    const qsizetype half = text.size() / 2;
    (void)sx::Match(text.left(half), text.mid(half), -1);
    (void)sx::SubstituteVariables(text, 1);
    (void)sx::ValueOfID(text);
    sx::DoExpressionEvaluation(text, 1);
    return 0;
}
