/*
 * Reads and writes the attachment rows of dblnk for one owner, who is identified by Tablica,
 * Rejestr, Numer and Pozycja, bound in that order. It also handles stored file paths. A file
 * directly in the documents folder is stored with the ZrodloZnacznik prefix: ZrodloGdzie decides
 * whether a chosen file qualifies and ZrodloZapisDokumentu builds the stored form.
 * ZrodloPlikRozwiaz turns the stored form back into a path that must stay inside the folder. Path
 * comparisons use canonical paths, which are empty for paths that do not exist.
 */
#include "ZrodloDane.h"

#include "ModSysBaza.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stored paths may carry "\" as their separator, whatever the system.
QString ukosniki(const QString& sciezka)
{
    // fromNativeSeparators converts "\" only on Windows, so the explicit replace covers other
    // systems.
    return QDir::fromNativeSeparators(sciezka).replace(u'\\', u'/');
}

// The placeholders' order must match the order of the values in parametry.
const QString Warunek = QStringLiteral("Tablica = ? And Rejestr = ? And Numer = ? And Pozycja = ?");

QList<jet::Value> parametry(const ZrodloWlasciciel& w)
{
    return {w.Tablica, w.Rejestr, w.Numer, w.Pozycja};
}

// A canonical folder path without a trailing separator; an empty text for a folder that does not exist.
QString folderKanoniczny(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    // canonicalFilePath resolves links and "..", has no trailing separator, and is empty for a
    // missing folder.
    return QFileInfo(QDir::fromNativeSeparators(folder)).canonicalFilePath();
}

} // namespace

QList<ZrodloWiersz> ZrodloWczytaj(const ZrodloWlasciciel& w)
{
    QList<ZrodloWiersz> lista;
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Serial, Nazwa, Plik FROM dblnk WHERE %1 ORDER BY Nazwa").arg(Warunek),
        parametry(w), jet::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        lista << ZrodloWiersz{qint32(rs.GetInt64(0)), rs.GetText(1), rs.GetText(2)};
    rs.Close();
    return lista;
}

void ZrodloZapiszWiersze(const ZrodloWlasciciel& w, const QString& kartoteka,
                         const QList<ZrodloWiersz>& lista)
{
    // The owner's rows are replaced whole: all are deleted, an empty list stops here, and the
    // list's Serial values are not written.
    BazaDatabase.Execute(QStringLiteral("DELETE FROM dblnk WHERE %1").arg(Warunek), parametry(w),
                         jet::dbFailOnError);
    if (lista.isEmpty())
        return;
    // The dynaset uses the owner's condition, and every added row takes the owner's four columns
    // and the given kartoteka.
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT * FROM dblnk WHERE %1").arg(Warunek), parametry(w), jet::dbOpenDynaset);
    for (const ZrodloWiersz& z : lista) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Kartoteka")) = kartoteka;
        rs.Fields(QStringLiteral("Tablica")) = w.Tablica;
        rs.Fields(QStringLiteral("Rejestr")) = w.Rejestr;
        rs.Fields(QStringLiteral("Numer")) = w.Numer;
        rs.Fields(QStringLiteral("Pozycja")) = w.Pozycja;
        rs.Fields(QStringLiteral("Nazwa")) = z.Nazwa;
        rs.Fields(QStringLiteral("Plik")) = z.Plik;
        rs.Update();
    }
    rs.Close();
}

ZrodloMiejsce ZrodloGdzie(const QString& plik, const QString& folderDokumenty)
{
    if (folderDokumenty.isEmpty())
        return ZrodloMiejsce::BezFolderu;
    const QString folder = folderKanoniczny(folderDokumenty);
    // Example: documents folder "C:/Dok/" and file "C:/Dok/sub/a.pdf" compare "C:/Dok" with
    // "C:/Dok/sub", which gives PozaFolderem; a missing folder on either side never matches.
    const QString wPliku =
        QFileInfo(QFileInfo(QDir::fromNativeSeparators(plik)).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == wPliku ? ZrodloMiejsce::WFolderze : ZrodloMiejsce::PozaFolderem;
}

QString ZrodloZapisDokumentu(const QString& nazwaPliku)
{
    // Example: "a.pdf" gives "<Dokumenty>\a.pdf".
    return ZrodloZnacznik + u'\\' + nazwaPliku;
}

QString ZrodloNazwaWyswietlana(const QString& zapisany)
{
    QString s = zapisany;
    // Example: "<Dokumenty>\Umowa.v2.pdf" loses the marker, keeps "Umowa.v2.pdf" and is cut to
    // "Umowa".
    s.remove(ZrodloZnacznik);
    s = ukosniki(s);
    const QString nazwa = s.mid(s.lastIndexOf(u'/') + 1);
    const qsizetype kropka = nazwa.indexOf(u'.');
    return kropka < 0 ? nazwa : nazwa.left(kropka);
}

QString ZrodloPlikRozwiaz(const QString& zapisany, const QString& folderDokumenty)
{
    // A path without the marker comes back unchecked, only with its separators converted.
    if (!zapisany.contains(ZrodloZnacznik))
        return QDir::fromNativeSeparators(zapisany);
    const QString folder = folderKanoniczny(folderDokumenty);
    // A marker not at the start, or a documents folder that is not set or does not exist, gives an
    // empty text.
    if (folder.isEmpty() || !zapisany.startsWith(ZrodloZnacznik))
        return QString();
    const QString reszta = ukosniki(zapisany.mid(ZrodloZnacznik.size()));
    // cleanPath collapses "..", so "<Dokumenty>\..\x" lands beside the folder and fails the checks
    // below.
    const QString plik = QDir::cleanPath(folder + u'/' + reszta);
    // The file itself may be missing (the user is told so when it is opened); its folder must be ours.
    const QFileInfo fi(plik);
    const QString wFolderze = QFileInfo(fi.absolutePath()).canonicalFilePath();
    // An existing file is checked by its canonical path, so a link leading outside the folder
    // fails too; a missing file is checked by its cleaned path.
    const QString kanoniczny = fi.exists() ? fi.canonicalFilePath() : plik;
    if (wFolderze.isEmpty() || !(wFolderze == folder || wFolderze.startsWith(folder + u'/')) ||
        !kanoniczny.startsWith(folder + u'/'))
        return QString();
    return kanoniczny;
}

QString ZrodloWolnaNazwa(const QString& folder, const QString& nazwa)
{
    const QDir d(folder);
    if (!d.exists(nazwa))
        return nazwa;
    const QFileInfo fi(nazwa);
    const QString baza = fi.completeBaseName();
    // completeBaseName keeps all but the last suffix: "a.tar.gz" gives "a.tar (2).gz", and "a"
    // with no suffix gives "a (2)".
    const QString rozszerzenie = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    for (int i = 2;; ++i) {
        const QString n = QStringLiteral("%1 (%2)%3").arg(baza).arg(i).arg(rozszerzenie);
        if (!d.exists(n))
            return n;
    }
}

bool ZrodloJestProgramem(const QString& plik)
{
    static const QStringList programy = {
        QStringLiteral("exe"), QStringLiteral("com"),     QStringLiteral("bat"),      QStringLiteral("cmd"),
        QStringLiteral("sh"),  QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("py"),
        QStringLiteral("pl"),  QStringLiteral("jar"),     QStringLiteral("vbs"),      QStringLiteral("ps1"),
        QStringLiteral("msi"), QStringLiteral("run"),     QStringLiteral("bin")};
    const QFileInfo fi(plik);
    // A file counts as a program by its lower-cased suffix, or, when it exists as a file, by its
    // executable permission.
    return programy.contains(fi.suffix().toLower()) || (fi.isFile() && fi.isExecutable());
}
