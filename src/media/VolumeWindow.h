#pragma once
// The volume window `Sound`: a small black window at the lesson window's bottom-right
// corner with one vertical slider (top is loud), through which the learner sets the
// loudness of the computer's speakers from inside a lesson. It sets the master volume of
// the first mixer (platform/Mixer.h) or, on a computer without one, the volume of
// everything the player itself plays (PlayerVolume.h). The value the learner leaves is
// offered again the next time, for the rest of the run.
#include <QDialog>

class QSlider;

namespace sx {

class VolumeMixer;

class SoundWindow : public QDialog {
    Q_OBJECT
public:
    // The slider runs from the mixer's minimum (bottom) to half its maximum (top); a
    // value v sets the volume to 2 v.
    SoundWindow(QWidget* lessonWindow, VolumeMixer& mixer, long maximum);
    QSlider* vsVolume = nullptr;
    // Puts the window's bottom-right corner on the lesson window's.
    void PlaceAtCorner();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Moved(int value);
    QWidget* lesson_;
    VolumeMixer& mixer_;
};

// Opens the volume window modally over the lesson window, when the computer has a sound
// output (waveOutputDevices above 0); returns when the learner closes it.
void OpenVolumeWindow(int waveOutputDevices);
// The slider value the learner left (0 until the window first opened).
int RememberedVolume();
// A fresh run (tests).
void ResetRememberedVolume();

} // namespace sx
