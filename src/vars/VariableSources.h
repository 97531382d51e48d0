#pragma once
// What the variables read from the rest of the player: the lesson objects on the object
// list, the score list, the translation file and the folder of the exchange file. Their
// owners sit above the variables, so they answer through this one interface; the wiring
// installs the player's implementation (PlayerVariableSources in shell/). The null
// implementation, in force until then, answers neutrally: no object, no ticked boxes,
// scores of 0, no translation, no exchange folder.
//
// What sits beside or below the variables is called directly: the outline (possible
// scores, the current entity's caption), the lesson store (the Preferences text), the
// screen's colour depth (Services::screen()) and the clipboard.
#include "vars/VarValue.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sx {

// The state of a lesson object that conditions and [-n] references read.
struct ObjectState {
    int16_t ActionType = -1;   // the object's kind (43 radio button, 15 main button, ...)
    VarValue value;            // the object's `value` member
    VarValue controlValue;     // its control's value (radio buttons, main buttons)
    int16_t cycle = 0;         // main button: the control's animation `Cycle`
    bool hasPicture = false;   // main button: the control holds a picture
    int16_t downFrame = 0;     // main button: the control's down-frame setting
};

class VariableSources {
public:
    virtual ~VariableSources() = default;

    // The object with this ID on the object list; nullopt when there is none.
    virtual std::optional<ObjectState> ObjectById(int32_t id);
    // One entry per check-box object of the INTERACTION_LIST segment, in list order:
    // whether it is ticked.
    virtual std::vector<bool> InteractionCheckBoxes() { return {}; }

    // The score list: the totals over the scoring entries, an option's totals and the
    // last answer of an element's entry.
    virtual double TotalScore() { return 0.0; }
    virtual double PossibleScore() { return 0.0; }
    virtual double OptionScore(int32_t option);
    virtual double OptionMaxScore(int32_t option);
    virtual QString ScoreAnswer(int32_t element);

    // Section "Variables" of the translation file: the name a lesson text's variable
    // name stands for, or nullopt when the file has none. Asked only while translation
    // is present.
    virtual std::optional<QString> TranslateVariableName(const QString& name);

    // The folder of the exchange file for external programs (ending in "/"); empty when
    // there is none.
    virtual QString ExchangeFolder() { return QString(); }
};

VariableSources& VarSources();
void InstallVarSources(std::unique_ptr<VariableSources> sources);

} // namespace sx
