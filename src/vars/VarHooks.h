#pragma once
// What the variables need from the rest of the player, asked through replaceable
// functions: the object list, the score list and outline totals, the translation file,
// the lesson's preference text, the clipboard and the folder of the exchange file.
// Every hook may be left empty; the variables then answer with a neutral value
// (0, empty text, no object).
#include "vars/VarValue.h"

#include <QString>
#include <cstdint>
#include <functional>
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

struct VarsHooks {
    // The object with this ID on the object list; nullopt when there is none.
    std::function<std::optional<ObjectState>(int32_t id)> objectLookup;
    // One entry per check-box object of the INTERACTION_LIST segment, in list order:
    // whether it is ticked.
    std::function<std::vector<bool>()> interactionCheckBoxes;
    // The outline caption of the current entity (quality-control lines); default: the
    // caption of the outline item at EngineState::CurrentEntityPos.
    std::function<QString()> currentEntityCaption;

    // Score list totals.
    std::function<double()> totalScore;                 // TotalScore
    std::function<double()> possibleScore;              // PossibleScore (score list)
    std::function<double(int32_t option)> optionScore;  // OptionScore
    std::function<double(int32_t option)> optionMaxScore; // OptionMaxScore
    std::function<QString(int32_t element)> scoreAnswer;  // Answer of an element's entry
    // Outline totals (possible scores of the lesson and of an option); default: the
    // outline's PossibleLessonScore / PossibleOptionScore.
    std::function<double()> possibleLessonScore;
    std::function<double(int32_t option)> possibleOptionScore;

    // Section "Variables" of the translation file: the name a lesson text's variable
    // name stands for, or nullopt when the file has none. Asked only while translation
    // is present.
    std::function<std::optional<QString>(const QString& name)> translateVariableName;

    // The Preferences text of the Lesson record with this ID (user variables); default:
    // read from the open lesson store.
    std::function<QString(int32_t id)> preferencesText;

    // The display's colour depth in bits (COLOURS at start-up); default: the primary
    // screen's depth, 24 without a screen.
    std::function<int()> colourDepth;

    // Where the exchange file for external programs lives (a folder ending in "/");
    // default: TempPath.
    std::function<QString()> exchangeFolder;
    // Puts the exchange name on the clipboard (cleared first); default: the
    // application's clipboard when there is one.
    std::function<void(const QString&)> putOnClipboard;
};

// The hooks in force; SetVarsHooks replaces them all.
const VarsHooks& VariableHooks();
void SetVariableHooks(VarsHooks hooks);
// Changes one hook and keeps the others.
VarsHooks& MutableVariableHooks();

} // namespace sx
