#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sx {

namespace {

int NotRegular(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

} // namespace

bool IsRegularFile(const char* path)
{
    struct stat st {};
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const char* path, int flags, mode_t mode)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // Before the open: a name that exists must be a regular file (a missing one may be
    // made by O_CREAT, and is a regular file then).
    struct stat st {};
    if (::stat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = NotRegular(st);
            return -1;
        }
    } else if (!(flags & O_CREAT)) {
        return -1; // errno from stat
    }
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // After the open: what was opened is what counts.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int why = opened.st_mode != 0 ? NotRegular(opened) : errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

} // namespace sx
