#pragma once
// What the run loop and the list handler call in parts of the engine and display that
// are built on their own (the composed display, the response handler, navigation
// buttons, random options, scoring, undo masks), as plain hooks. Each part installs its
// own when it is there; an empty hook takes the neutral way written beside it.
// EngineObserver lets a tool watch the run (lessonkit's trace).
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

class LessonObject;
class ElementClass;

struct EngineSeams {
    // Display_Composed_Objects (out all-shown, unfreeze at end). Empty: each pending
    // object that passes its condition (and, in RESPONSEACTION_LIST, belongs to the
    // current response) is shown by DisplayObject.
    std::function<void(bool& shown, bool unfreezeAtEnd)> DisplayComposedObjects;
    // Display_Object (position, no-effect flag). Empty: the object is activated and
    // marked displayed.
    std::function<void(int position, bool noEffect)> DisplayObject;
    // Response_Handler (move on when nothing matches). Empty: nothing matches; an option
    // gets CurrentList = RESPONSEACTION_LIST and the run loop continues (code 0).
    std::function<void(bool moveOn)> ResponseHandler;
    // Hide_Navigation_Buttons (all) and RestoreNavigationButtons (navigation buttons).
    std::function<void(bool all)> HideNavigationButtons;
    std::function<void()> RestoreNavigationButtons;
    // RandomOptionBuild: chooses and orders the children of the current random option.
    std::function<void()> RandomOptionBuild;
    // ToggleButtons_Enabled (on), IsButton (object): the interaction's buttons.
    std::function<void(bool on)> ToggleButtonsEnabled;
    std::function<bool(LessonObject& object)> IsButton;
    // Reset_List (list) and CheckConditionalInteractions: repeat of an interaction.
    std::function<void(int list)> ResetList;
    std::function<void()> CheckConditionalInteractions;
    // RemoveObjectsAddedToForeground (flag) and MaskAllButLastChange (undo masks).
    std::function<void(bool flag)> RemoveObjectsAddedToForeground;
    std::function<void()> MaskAllButLastChange;
    // Scoring: the statistics file; the score entries of an option removed; the score
    // entry of the element set up; an option's score (flow-control caption).
    std::function<void()> WriteStatistics;
    std::function<void(int32_t optionId)> RemoveOptionScores;
    std::function<void(const ElementClass& element)> ElementScoreEntry;
    std::function<double(int32_t optionId)> OptionScore;
    // The number of hypertext links of a rich-text object (UboundHyperText).
    std::function<int(LessonObject& object)> HyperTextCount;
    // Enables (true) or disables (false) the rich-text objects around a pause.
    std::function<void(bool on)> RichTextEnabled;
    // The learner's time-out, the option and lesson time limits (timer handlers).
    std::function<void()> TimeoutTimerFired;
    std::function<void()> OptionTimerFired;
    std::function<void()> LessonTimerFired;
    // The lesson form takes the focus and previews keys (on) or not.
    std::function<void(bool preview)> FormKeyPreview;
    // CheckForButtonID: a main or image button shows its menu tick picture.
    std::function<void(LessonObject& button)> ShowMenuTick;
    // Labels: whether the label's text follows its variables (UpdateText), and its text
    // substituted again while it is not visible. Empty: no label follows its variables.
    std::function<bool(LessonObject& label)> LabelUpdatesText;
    std::function<void(LessonObject& label)> SubstituteLabelText;
    // A label's control caption set back to its original text (rewind to a divider).
    std::function<void(LessonObject& label)> RestoreLabelText;
    // The sound controls: the current sound (first control) and MIDI (second control),
    // whether each plays, and stopping one (audio type 2 MP3, 1 second control, else first).
    std::function<LessonObject*()> CurrentSound;
    std::function<LessonObject*()> CurrentMidi;
    std::function<void(LessonObject& sound, int control)> StopSoundControl;
    std::function<void()> StopClickSound;
    // The mouse pointer: hourglass (true) or default (false).
    std::function<void(bool busy)> BusyPointer;
};
EngineSeams& Seams();

// Watchers of the run (the calls are made after the engine has acted).
struct EngineObserver {
    std::function<void(int pos, int32_t id, int type)> entity;   // an entity is set up
    std::function<void(int list)> list;                         // a list starts to run
    std::function<void(int list)> wait;                         // the interaction is awaited
    std::function<void(int code)> step;                         // Get_Next_Entity starts
    std::function<void()> tick;                                 // a tick or step has ended
    std::function<void(int kind)> pause;                        // a pause started (its type)
    std::function<void(const QString& text, const QString& title, int answer)> message;
    std::function<void(const QString& answer, int attempt)> answer;  // answer formed, attempt counted
    // The judgement is made: the chosen Response_ID (-1 when none matched), its REPEAT
    // code and its score.
    std::function<void(int32_t responseId, int repeat, double score)> response;
};
EngineObserver& Observer();

} // namespace sx
