#pragma once
// The lesson window's own mouse handling: hot spots and drag pieces have no events of
// their own, so the window's press, move, release and double click find them under the
// pointer; a click on anything else ends a waiting pause, cuts a video, media object or
// sound short, leaves a loop, or answers an any-click interaction. All coordinates are
// twips of the lesson window.
#include "display/ObjectList.h"

#include <QString>
#include <cstdint>

namespace sx {

class DragDropClass;

// The drag in progress and the re-entry guards of the handlers (one record).
struct DragStateRecord {
    ObjectPtr CurrentDragObject;      // the piece under the last left press; null: none
    bool DragMode = false;            // a drag is in progress
    float DragX = 0, DragY = 0;       // pointer offset from the piece's corner at the press
    float PressX = 0, PressY = 0;     // pointer position at the press
    bool InPress = false;             // the press handler runs
    bool PendingRelease = false;      // a release arrived while the press handler ran
    float PendingX = 0, PendingY = 0;
    bool InRelease = false;           // the release handler runs (moves do nothing)
    bool InMove = false;              // re-entry guard of the move handler
    bool DoubleClick = false;         // set by the double click, used by the next release
    bool MouseOverBusy = false;       // re-entry guard of MouseOverObject
    bool DragPointerShown = false;    // the drag pointer is up
    int32_t SelectedDragObject = -1;  // the drag piece that shows its selected picture; -1 none
    QString MouseOverID;              // the ID last entered; "-1" after leaving; empty at start
    bool DownloadAbort = false;       // Escape while files load: a fetch being waited for is abandoned
};
DragStateRecord& DragState();
void ResetDragState();

// Buttons of the mouse handlers.
constexpr int LeftButton = 1;
constexpr int RightButton = 2;

// The topmost visible entry of kind lookFor (-1: 24) of the current list's segment under
// the point; else the lowest visible entry of the priority kind (-1: none) under it; else null.
ObjectPtr Which_Object_Clicked(float x, float y, int lookFor, int priorityKind);
// The ID of the topmost visible hot spot or piece under the point in the foreground,
// interaction and menu-interaction segments (in that order), or empty text.
QString Which_Object_Over(float x, float y);
// Whether a point (taken to whole twips) lies on an entry's rectangle.
bool PointOnObject(LessonObject& entry, float x, float y);

// The window's events (button 1 left, 2 right; shift 1 Shift, 2 Ctrl, 4 Alt).
void Form_MouseDown(int button, int shift, float x, float y);
void Form_MouseMove(int button, int shift, float x, float y);
void Form_MouseUp(int button, int shift, float x, float y);
void Form_DblClick();

void HotSpot_MouseDown(const QString& id, int button, int shift, float x, float y);
void HotSpot_Click(const QString& id);
void HotSpot_DblClick1(const QString& id);
void MouseOverObject(const QString& id);
void MouseExit();

// The current video stopped by a key (input 0) or the mouse (input 1): true when stopped.
bool CancelVideoByInput(int input);
// Whether the current video or media object may be interrupted by the input, or by a
// navigation button (type 2) with a moving-back text.
bool InterruptVideo(int input, int buttonType, const QString& buttonText);
// Forgets the piece last pressed (the interaction list is removed).
void RemoveCurrentDragObject();
// The piece's control back to the piece's size.
void Reset_Size(DragDropClass& piece);

// Process_HotSpot (ID text, kind, value; null: the object's own): a click, double click,
// drop or mouse-over response. A running loop takes it as a click; a pause, sound, video
// or media object that it cuts short moves the list handler on (or, for a navigation
// object that does not say NEXT and a menu option, raises the interaction); otherwise the
// interaction of the object is raised. The click mark is cleared.
void Process_HotSpot(const QString& id, int16_t kind = 32, const QString* value = nullptr);

} // namespace sx
