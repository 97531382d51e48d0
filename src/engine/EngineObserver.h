#pragma once
// EngineObserver lets a tool watch the run (lessonkit's trace): each watcher is called
// after the engine has acted and never changes what it does.
#include <QString>
#include <cstdint>
#include <functional>

namespace sx {

// Watchers of the run (the calls are made after the engine has acted).
struct EngineObserver {
    std::function<void(int pos, int32_t id, int type)> entity;   // an entity is set up
    std::function<void(int list)> list;                         // a list starts to run
    std::function<void(int list)> wait;                         // the interaction is awaited
    std::function<void(int code)> step;                         // Get_Next_Entity starts
    std::function<void()> tick;                                 // a tick or step has ended
    std::function<void(int from, int to)> composed;             // pending objects are shown
    std::function<void(int kind)> pause;                        // a pause started (its type)
    std::function<void(const QString& text, const QString& title, int answer)> message;
    std::function<void(const QString& answer, int attempt)> answer;  // answer formed, attempt counted
    // The judgement is made: the chosen Response_ID (-1 when none matched), its REPEAT
    // code and its score.
    std::function<void(int32_t responseId, int repeat, double score)> response;
    // A change action was applied to an object or undone (`original`: the object changed,
    // or an object a show/hide action hid or showed).
    std::function<void(int32_t changeId, int32_t original, bool undo)> change;
    // A play of a sound, video or media clip started ("start"), ended by itself ("end") or
    // was stopped ("stop"); each repeat of a play count is a new start and end.
    std::function<void(int32_t id, const QString& file, const QString& event)> sound;
    // The end of the lesson has stopped the engine (the variables are still there).
    std::function<void()> ending;
};
EngineObserver& Observer();

} // namespace sx
