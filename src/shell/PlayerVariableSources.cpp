/*
 * Forwards each VariableSources question to the engine's object states and check boxes, the score
 * list, or the PARSER translation file and Windows folder from shell/Messages.
 */
#include "shell/PlayerVariableSources.h"

#include "engine/Interactions.h"
#include "engine/Scoring.h"
#include "shell/Messages.h"

namespace sx {

std::optional<ObjectState> PlayerVariableSources::ObjectById(int32_t id) { return ObjectStateById(id); }
std::vector<bool> PlayerVariableSources::InteractionCheckBoxes() { return InteractionCheckBoxTicks(); }

double PlayerVariableSources::TotalScore() { return ScoreList().TotalScore(); }
double PlayerVariableSources::PossibleScore() { return ScoreList().PossibleScore(); }
double PlayerVariableSources::OptionScore(int32_t option) { return ScoreList().OptionScore(option); }
double PlayerVariableSources::OptionMaxScore(int32_t option) { return ScoreList().OptionMaxScore(option); }
QString PlayerVariableSources::ScoreAnswer(int32_t element) { return ScoreList().Answer(element); }

// Unlike the shell's TranslateVariableName, it reads the file without checking TranslationPresent.
// It gives nullopt, not the name, when there is no entry or the entry is empty.
std::optional<QString> PlayerVariableSources::TranslateVariableName(const QString& name)
{
    const QString v = ReadIniValue(QStringLiteral("PARSER"), QStringLiteral("Variables"), name, QString());
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

// Exchange files share the folder that holds PARSER.INI.
QString PlayerVariableSources::ExchangeFolder() { return WindowsFolder(); }

} // namespace sx
