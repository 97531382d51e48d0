#pragma once
// The run's folders, lesson names, learner and start-up switches: filled during
// start-up and read by the whole program until it ends. Folder texts end with "/".
#include <QString>
#include <cstdint>

namespace sx {

struct PlayerSettings {
    QString BaseFolder;    // the program's folder
    QString SorvexPath;
    QString SystemPath;
    QString ProjectPath;
    QString TempPath;
    QString DataPath;
    QString IniName;
    QString RunUser = QStringLiteral("PARSER");
    QString LessonFolder;
    QString LessonFile;    // outline file name, normally "*.svx"
    QString LessonName;    // LessonFile without extension
    QString LearnerFile;
    bool ChosenByDialog = false;
    bool LaunchedForTesting = false;
    bool ErrorLogging = false;
    bool ExitKeyEnabled = false;
    bool SoundDevicePresent = true;
    int32_t ColourCount = 0;
    bool TranslationPresent = false;
    int32_t SavedVolumeLeft = 0;
    int32_t SavedVolumeRight = 0;

    // Shell: the folder that stands for the legacy "Windows folder" (the translation
    // file PARSER.INI and the variable exchange files live there). Empty means the
    // default, WindowsFolderDefault() in shell/Messages.h; ends with "/" when set.
    QString WindowsFolder;
    // Shell: the whole command-line text as the player was given it.
    QString CommandLine;
    // Shell: set once EndIt or End_Lesson has ended the program; start-up stops there.
    bool ProgramEnded = false;
    // Shell: End_Lesson is under way (a second call, from a box it shows or a window
    // closed meanwhile, does nothing); lifted once it has run.
    bool Ending = false;
    // Shell: a window was closed from outside and the end it asks for is on its way.
    bool CloseRequested = false;
    // End of the lesson: End_Lesson was told the lesson was not completed (exit key,
    // time limit); read by lessonkit's trace.
    bool EndedNotCompleted = false;

    // Input: the program that opens the quality-control notes (tester key F7), given the
    // file as its one argument. Empty: the desktop's handler for text files. Read from
    // the settings store's key "TextEditor" when first needed.
    QString TextEditor;
};

// The one PlayerSettings of the process.
PlayerSettings& Settings();
// Back to a fresh record (tests, and lessonkit between runs).
void ResetSettings();

} // namespace sx
