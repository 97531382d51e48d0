#pragma once
// The player's answers to what the variables read (VariableSources): the lesson objects
// and the answer check boxes of the engine, the score list, the translation file
// (section "Variables" of PARSER.INI) and the exchange folder, both in the Windows
// folder. WirePlayer installs it.
#include "vars/VariableSources.h"

namespace sx {

class PlayerVariableSources : public VariableSources {
public:
    std::optional<ObjectState> ObjectById(int32_t id) override;
    std::vector<bool> InteractionCheckBoxes() override;
    double TotalScore() override;
    double PossibleScore() override;
    double OptionScore(int32_t option) override;
    double OptionMaxScore(int32_t option) override;
    QString ScoreAnswer(int32_t element) override;
    std::optional<QString> TranslateVariableName(const QString& name) override;
    QString ExchangeFolder() override;
};

} // namespace sx
