/*
 * Runs the helper program in a child process under resource limits, collects its standard output
 * into one buffer and decodes that buffer into tables. Reader walks the buffer with a sticky ok
 * flag: a read past the end clears it and yields zero or empty, so the decoder checks ok() after
 * groups of reads. The limits and the helper path are process-wide statics that each
 * RunStoreReader call reads. Failures to start, time-outs, oversized or garbled output and crashes
 * all become a StoreReadResult carrying ErrCantOpenDatabase, unless the helper sends its own error
 * number.
 */
#include "data/StoreRead.h"

#include "data/StoreWire.h"
#include "platform/SxError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <sys/resource.h>

namespace sx {

namespace {

constexpr int kErrCantOpen = ErrCantOpenDatabase;

StoreReadResult Failed(int number, const QString& description)
{
    StoreReadResult r;
    r.number = number;
    r.description = description;
    return r;
}

// Adds the shared "Can't open database." opening to the reason.
StoreReadResult Damaged(const QString& why)
{
    return Failed(kErrCantOpen, QStringLiteral("Can't open database. ") + why);
}

// Reads the stream with bounds checks on every step.
class Reader {
public:
    // Keeps a pointer into b, not a copy, so b must outlive the Reader.
    explicit Reader(const QByteArray& b) : p_(reinterpret_cast<const unsigned char*>(b.constData())), n_(size_t(b.size())) {}
    bool ok() const { return ok_; }
    size_t left() const { return n_ - i_; }
    size_t pos() const { return i_; }
    // A mismatch leaves both the position and ok_ unchanged, so the caller can try another magic
    // next.
    bool magic(const char (&m)[8])
    {
        if (left() < 8 || std::memcmp(p_ + i_, m, 8) != 0)
            return false;
        i_ += 8;
        return true;
    }
    uint32_t u32()
    {
        if (left() < 4) {
            ok_ = false;
            return 0;
        }
        // Little-endian: the bytes 01 02 00 00 give 0x201, which is 513. The top byte is widened
        // first so that a value of 0x80 or above does not shift into int's sign bit.
        const uint32_t v = p_[i_] | (p_[i_ + 1] << 8) | (p_[i_ + 2] << 16) | (uint32_t(p_[i_ + 3]) << 24);
        i_ += 4;
        return v;
    }
    uint8_t u8()
    {
        if (left() < 1) {
            ok_ = false;
            return 0;
        }
        return p_[i_++];
    }
    // A text's place in the stream (offset, length), for a row to keep.
    std::pair<uint32_t, uint32_t> slice()
    {
        // The length is checked against the bytes left, so a value such as 0xFFFFFFFF in a cut
        // stream fails instead of reading beyond the buffer.
        const uint32_t len = u32();
        if (!ok_ || len > left()) {
            ok_ = false;
            return {0, 0};
        }
        // The offset is from the start of the whole stream, which StoreRow resolves against the
        // shared bytes.
        const std::pair<uint32_t, uint32_t> s{uint32_t(i_), len};
        i_ += len;
        return s;
    }
    QString str()
    {
        const uint32_t len = u32();
        if (!ok_ || len > left()) {
            ok_ = false;
            return {};
        }
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(p_ + i_), qsizetype(len));
        i_ += len;
        return s;
    }

private:
    const unsigned char* p_;
    size_t n_;
    size_t i_ = 0;
    bool ok_ = true;
};

StoreReadResult DecodeFailure(Reader& r)
{
    const uint32_t number = r.u32();
    const QString description = r.str();
    // Only numbers from 1 to 65535 are accepted, and the failure record must be the last thing in
    // the stream.
    if (!r.ok() || r.left() != 0 || number == 0 || number > 65535)
        return Damaged(QStringLiteral("The store reader's answer is garbled."));
    return Failed(int(number), description);
}

StoreReadLimits& Limits()
{
    static StoreReadLimits l;
    return l;
}

QString& ReaderOverride()
{
    static QString p;
    return p;
}

} // namespace

StoreReadResult DecodeStoreStream(const QByteArray& bytes)
{
    Reader r(bytes);
    // An error magic at the very start means the helper failed before sending any table.
    if (r.magic(sxwire::kMagicError))
        return DecodeFailure(r);
    if (!r.magic(sxwire::kMagicTables)) {
        return Damaged(QStringLiteral("The store reader's answer is garbled."));
    }
    StoreReadResult result;
    result.jet = int(r.u32());
    const uint32_t count = r.u32();
    // The Jet flag must be 0 or 1, and there may be at most 64 tables.
    if (!r.ok() || result.jet < 0 || result.jet > 1 || count > 64)
        return Damaged(QStringLiteral("The store reader's answer is garbled."));
    bool complete = true;
    for (uint32_t t = 0; t < count && complete; ++t) {
        StoreTable table;
        table.name = r.str();
        const uint32_t ncols = r.u32();
        // Each column takes at least 5 bytes, each row value at least 4.
        if (!r.ok() || ncols == 0 || ncols > 4096 || size_t(ncols) * 5 > r.left()) {
            complete = false;
            break;
        }
        table.columns.reserve(ncols);
        table.types.reserve(ncols);
        for (uint32_t c = 0; c < ncols; ++c) {
            table.columns.append(r.str());
            table.types.append(r.u8());
        }
        // Each row starts with marker 1 and the table ends with marker 0. Any other marker, or too
        // few bytes for one value per column, leaves the stream incomplete.
        while (r.ok()) {
            const uint8_t mark = r.u8();
            if (!r.ok() || mark == 0)
                break;
            if (mark != 1 || size_t(ncols) * 4 > r.left()) {
                complete = false;
                break;
            }
            QVector<std::pair<uint32_t, uint32_t>> row;
            row.reserve(ncols);
            for (uint32_t c = 0; c < ncols; ++c)
                row.append(r.slice());
            if (!r.ok())
                break;
            table.rows.append(StoreRow(bytes, std::move(row)));
        }
        // A table cut part-way is still appended, but a result that is not complete is never
        // returned.
        if (!r.ok())
            complete = false;
        result.tables.append(std::move(table));
    }
    // Nothing may follow the end magic.
    if (complete && r.magic(sxwire::kMagicEnd) && r.left() == 0)
        return result;
    // The reader met a damaged table after it had begun: its failure record ends the stream.
    const int at = bytes.lastIndexOf(QByteArray(sxwire::kMagicError, 8));
    if (at > 0) {
        const QByteArray record = bytes.mid(at); // the reader points into it: keep it alive
        Reader tail(record);
        tail.magic(sxwire::kMagicError);
        StoreReadResult f = DecodeFailure(tail);
        if (f.number != 0)
            return f;
    }
    return Damaged(QStringLiteral("The store reader's answer is incomplete."));
}

void SetStoreReadLimits(const StoreReadLimits& limits) { Limits() = limits; }
StoreReadLimits CurrentStoreReadLimits() { return Limits(); }

void SetStoreReaderPath(const QString& path) { ReaderOverride() = path; }

QString StoreReaderPath()
{
    if (!ReaderOverride().isEmpty())
        return ReaderOverride();
    // Without a QCoreApplication, the helper is looked for as "./sorvex-storeread" in the current
    // directory.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return (dir.isEmpty() ? QStringLiteral(".") : dir) + QStringLiteral("/sorvex-storeread");
}

StoreReadResult RunStoreReader(const QString& mdbPath, const QStringList& tables)
{
    const StoreReadLimits lim = Limits();
    const QString program = StoreReaderPath();
    // Checked before start, so a missing helper gets its own message rather than a start failure.
    if (!QFileInfo(program).isExecutable())
        return Failed(kErrCantOpen, QStringLiteral("Can't open database. The store reader is missing."));
    qint64 cap = lim.maxOutputBytes;
    if (cap <= 0)
        cap = qMin<qint64>((qint64(64) << 20) + 4 * QFileInfo(mdbPath).size(), qint64(1536) << 20);

    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(QStringList{mdbPath} + tables);
    // Only standard output is read. Input comes from the null device and errors are thrown away.
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    // Converted here so that the child only copies plain values.
    const rlim_t mem = rlim_t(lim.memoryBytes);
    const rlim_t cpu = rlim_t(lim.cpuSeconds);
    // Runs in the child between fork and exec: only async-signal-safe calls.
    proc.setChildProcessModifier([mem, cpu]() {
        struct rlimit r;
        r.rlim_cur = r.rlim_max = mem;
        setrlimit(RLIMIT_AS, &r);
        r.rlim_cur = r.rlim_max = cpu;
        setrlimit(RLIMIT_CPU, &r);
        // A zero core size keeps a crashing helper from writing a core file.
        r.rlim_cur = r.rlim_max = 0;
        setrlimit(RLIMIT_CORE, &r);
    });

    QElapsedTimer clock;
    clock.start();
    proc.start(QIODevice::ReadOnly);
    // Start-up gets at least one second, even when wallMs is smaller.
    if (!proc.waitForStarted(qMax(1000, lim.wallMs)))
        return Failed(kErrCantOpen, QStringLiteral("Can't open database. The store reader cannot be started."));

    // The answer is about as large as the store file: room for it is reserved at once (it
    // is touched only as it fills) and each chunk is read straight into it, so that a
    // large store is neither copied twice nor moved each time the buffer would grow.
    QByteArray out;
    // The reservation never exceeds cap.
    out.reserve(qMin<qint64>(cap, QFileInfo(mdbPath).size() + (qint64(1) << 20)));
    auto readAvailable = [&] {
        const qint64 n = proc.bytesAvailable();
        if (n <= 0)
            return;
        const qsizetype at = out.size();
        // Grows the buffer by what is available and reads into the new tail, then trims to what
        // arrived. A read error (-1) adds nothing.
        out.resize(at + qsizetype(n));
        const qint64 got = proc.read(out.data() + at, n);
        out.truncate(at + qsizetype(qMax<qint64>(got, 0)));
    };
    bool timedOut = false;
    bool tooBig = false;
    for (;;) {
        const qint64 remaining = lim.wallMs - clock.elapsed();
        if (remaining <= 0) {
            timedOut = true;
            break;
        }
        // The wait is at most 250 ms, so the wall-clock limit is checked often.
        const bool more = proc.waitForReadyRead(int(qMin<qint64>(remaining, 250)));
        readAvailable();
        // The cap is checked after each chunk, so out can pass it by one chunk before the child is
        // killed.
        if (out.size() > cap) {
            tooBig = true;
            break;
        }
        // The loop ends only when no data came and the child has exited. Output still buffered is
        // collected after the final wait.
        if (!more && proc.state() == QProcess::NotRunning)
            break;
    }
    if (timedOut || tooBig) {
        proc.kill();
        proc.waitForFinished(5000);
        return Failed(kErrCantOpen, timedOut ? QStringLiteral("Can't open database. Reading the store took too long.")
                                             : QStringLiteral("Can't open database. The store is too large."));
    }
    // Waits for whatever wall time is left, but for at least 100 ms.
    proc.waitForFinished(int(qMax<qint64>(100, lim.wallMs - clock.elapsed())));
    readAvailable();
    // A child still running after that wait is treated as too slow.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
        return Failed(kErrCantOpen, QStringLiteral("Can't open database. Reading the store took too long."));
    }
    // A child ended by a signal, such as one sent when it passes its CPU limit, counts as a
    // damaged file.
    if (proc.exitStatus() != QProcess::NormalExit)
        return Damaged(QStringLiteral("The store reader stopped on this file."));
    const int code = proc.exitCode();
    // Exit 0 is expected with tables and exit 1 with a failure record; any other code counts as
    // damaged.
    if (code != 0 && code != 1)
        return Damaged(QStringLiteral("The store reader failed on this file."));
    StoreReadResult r = DecodeStoreStream(out);
    // Exit code 1 must come with a failure record, so a table stream paired with it counts as
    // garbled.
    if (code == 1 && r.number == 0)
        return Damaged(QStringLiteral("The store reader's answer is garbled."));
    return r;
}

} // namespace sx
