#include "JetOriginRecord.h"

#include "FileLock.h"
#include "JetBigEndian.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetSideFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace jet::detail {

namespace {

constexpr int kWalLine = 134;
constexpr int kJournalLine = 70;
constexpr int kFileLine = 4 + 4 * 17 + 33 + 33 + 17;
constexpr int kFormatLine = 9;
constexpr int kWalAt = 0;
constexpr int kJournalAt = kWalLine;
constexpr int kFileAt = kWalLine + kJournalLine;
constexpr int kFormatAt = kFileAt + kFileLine;
static_assert(kFormatAt + kFormatLine == kOriginRecordSize);

const char kFormat[] = "zapis v3\n";
static_assert(sizeof(kFormat) - 1 == kFormatLine);

const char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};

bool isHex(const QByteArray& s)
{
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return !s.isEmpty();
}

const char* tagOf(LogKind kind)
{
    return kind == LogKind::Wal ? "wal " : "jrn ";
}

int hexLengthOf(LogKind kind)
{
    return kind == LogKind::Wal ? 64 : 32;
}

off_t recordAt(int at)
{
    return off_t(lockFileMark().size() + at);
}

void putLine(int fd, int at, const QByteArray& line)
{
    if (::pwrite(fd, line.constData(), size_t(line.size()), recordAt(at)) != ssize_t(line.size()))
        ignoreErrno("a line not written leaves the log of unknown origin, which the route then decides on");
}

// A log line "<tag> <previous or dashes> <current>\n" read strictly: previous is empty when the
// current header stands alone. False when the line is not exactly such.
bool parseLogLine(const QByteArray& line, LogKind kind, QByteArray& previous, QByteArray& current)
{
    const int hexLength = hexLengthOf(kind);
    if (line.size() != 4 + 2 * hexLength + 2 || !line.startsWith(tagOf(kind)) ||
        line.at(4 + hexLength) != ' ' || !line.endsWith('\n'))
        return false;
    previous = line.mid(4, hexLength);
    current = line.mid(5 + hexLength, hexLength);
    if (previous == QByteArray(hexLength, '-'))
        previous.clear();
    else if (!isHex(previous) || previous == current)
        return false;
    return isHex(current);
}

QByteArray digestField(const std::optional<ContentDigest>& d)
{
    return d ? d->toHex() : QByteArray(32, '-');
}

// "<tag> <dev> <inode> <size> <mtime ns> <digest> <untouched> <-wal's end>\n": 16 hex each, the digests
// 32; a digest not known and the end of a log not named are dashes.
QByteArray fileLine(const FileState& s)
{
    return QByteArray(s.writing ? "zap " : "baz ") + hex16(s.dev) + ' ' + hex16(s.ino) + ' ' + hex16(s.size) +
           ' ' + hex16(s.mtime) + ' ' + digestField(s.digest) + ' ' + digestField(s.untouched) + ' ' +
           (s.walEnd > 0 ? hex16(quint64(s.walEnd)) : QByteArray(16, '-')) + '\n';
}

bool parseFileLine(const QByteArray& line, FileState& s)
{
    if (line.size() != kFileLine || !(line.startsWith("baz ") || line.startsWith("zap ")) ||
        !line.endsWith('\n'))
        return false;
    s = FileState();
    s.writing = line.startsWith("zap ");
    quint64* fields[] = {&s.dev, &s.ino, &s.size, &s.mtime};
    for (int i = 0; i < 4; ++i) {
        const QByteArray hex = line.mid(4 + 17 * i, 16);
        if (!isHex(hex) || line.at(4 + 17 * i + 16) != ' ')
            return false;
        bool ok = false;
        *fields[i] = hex.toULongLong(&ok, 16);
        if (!ok)
            return false;
    }
    const auto digest = [&](int at, std::optional<ContentDigest>& out) {
        const QByteArray field = line.mid(at, 32);
        if (line.at(at + 32) != ' ')
            return false;
        if (field == QByteArray(32, '-'))
            return true;
        out = ContentDigest::fromHex(field);
        return out.has_value();
    };
    constexpr int kDigestAt = 4 + 4 * 17;
    if (!digest(kDigestAt, s.digest) || !digest(kDigestAt + 33, s.untouched))
        return false;
    // Only a write announced names the blocks it leaves alone; only a checkpoint its -wal's end.
    const QByteArray end = line.mid(kDigestAt + 66, 16);
    if (end == QByteArray(16, '-'))
        return !s.untouched || s.writing;
    bool ok = false;
    s.walEnd = qint64(end.toULongLong(&ok, 16));
    return s.writing && s.untouched && isHex(end) && ok && s.walEnd >= 32;
}

} // namespace

QByteArray logFingerprint(LogKind kind, const char* head, qint64 n, bool written)
{
    if (kind == LogKind::Wal) {
        if (n < 32 ||
            !(std::memcmp(head, "\x37\x7f\x06\x82", 4) == 0 || std::memcmp(head, "\x37\x7f\x06\x83", 4) == 0))
            return QByteArray();
        return QByteArray(head, 32).toHex();
    }
    // SQLite writes a journal's header with its magic zeroed and puts the magic and the record count
    // (bytes 0 to 11) in when it syncs the journal; the rest (its nonce, initial page count, sector and
    // page size) stays.
    if (n < 28)
        return QByteArray();
    const bool magic = std::memcmp(head, kJournalMagic, 8) == 0;
    const QByteArray rest(head + 12, 16);
    if (!(magic || (written && QByteArray(head, 8).count('\0') == 8)) || rest.count('\0') == rest.size())
        return QByteArray(); // a journal zeroed once its transaction ended is no header
    return rest.toHex();
}

QByteArray foundLogFingerprint(const QString& path, LogKind kind)
{
    const QByteArray head = fileHead(path, kind == LogKind::Wal ? 32 : 28);
    return logFingerprint(kind, head.constData(), head.size(), false);
}

FileState stateOf(const struct stat& st)
{
    FileState s;
    s.dev = quint64(st.st_dev);
    s.ino = quint64(st.st_ino);
    s.size = quint64(st.st_size);
    s.mtime = mtimeNs(st);
    return s;
}

bool sameContent(const FileState& s, const struct stat& st)
{
    return s.size == quint64(st.st_size) && s.mtime == mtimeNs(st);
}

std::optional<ContentDigest> knownDigest(const FileState* line, const char* path, const struct stat& st)
{
    if (line && line->digest && sameContent(*line, st))
        return line->digest;
    return keptDigest(path, st);
}

bool wholeRecord(int fd)
{
    const QByteArray& mark = lockFileMark();
    struct stat st;
    QByteArray head(mark.size(), '\0');
    QByteArray format(kFormatLine, '\0');
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == recordAt(kOriginRecordSize) &&
           ::pread(fd, head.data(), size_t(head.size()), 0) == ssize_t(head.size()) && head == mark &&
           ::pread(fd, format.data(), size_t(kFormatLine), recordAt(kFormatAt)) == kFormatLine &&
           format == QByteArray(kFormat);
}

std::optional<std::vector<quint32>> freeLeaves(const PageReader& page, quint32 pages)
{
    const QByteArray first = page(1);
    if (first.size() < 100)
        return std::nullopt;
    const auto* head = reinterpret_cast<const uchar*>(first.constData());
    quint32 trunk = be32(head + 32);
    const quint32 count = be32(head + 36);
    std::vector<quint32> leaves;
    std::set<quint32> trunks;
    while (trunk != 0) {
        if (trunk > pages || !trunks.insert(trunk).second || trunks.size() > count)
            return std::nullopt;
        const QByteArray t = page(trunk);
        const auto* b = reinterpret_cast<const uchar*>(t.constData());
        const quint32 n = t.size() >= 8 ? be32(b + 4) : ~quint32(0);
        if (n > quint32(t.size() / 4 - 2))
            return std::nullopt;
        for (quint32 i = 0; i < n; ++i) {
            const quint32 leaf = be32(b + 8 + 4 * i);
            if (leaf == 0 || leaf > pages)
                return std::nullopt;
            leaves.push_back(leaf);
        }
        trunk = be32(b);
    }
    if (trunks.size() + leaves.size() != count)
        return std::nullopt;
    return leaves;
}

std::optional<ContentDigest> digestOfPages(const BlockReader& read, const std::vector<quint32>& pages,
                                           int pageSize)
{
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    ContentDigest sum;
    for (const quint32 p : pages) {
        const std::optional<ContentDigest> d =
            digestRange(read, quint64(p - 1) * perPage, quint64(p) * perPage);
        if (!d)
            return std::nullopt;
        sum += *d;
    }
    return sum;
}

int openRecord(const char* lockPath)
{
    const int fd = ::open(lockPath, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const QByteArray& mark = lockFileMark();
    QByteArray head(mark.size(), '\0');
    if (fd < 0) {
        if (errno != EACCES && errno != EPERM)
            return -1;
        // Unreadable too, or marked as this layer marks its lock files: one of this layer's.
        const int read = ::open(lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        const bool layer = read < 0 ||
                           ::pread(read, head.data(), size_t(head.size()), 0) != ssize_t(head.size()) ||
                           mark.startsWith(head);
        if (read >= 0)
            ::close(read);
        return layer ? kUnrecorded : -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::pread(fd, head.data(), size_t(head.size()), 0) != ssize_t(head.size()) || head != mark) {
        ::close(fd);
        return -1;
    }
    if (st.st_size < recordAt(kOriginRecordSize))
        putLine(fd, kFormatAt, QByteArray(kFormat));
    return fd;
}

bool readFileLine(int fd, FileState& s)
{
    QByteArray line(kFileLine, '\0');
    return ::pread(fd, line.data(), size_t(kFileLine), recordAt(kFileAt)) == kFileLine &&
           parseFileLine(line, s);
}

void writeFileLine(int fd, const FileState& s)
{
    putLine(fd, kFileAt, fileLine(s));
}

bool readLogLine(int fd, LogKind kind, QByteArray& previous, QByteArray& current)
{
    const int length = kind == LogKind::Wal ? kWalLine : kJournalLine;
    QByteArray line(length, '\0');
    return ::pread(fd, line.data(), size_t(length), recordAt(kind == LogKind::Wal ? kWalAt : kJournalAt)) ==
               length &&
           parseLogLine(line, kind, previous, current);
}

void writeLogLine(int fd, LogKind kind, const QByteArray& previous, const QByteArray& current)
{
    const int hexLength = hexLengthOf(kind);
    putLine(fd, kind == LogKind::Wal ? kWalAt : kJournalAt,
            QByteArray(tagOf(kind)) + (previous.isEmpty() ? QByteArray(hexLength, '-') : previous) + ' ' +
                current + '\n');
}

void syncRecord(int fd)
{
    if (::fdatasync(fd) != 0)
        ignoreErrno(
            "a record lost with the machine leaves the log of unknown origin, which the route decides on");
}

} // namespace jet::detail
