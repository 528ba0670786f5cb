// A read-only mapping of a file read past its bound gives its pages back: whatever was read before or
// after reads the file's bytes, through the pointers taken before too.
#include "jet/pages/JetMapBound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

using jet::detail::MapBound;

namespace {

constexpr int kPage = 4096;

// The number each page of the file is filled with.
quint32 stamp(qint64 page)
{
    return quint32(page * 2654435761u);
}

quint32 word(const uchar* p)
{
    quint32 v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

bool holds(const uchar* p, qint64 page)
{
    return word(p) == stamp(page) && word(p + kPage - 4) == stamp(page);
}

} // namespace

class TestJetMapBound : public QObject
{
    Q_OBJECT
private slots:
    void readsTheFileAfterRelease();
};

void TestJetMapBound::readsTheFileAfterRelease()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("strony.bin")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Four megabytes and a page less than a stretch: the last stretch is short.
    const qint64 pages = 1024 - 3;
    for (qint64 n = 0; n < pages; ++n) {
        std::vector<quint32> page(kPage / 4, stamp(n));
        QCOMPARE(f.write(reinterpret_cast<const char*>(page.data()), kPage), qint64(kPage));
    }
    QVERIFY(f.flush());
    const uchar* data = f.map(0, f.size());
    QVERIFY(data);
    MapBound bound(256 * 1024);
    bound.reset(data, f.size());
    const uchar* first = data;
    bound.read(0, kPage);
    QVERIFY(holds(first, 0));
    // Twice through the file, forwards then backwards, with a read across two stretches each time.
    for (int pass = 0; pass < 2; ++pass) {
        for (qint64 i = 0; i < pages; ++i) {
            const qint64 n = pass == 0 ? i : pages - 1 - i;
            bound.read(n * kPage, kPage);
            QVERIFY2(holds(data + n * kPage, n), qPrintable(QStringLiteral("page %1").arg(n)));
        }
        bound.read(65536 - 24, kPage);
        QCOMPARE(word(data + 65536 - 24), stamp(15));
        QCOMPARE(word(data + 65536 + kPage - 28), stamp(16));
    }
    // Each pass reads sixteen times the bound.
    QVERIFY2(bound.releases() >= 2, qPrintable(QString::number(bound.releases())));
    QVERIFY(holds(first, 0));
    QVERIFY(f.unmap(const_cast<uchar*>(data)));
}

QTEST_GUILESS_MAIN(TestJetMapBound)
#include "tst_JetMapBound.moc"
