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
#include <optional>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace jet::detail {

namespace {

// This format's record, after the lock file's mark: the format line first, then the lines at fixed places.
constexpr int kFormatLine = 9;
constexpr int kWalLine = 134;
constexpr int kJournalLine = 70;
constexpr int kFileLine = kFileLineSize;
constexpr int kFormatAt = 0;
constexpr int kWalAt = kFormatLine;
constexpr int kJournalAt = kWalAt + kWalLine;
constexpr int kFileAt = kJournalAt + kJournalLine;
static_assert(kFileAt == kFileLineAt && kFileAt + kFileLine == kOriginRecordSize);
// The record and the mark before it lie within the file's first sector.
static_assert(kOriginRecordSize + 32 <= 512);
// After them, once a reader learned the digest of the content a settled file line names without one: that
// content's digest, with its witness (written by the reader alone, so that it never meets another line's
// writer; it counts only where the file line names the same content).
constexpr int kLearnedLine = 4 + 5 * 17 + 33;
constexpr int kLearnedAt = kOriginRecordSize;
constexpr int kWithLearned = kLearnedAt + kLearnedLine;

const char kFormat[] = "zapis v4\n";
static_assert(sizeof(kFormat) - 1 == kFormatLine);

// The earlier formats: the log lines at 0 and 134, the file line at 204 (its length by format), then the
// format line (none in format 0).
constexpr int kOldFileAt = kWalLine + kJournalLine;
struct OldFormat
{
    int format;
    int fileLine;
    const char* line;
};
constexpr OldFormat kOldFormats[] = {
    {0, 4 + 4 * 17, nullptr},
    {2, 4 + 4 * 17, "zapis v2\n"},
    {3, 4 + 4 * 17 + 33 + 33 + 17, "zapis v3\n"},
};

int oldSize(const OldFormat& f)
{
    return kOldFileAt + f.fileLine + (f.line ? kFormatLine : 0);
}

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
// current header stands alone. False when the line is not exactly such. Format 0 wrote no dashes: its
// first header stood alone as its own previous one.
bool parseLogLine(const QByteArray& line, LogKind kind, QByteArray& previous, QByteArray& current,
                  int format = 4)
{
    const int hexLength = hexLengthOf(kind);
    if (line.size() != 4 + 2 * hexLength + 2 || !line.startsWith(tagOf(kind)) ||
        line.at(4 + hexLength) != ' ' || !line.endsWith('\n'))
        return false;
    previous = line.mid(4, hexLength);
    current = line.mid(5 + hexLength, hexLength);
    if (!isHex(current))
        return false;
    if (format == 0) {
        if (previous == current)
            previous.clear();
        return previous.isEmpty() || isHex(previous);
    }
    if (previous == QByteArray(hexLength, '-'))
        previous.clear();
    else if (!isHex(previous) || previous == current)
        return false;
    return true;
}

QByteArray logLine(LogKind kind, const QByteArray& previous, const QByteArray& current)
{
    return QByteArray(tagOf(kind)) + (previous.isEmpty() ? QByteArray(hexLengthOf(kind), '-') : previous) +
           ' ' + current + '\n';
}

QByteArray digestField(const std::optional<ContentDigest>& d)
{
    return d ? d->toHex() : QByteArray(32, '-');
}

// "<tag> <dev> <inode> <size> <mtime ns> <ctime ns> <digest> <untouched> <-wal's end>\n": 16 hex each, the
// digests 32; a time, a digest not known and the end of a log not named are dashes.
QByteArray fileLine(const FileState& s)
{
    return QByteArray(s.writing ? "zap " : "baz ") + hex16(s.dev) + ' ' + hex16(s.ino) + ' ' + hex16(s.size) +
           ' ' + hex16(s.mtime) + ' ' + (s.ctime ? hex16(*s.ctime) : QByteArray(16, '-')) + ' ' +
           digestField(s.digest) + ' ' + digestField(s.untouched) + ' ' +
           (s.walEnd > 0 ? hex16(quint64(s.walEnd)) : QByteArray(16, '-')) + '\n';
}

// "zna <dev> <inode> <size> <mtime ns> <ctime ns> <digest>\n".
QByteArray learnedLine(const struct stat& st, const ContentDigest& digest)
{
    return "zna " + hex16(quint64(st.st_dev)) + ' ' + hex16(quint64(st.st_ino)) + ' ' +
           hex16(quint64(st.st_size)) + ' ' + hex16(mtimeNs(st)) + ' ' + hex16(ctimeNs(st)) + ' ' +
           digest.toHex() + '\n';
}

// A field of 16 hex digits at at, followed by after.
bool hexField(const QByteArray& line, int at, char after, quint64& out)
{
    const QByteArray hex = line.mid(at, 16);
    bool ok = false;
    out = hex.toULongLong(&ok, 16);
    return hex.size() == 16 && isHex(hex) && ok && line.size() > at + 16 && line.at(at + 16) == after;
}

// The file line of format (4, or an earlier one as it was written: 0 and 2 with the four numbers alone, 0
// with "baz" alone; 3 with the digests), read strictly.
bool parseFileLine(const QByteArray& line, FileState& s, int format = 4)
{
    const bool short_ = format < 3;
    const int length = format == 4 ? kFileLine : short_ ? 4 + 4 * 17 : 4 + 4 * 17 + 33 + 33 + 17;
    if (line.size() != length || !(line.startsWith("baz ") || (format != 0 && line.startsWith("zap "))) ||
        !line.endsWith('\n'))
        return false;
    s = FileState();
    s.writing = line.startsWith("zap ");
    quint64* fields[] = {&s.dev, &s.ino, &s.size, &s.mtime};
    for (int i = 0; i < 4; ++i)
        if (!hexField(line, 4 + 17 * i, short_ && i == 3 ? '\n' : ' ', *fields[i]))
            return false;
    if (short_)
        return true;
    int at = 4 + 4 * 17;
    if (format == 4) {
        quint64 ctime = 0;
        // Only a line converted from an earlier format has no witness; it names no digest of its own.
        if (line.mid(at, 16) != QByteArray(16, '-')) {
            if (!hexField(line, at, ' ', ctime))
                return false;
            s.ctime = ctime;
        } else if (line.at(at + 16) != ' ') {
            return false;
        }
        at += 17;
    }
    const auto digest = [&](int from, std::optional<ContentDigest>& out) {
        const QByteArray field = line.mid(from, 32);
        if (line.at(from + 32) != ' ')
            return false;
        if (field == QByteArray(32, '-'))
            return true;
        out = ContentDigest::fromHex(field);
        return out.has_value();
    };
    if (!digest(at, s.digest) || !digest(at + 33, s.untouched))
        return false;
    // Only a write announced names the blocks it leaves alone; only a checkpoint its -wal's end.
    const QByteArray end = line.mid(at + 66, 16);
    if (end == QByteArray(16, '-'))
        return !s.untouched || s.writing;
    quint64 walEnd = 0;
    if (!hexField(line, at + 66, '\n', walEnd))
        return false;
    s.walEnd = qint64(walEnd);
    return s.writing && s.untouched && s.walEnd >= 32;
}

// The learned line's digest given to a settled file line without one that names the same content.
void takeLearned(const QByteArray& line, FileState& s)
{
    FileState learned;
    quint64 ctime = 0;
    quint64* fields[] = {&learned.dev, &learned.ino, &learned.size, &learned.mtime, &ctime};
    if (s.writing || s.digest || !s.ctime || line.size() != kLearnedLine || !line.startsWith("zna "))
        return;
    for (int i = 0; i < 5; ++i)
        if (!hexField(line, 4 + 17 * i, ' ', *fields[i]))
            return;
    if (line.at(kLearnedLine - 1) != '\n' || learned.dev != s.dev || learned.ino != s.ino ||
        learned.size != s.size || learned.mtime != s.mtime || ctime != *s.ctime)
        return;
    s.digest = ContentDigest::fromHex(line.mid(4 + 5 * 17, 32));
}

bool currentFormat(const QByteArray& bytes)
{
    return (bytes.size() == kOriginRecordSize || bytes.size() == kWithLearned) && bytes.startsWith(kFormat);
}

// The lock file's bytes after its mark (as many as a record of any format may hold, and one more); none
// when it is not this layer's regular file.
std::optional<QByteArray> recordBytes(int fd)
{
    const QByteArray& mark = lockFileMark();
    QByteArray bytes(mark.size() + kOriginRecordMost + 1, '\0');
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (n < mark.size() || !bytes.startsWith(mark))
        return std::nullopt;
    return bytes.mid(mark.size(), n - mark.size());
}

// The record in bytes (those after the mark), in whichever format this program wrote it.
bool parseRecord(const QByteArray& bytes, OriginRecord& r)
{
    r = OriginRecord();
    int walAt = kWalAt;
    int journalAt = kJournalAt;
    bool file = false;
    if (currentFormat(bytes)) {
        r.format = 4;
        file = parseFileLine(bytes.mid(kFileAt, kFileLine), r.file);
        if (file)
            takeLearned(bytes.mid(kLearnedAt, kLearnedLine), r.file);
    } else {
        const OldFormat* found = nullptr;
        for (const OldFormat& f : kOldFormats)
            if (bytes.size() == oldSize(f) &&
                (!f.line || bytes.mid(kOldFileAt + f.fileLine, kFormatLine) == QByteArray(f.line)))
                found = &f;
        if (!found)
            return false;
        r.format = found->format;
        walAt = 0;
        journalAt = kWalLine;
        file = parseFileLine(bytes.mid(kOldFileAt, found->fileLine), r.file, found->format);
    }
    if (!file)
        return false;
    if (!parseLogLine(bytes.mid(walAt, kWalLine), LogKind::Wal, r.walPrevious, r.walCurrent, r.format))
        r.walPrevious.clear(), r.walCurrent.clear();
    if (!parseLogLine(bytes.mid(journalAt, kJournalLine), LogKind::Journal, r.journalPrevious,
                      r.journalCurrent, r.format))
        r.journalPrevious.clear(), r.journalCurrent.clear();
    return true;
}

// This format's record holding what an earlier one (old, its bytes) named: its log lines, and its file
// line without a witness (a record whose file line does not read keeps its log lines, naming no file).
QByteArray converted(const QByteArray& old)
{
    QByteArray image = QByteArray(kFormat) + QByteArray(kOriginRecordSize - kFormatLine, '\0');
    for (const OldFormat& f : kOldFormats) {
        if (old.size() != oldSize(f) ||
            (f.line && old.mid(kOldFileAt + f.fileLine, kFormatLine) != QByteArray(f.line)))
            continue;
        for (const LogKind kind : {LogKind::Wal, LogKind::Journal}) {
            QByteArray previous;
            QByteArray current;
            const bool wal = kind == LogKind::Wal;
            if (parseLogLine(old.mid(wal ? 0 : kWalLine, wal ? kWalLine : kJournalLine), kind, previous,
                             current, f.format))
                image.replace(wal ? kWalAt : kJournalAt, wal ? kWalLine : kJournalLine,
                              logLine(kind, previous, current));
        }
        FileState s;
        if (parseFileLine(old.mid(kOldFileAt, f.fileLine), s, f.format))
            image.replace(kFileAt, kFileLine, fileLine(s));
    }
    return image;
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

quint64 ctimeNs(const struct stat& st)
{
    return quint64(st.st_ctim.tv_sec) * 1000000000u + quint64(st.st_ctim.tv_nsec);
}

FileState stateOf(const struct stat& st)
{
    FileState s;
    s.dev = quint64(st.st_dev);
    s.ino = quint64(st.st_ino);
    s.size = quint64(st.st_size);
    s.mtime = mtimeNs(st);
    s.ctime = ctimeNs(st);
    return s;
}

bool sameContent(const FileState& s, const struct stat& st)
{
    return s.size == quint64(st.st_size) && s.mtime == mtimeNs(st);
}

bool sameState(const FileState& s, const struct stat& st)
{
    return s.ctime && *s.ctime == ctimeNs(st) && s.dev == quint64(st.st_dev) && s.ino == quint64(st.st_ino) &&
           sameContent(s, st);
}

bool readRecord(int fd, OriginRecord& r)
{
    const std::optional<QByteArray> bytes = recordBytes(fd);
    return bytes && parseRecord(*bytes, r);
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
    if (fd < 0) {
        if (errno != EACCES && errno != EPERM)
            return -1;
        // Unreadable too, or marked as this layer marks its lock files: one of this layer's.
        QByteArray head(mark.size(), '\0');
        const int read = ::open(lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        const bool layer = read < 0 ||
                           ::pread(read, head.data(), size_t(head.size()), 0) != ssize_t(head.size()) ||
                           mark.startsWith(head);
        if (read >= 0)
            ::close(read);
        return layer ? kUnrecorded : -1;
    }
    // This format's record is known by its mark, format line and size alone: nothing more is read.
    struct stat st;
    QByteArray head(mark.size() + kFormatLine, '\0');
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size == recordAt(kOriginRecordSize) || st.st_size == recordAt(kWithLearned)) &&
        ::pread(fd, head.data(), size_t(head.size()), 0) == ssize_t(head.size()) && head.startsWith(mark) &&
        head.endsWith(kFormat))
        return fd;
    const std::optional<QByteArray> bytes = recordBytes(fd);
    const bool current = bytes && currentFormat(*bytes);
    // A record of a later format is not written over: what this connection writes goes unrecorded.
    if (!bytes || (!current && bytes->startsWith("zapis v"))) {
        ::close(fd);
        return -1;
    }
    if (current)
        return fd;
    // One write puts the whole record in place of the earlier one (both lie within the file's first
    // sector): a kill leaves one or the other, each readable, and the lines say what they said.
    putLine(fd, kFormatAt, converted(*bytes));
    if (bytes->size() > kOriginRecordSize && ::ftruncate(fd, recordAt(kOriginRecordSize)) != 0)
        ignoreErrno("a record longer than its format reads as missing: the log is of unknown origin");
    return fd;
}

bool readFileLine(int fd, FileState& s)
{
    QByteArray lines(kFileLine + kLearnedLine, '\0');
    const ssize_t n = ::pread(fd, lines.data(), size_t(lines.size()), recordAt(kFileAt));
    if (n < kFileLine || !parseFileLine(lines.left(kFileLine), s))
        return false;
    if (n == lines.size())
        takeLearned(lines.mid(kFileLine), s);
    return true;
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
    putLine(fd, kind == LogKind::Wal ? kWalAt : kJournalAt, logLine(kind, previous, current));
}

void recordLearned(const char* lockPath, const struct stat& st, const ContentDigest& digest)
{
    const int fd = ::open(lockPath, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return; // no record of this login's to name it in
    const std::optional<QByteArray> bytes = recordBytes(fd);
    FileState s;
    // Only a record of this format whose file line names that content, settled, without a digest.
    if (bytes && currentFormat(*bytes) && parseFileLine(bytes->mid(kFileAt, kFileLine), s) && !s.writing &&
        !s.digest && sameState(s, st))
        putLine(fd, kLearnedAt, learnedLine(st, digest));
    ::close(fd);
}

void syncRecord(int fd)
{
    if (::fdatasync(fd) != 0)
        ignoreErrno(
            "a record lost with the machine leaves the log of unknown origin, which the route decides on");
}

} // namespace jet::detail
