#pragma once
// Files that a lesson or its learner names (outline, store, pictures, packages, the
// learner file, INI files) are opened only when they are regular files. A named pipe or
// a device in their place would block open(2) until a writer or the hardware answers, for
// ever; here the name is checked first, opened with O_NONBLOCK (so that even a pipe or
// device put in its place meanwhile cannot block), checked again on the open descriptor,
// and only then set back to ordinary blocking reads and writes.
//
// Plain POSIX without Qt: the store reader program uses it as well.
#include <sys/types.h>

namespace sx {

// A descriptor (close-on-exec) of the regular file `path`, opened with `flags` (O_RDONLY,
// or O_WRONLY / O_RDWR with O_APPEND, O_CREAT, ...; `mode` for a file that O_CREAT makes).
// -1 when it cannot be opened or is not a regular file; errno then says why (EISDIR for a
// folder, EINVAL for a pipe, device or socket).
int OpenRegularFile(const char* path, int flags, mode_t mode = 0644);

// True when `path` names a regular file (after links).
bool IsRegularFile(const char* path);

} // namespace sx
