// sorvex-storeread FILE.mdb [TABLE...]: reads the four lesson tables of a lesson store (or
// the tables named) and writes them to standard output (see data/StoreWire.h). The player runs this in a child
// process with limits, so that a damaged or hostile file cannot harm it.
// Exit status: 0 tables written, 1 failure record written, 2 usage.
#include "StoreReadCore.h"

#include "data/StoreWire.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(const char* data, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        len -= size_t(n);
    }
    return true;
}

int Fail(const sxstore::Failure& f)
{
    const std::string rec = sxstore::FailureRecord(f);
    WriteAll(rec.data(), rec.size());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: sorvex-storeread FILE.mdb [TABLE...]\n", stderr);
        return 2;
    }
    // Nothing the player had open is of use here: drop every inherited descriptor but the
    // standard three before the file is touched.
    ::close_range(3, ~0U, 0);
    const char* path = argv[1];
    // A regular file only: a named pipe or a device in its place would block the open.
    const int fd = sx::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return Fail({3024, "Couldn't find file."});
    unsigned char header[0x18 + 128] = {};
    size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::pread(fd, header + got, sizeof header - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }

    sxstore::Failure failure;
    int jet = 0;
    if (!sxstore::CheckHeader(header, got, jet, failure))
        return Fail(failure);

    // The file is mapped and read from memory: the library then reads its pages without a
    // system call each. A file too large to map (the address space is limited) is read
    // through the file instead.
    // The same open file throughout: the library's own open goes through the descriptor's
    // name, never through the path again.
    MdbHandle* mdb = nullptr;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED)
            mdb = mdb_open_buffer(map, size_t(st.st_size), MDB_NOFLAGS);
    }
    if (!mdb) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        mdb = mdb_open(self.c_str(), MDB_NOFLAGS);
    }
    ::close(fd);
    if (!mdb)
        return Fail({3049, "Can't open database."});
    // A larger pipe to the player takes a large store in far fewer hand-overs (the usual
    // 64 KB wakes the player some eight hundred times for 50 MB). Where it cannot grow,
    // nothing changes.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    const bool ok = argc == 2 ? sxstore::ReadLessonTables(mdb, jet, WriteAll, failure)
                              : sxstore::ReadTables(mdb, jet, std::vector<std::string>(argv + 2, argv + argc),
                                                    WriteAll, failure);
    // The process ends here; the library's handle is left to the operating system.
    if (!ok)
        return Fail(failure);
    return 0;
}
