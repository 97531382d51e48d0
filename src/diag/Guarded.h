#pragma once
// The error rules of the player's operations, in one place.
//
//  - LoggedStep: an operation that meets an error logs it under its own name and the
//    caller goes on (the usual rule). Answers false when the step failed.
//  - LoggedOr: the same for a step with a result; the fallback when it failed.
//  - LoggedStepUnless: the same, where one error number is expected and not logged.
//  - SkipError5: within an operation, an "Invalid procedure call or argument" skips
//    just the step that raised it; any other error ends the operation as before.
//  - IgnoringErrors: the few places where the player's rule is that an error is
//    ignored (a control that is already gone, a file that may be missing). Nothing is
//    logged. IgnoringErrorsOr gives a fallback result.
#include "diag/Logs.h"
#include "platform/SxError.h"

#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

namespace sx {

// The operation's name for the log: a text, or a function that makes it. A function is
// called only when an error is met, so a name built from what the operation found (the
// object it reached, the file it loaded) is exact and costs nothing when all goes well.
template <typename Proc>
QString ProcName(Proc&& proc)
{
    if constexpr (std::is_invocable_v<Proc>)
        return std::forward<Proc>(proc)();
    else
        return QString(std::forward<Proc>(proc));
}

template <typename Proc, typename Step>
bool LoggedStep(Proc&& proc, Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& e) {
        LogError(ProcName(std::forward<Proc>(proc)), e); // an SxError keeps its number
    }
    return false;
}

// The result has the step's type; the fallback is converted to it.
template <typename Proc, typename T, typename Step>
auto LoggedOr(Proc&& proc, T fallback, Step&& step) -> decltype(step())
{
    try {
        return std::forward<Step>(step)();
    } catch (const std::exception& e) {
        LogError(ProcName(std::forward<Proc>(proc)), e); // an SxError keeps its number
    }
    return fallback;
}

// LoggedStep, but the error with this number is expected there and not logged.
template <typename Proc, typename Step>
bool LoggedStepUnless(int expectedNumber, Proc&& proc, Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const SxError& e) {
        if (e.number() != expectedNumber)
            LogError(ProcName(std::forward<Proc>(proc)), e);
    } catch (const std::exception& e) {
        LogError(ProcName(std::forward<Proc>(proc)), e);
    }
    return false;
}

template <typename Step>
void SkipError5(Step&& step)
{
    try {
        std::forward<Step>(step)();
    } catch (const SxError& e) {
        if (e.number() != ErrInvalidCall)
            throw;
    }
}

template <typename Step>
void IgnoringErrors(Step&& step) noexcept
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// IgnoringErrors for a step with a result: the fallback when it failed.
template <typename T, typename Step>
auto IgnoringErrorsOr(T fallback, Step&& step) noexcept -> decltype(step())
{
    try {
        return std::forward<Step>(step)();
    } catch (...) {
    }
    return fallback;
}

} // namespace sx
