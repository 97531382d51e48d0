/*
 * Keeps one volume for the whole player and a list of outputs. Each output stores its lesson level
 * as a property and plays at that level times the player volume. A new player volume rescales
 * every output that still exists.
 */
#include "media/PlayerVolume.h"

#include <QAudioOutput>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace sx {

namespace {

constexpr const char* LessonLevel = "sxLessonLevel";

float g_volume = 1.0f;
QVector<QPointer<QAudioOutput>> g_outputs;

} // namespace

float PlayerVolume() { return g_volume; }

void SetPlayerVolume(float level)
{
    g_volume = std::clamp(level, 0.0f, 1.0f);
    // Destroyed outputs leave null guards, so they are dropped before the loop dereferences the
    // rest.
    g_outputs.removeAll(nullptr);
    for (const QPointer<QAudioOutput>& o : g_outputs)
        o->setVolume(o->property(LessonLevel).toFloat() * g_volume);
}

void SetOutputVolume(QAudioOutput* output, float lessonLevel)
{
    if (!output)
        return;
    output->setProperty(LessonLevel, lessonLevel);
    output->setVolume(lessonLevel * g_volume);
    g_outputs.removeAll(nullptr);
    if (!g_outputs.contains(output))
        g_outputs.append(output);
}

} // namespace sx
