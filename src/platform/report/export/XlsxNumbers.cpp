/*
 * Rewrites a finished .xlsx (zip) archive so that the numeric cell values in its worksheets carry
 * their shortest round-tripping decimal text. XlsxShortestNumbers walks the central directory from
 * the end record. For each entry it takes the local header and packed data. Deflated worksheet
 * entries are inflated, rewritten by shortestNumbers, deflated again and given a new CRC. The
 * archive is then rebuilt entry by entry with fresh offsets. Any check that fails returns the
 * input bytes untouched, so a caller always gets a usable file.
 */
#include "XlsxNumbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <zlib.h>

#include <optional>

namespace report {

namespace {

// Record signatures of the zip format. The flag is bit 3 of the general-purpose flags, which says
// that sizes and CRC follow the data. Method 8 is deflate.
constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint16 DataDescriptorFlag = 0x0008;
constexpr quint16 Deflated = 8;

// Reads and writes little-endian fields at a byte offset, as zip stores them. Offsets are not
// bounds-checked here, so callers must check them first.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Inflates a raw deflate stream (no zlib header, hence the negative window bits) into a buffer of
// exactly the declared size in one Z_FINISH call. Data that inflates to more or fewer bytes than
// size, or that is corrupt, yields nullopt.
std::optional<QByteArray> inflateRaw(const QByteArray& data, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END || z.total_out != size)
        return std::nullopt;
    return out;
}

// Compresses to a raw deflate stream as zip entries hold it. The buffer is sized by deflateBound,
// so the single Z_FINISH call can always finish, and it is then cut to the bytes written.
std::optional<QByteArray> deflateRaw(const QByteArray& data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(qsizetype(z.total_out));
    return out;
}

// The value of every number cell (no type attribute: not a shared string, a boolean or a formula's text)
// in its shortest form.
QByteArray shortestNumbers(const QByteArray& sheet)
{
    // Captures the attributes of <c>, an optional <f>…</f> kept as it is, and the text inside <v>.
    // Cells written without attributes, self-closing cells and inline strings do not match and are
    // copied unchanged.
    static const QRegularExpression cell(QStringLiteral("<c ([^>]*)>((?:<f>[^<]*</f>)?)<v>([^<]*)</v></c>"));
    const QString in = QString::fromUtf8(sheet);
    QString out;
    out.reserve(in.size());
    qsizetype done = 0;
    for (auto it = cell.globalMatch(in); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Any t="…" attribute (shared string, boolean, string result and so on) leaves the cell as
        // written, whether it comes first or later.
        if (m.captured(1).contains(QLatin1String(" t=\"")) || m.captured(1).startsWith(QLatin1String("t=\"")))
            continue;
        bool ok = false;
        const double v = QLocale::c().toDouble(m.captured(3), &ok);
        if (!ok)
            continue;
        // Copies everything since the last rewrite up to the value, then the value in shortest
        // form, e.g. "96885.61500000001" becomes "96885.615". A value the C locale cannot parse is
        // left in place.
        out += QStringView(in).mid(done, m.capturedStart(3) - done);
        out += QString::number(v, 'g', QLocale::FloatingPointShortest);
        done = m.capturedEnd(3);
    }
    out += QStringView(in).mid(done);
    return out.toUtf8();
}

bool isWorksheet(const QByteArray& name)
{
    return name.startsWith("xl/worksheets/") && name.endsWith(".xml");
}

} // namespace

QByteArray XlsxShortestNumbers(const QByteArray& xlsx)
{
    // The end record, without a comment as the library writes it.
    const qsizetype end = xlsx.size() - 22;
    // The end record is exactly the last 22 bytes, which holds only when the archive comment
    // length (offset 20) is zero. Offset 10 gives the total entry count and offsets 12 and 16 give
    // the central directory size and start.
    if (end < 0 || u32(xlsx, end) != EndSignature || u16(xlsx, end + 20) != 0)
        return xlsx;
    const quint16 entries = u16(xlsx, end + 10);
    const quint32 centralStart = u32(xlsx, end + 16);
    // The central directory must end right where the end record begins. Otherwise the layout is
    // not the one this rebuild expects.
    if (quint64(centralStart) + u32(xlsx, end + 12) != quint64(end))
        return xlsx;

    QByteArray files;
    QByteArray central;
    qsizetype at = centralStart;
    for (int i = 0; i < entries; ++i) {
        if (at + 46 > end || u32(xlsx, at) != CentralSignature)
            return xlsx;
        // A central record is 46 fixed bytes followed by the name, extra field and comment, whose
        // lengths sit at offsets 28, 30 and 32.
        const qsizetype length = 46 + u16(xlsx, at + 28) + u16(xlsx, at + 30) + u16(xlsx, at + 32);
        QByteArray record = xlsx.mid(at, length);
        at += length;
        const QByteArray name = record.mid(46, u16(record, 28));
        const quint16 method = u16(record, 10);
        quint32 crc = u32(record, 16);
        const quint32 packedSize = u32(record, 20);
        quint32 size = u32(record, 24);
        const quint32 local = u32(record, 42);
        // No zip64 entries: the library writes none for a report's workbook.
        if (packedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF)
            return xlsx;
        if (qsizetype(local) + 30 > xlsx.size() || u32(xlsx, local) != LocalSignature)
            return xlsx;
        // The local header is 30 fixed bytes plus its own name and extra lengths (offsets 26 and
        // 28). These can differ from the central record's, so the packed data starts after this
        // header's own size.
        QByteArray header = xlsx.mid(local, 30 + u16(xlsx, local + 26) + u16(xlsx, local + 28));
        QByteArray data = xlsx.mid(local + header.size(), packedSize);
        if (data.size() != qsizetype(packedSize))
            return xlsx;
        // Only deflated worksheets are rewritten. Every other entry keeps its packed bytes, CRC
        // and sizes from the central record.
        if (method == Deflated && isWorksheet(name)) {
            const std::optional<QByteArray> plain = inflateRaw(data, size);
            if (!plain)
                return xlsx;
            const QByteArray rewritten = shortestNumbers(*plain);
            const std::optional<QByteArray> packed = deflateRaw(rewritten);
            if (!packed)
                return xlsx;
            data = *packed;
            size = quint32(rewritten.size());
            crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(rewritten.constData()), uInt(size)));
        }
        // Sizes and checksum in the local header; no data descriptor after the data.
        for (QByteArray* h : {&header, &record}) {
            // The central record has 2 more leading bytes (version made by) than the local header.
            // With base 2, the same field offsets (flags at 6, CRC at 14, packed size at 18, size
            // at 22) hit both records. Clearing the descriptor flag matches the copy below, which
            // drops any descriptor bytes after the data.
            const qsizetype base = h == &header ? 0 : 2;
            put16(*h, base + 6, quint16(u16(*h, base + 6) & ~DataDescriptorFlag));
            put32(*h, base + 14, crc);
            put32(*h, base + 18, quint32(data.size()));
            put32(*h, base + 22, size);
        }
        // Entries are laid out again back to back in central-directory order, so each local offset
        // is the length of the output so far. Bytes not reachable from the central directory are
        // not carried over.
        put32(record, 42, quint32(files.size()));
        files += header + data;
        central += record;
    }
    // The original end record is reused, entry count and disk fields included. Only the central
    // directory size and start change.
    QByteArray record = xlsx.mid(end, 22);
    put32(record, 12, quint32(central.size()));
    put32(record, 16, quint32(files.size()));
    return files + central + record;
}

} // namespace report
