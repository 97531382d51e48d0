#pragma once
// Navigation buttons and menus: the move a navigation button names, the exit question,
// the navigation buttons hidden while a menu is shown, and the tick picture of a
// completed option's menu button. (A menu option button's choice is an interaction.)
#include <QString>
#include <cstdint>

namespace sx {

class LessonObject;

// A navigation button was chosen: its value names the move ("NEXT", "BACK", a step code, ...).
// Compared upper-cased: NEXT judges the element with the answer "Next"; BACK and PREVIOUS
// step back (2); TO PREVIOUS MENU (5); TO MAIN MENU (6); SKIP (4); EXIT asks first (when the
// lesson's ShowExitMessage is on) and exits (7); a number above 0 is the step code itself;
// anything else shows message 13 and continues (1).
void Navigate(const QString& value);

// Hides the visible navigation buttons on the object list: NEXT, PREVIOUS and BACK always;
// TO PREVIOUS MENU and TO MAIN MENU only when includeMenuButtons is set or the current
// option is the main menu (outline position 1). Each one hidden is remembered.
void Hide_Navigation_Buttons(bool includeMenuButtons);
// Shows again every navigation button hidden by Hide_Navigation_Buttons that is still on
// the object list, and forgets them all.
void RestoreNavigationButtons();

// The menu tick of a main or image button (CheckForButtonID): a main button's first frame
// becomes its MenuTickImage (frames reloaded when next drawn); an image button shows the
// MenuTickImage on its control.
void ShowMenuTick(LessonObject& button);

} // namespace sx
