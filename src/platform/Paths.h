#pragma once
// File names that come from outside (lesson texts, records, zip entries, the
// command line, the learner file) are joined under a folder here and nowhere
// else. Lessons were made on Windows: "\" and "/" both separate, and names are
// matched without regard to case, as Windows would, inside the folder only.
#include <QString>
#include <optional>

namespace sx {

// Folder text with one trailing "/" ("" stays "").
QString WithSlash(const QString& folder);

// Joins an outside name under `folder`. The name may use "\" or "/" and any letter
// case; each component is matched case-insensitively against what exists (an exact
// match wins), and components that do not exist are kept as written. Absolute names,
// drive letters, "..", and anything that would leave the folder are refused: the
// result is std::nullopt. Symbolic links inside the folder that point outside it are
// refused too.
std::optional<QString> JoinInside(const QString& folder, const QString& name);

// Same, throwing SxError(ErrBadFileName) instead of returning nullopt.
QString JoinInsideOrThrow(const QString& folder, const QString& name);

// True when `name` is a plain file-name component: not empty, no "/" or "\", not "."
// or "..", no NUL, no drive colon.
bool IsPlainFileName(const QString& name);

// The last component of a name split on "/" and "\" (a zip entry name, say).
QString LastComponent(const QString& name);

} // namespace sx
