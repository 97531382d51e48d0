#pragma once
// Seams to the parts of the player that the objects, the object list and the list
// loader call but do not own: the display of an object, hiding with undo, sounds, the
// undo masks, the drag in progress, text substitution, resource download and the
// answer kind. Each has a neutral default; the owning module installs the real one.
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

class LessonObject;

struct RemovalDecision {
    bool goes = false;
    bool addedAtCurrentEntity = false; // the first case of the removal test
};

struct ObjectHooks {
    // Display_Object (position) — redraws an object after a change.
    std::function<void(int position)> DisplayObject;
    // Set_File (object) — reloads the object's file into its control without showing it.
    std::function<void(LessonObject& object)> SetFile;
    // HideObject (position) — takes an object off the screen's bookkeeping.
    std::function<void(int position)> HideObject;
    // Stop_Sound / Stop_Midi (force) and whether the entry is the current sound / MIDI object.
    std::function<bool(const LessonObject& object)> IsCurrentSound;
    std::function<bool(const LessonObject& object)> IsCurrentMidi;
    std::function<void(bool force)> StopSound;
    std::function<void(bool force)> StopMidi;
    // RemoveCurrentDragObject — drops the drag in progress.
    std::function<void()> RemoveCurrentDragObject;
    // Undo masks: SetMaskArray (first, last, flag), CheckMaskArray, SetHeavyDutyMaskArray,
    // and the removal test of a background position (mode flag).
    std::function<void(int first, int last, bool flag)> SetMaskArray;
    std::function<void(int first, int last)> CheckMaskArray;
    std::function<void(int first, int last)> SetHeavyDutyMaskArray;
    std::function<RemovalDecision(int position, bool flag)> RemovalTest;
    // RemoveNonExistantChanges (log, position).
    std::function<QString(const QString& log, int position)> RemoveNonExistantChanges;
    // Text substitution of variables in a shown text.
    std::function<QString(const QString& text)> Substitute;
    // A resource file name that a web lesson must fetch.
    std::function<void(const QString& name)> AnnounceResource;
    // Background download pause / resume around list loading.
    std::function<void()> PauseDownload;
    std::function<void()> ResumeDownload;
    // The object read from an interaction list updates AnswerKind.
    std::function<void(LessonObject& object)> UpdateAnswerKind;

    // Events of the entry objects' controls (fields, check boxes, radio buttons).
    // A key that a field passes on to the lesson window's key handling, marked as coming
    // from a field (Windows key code, shift state); true when the window acted on the
    // key, so that the field does not act on it too. Empty: the field keeps the key.
    std::function<bool(int keyCode, int shift)> FieldKeyToForm;
    // Ends the lesson as the exit key does.
    std::function<void()> ExitKey;
    // CancelVideoByInput (input: 0 key, 1 mouse): true when a playing video was stopped.
    std::function<bool(int input)> CancelVideoByInput;
    // Hides a shown mouse-over tip.
    std::function<void()> HideTip;
};

// The process-wide hooks (defaults do nothing / answer neutrally).
ObjectHooks& Hooks();
void ResetHooks();

} // namespace sx
