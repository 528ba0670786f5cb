// The attachments page of the item card.
#include "dokKVKAR.h"
#include "ui_dokKVKAR.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "ModSysProgram.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "desktop/IDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {

// Column holding the stored file path; column 0 holds the shown name, with the serial as its user
// data.
constexpr int KolumnaPlik = 1;

} // namespace

// Rebuilds the list from the stored rows of the given owner; a failed read is reported with the
// owner's table name.
void dokKVKAR::ZrodloOdczyt(const ZrodloWlasciciel& w)
{
    MousePointerBusy();
    ui->lstZrodlo->clear();
    try {
        for (const ZrodloWiersz& z : ZrodloWczytaj(w))
            ZrodloDodaj(z.Serial, z.Nazwa, z.Plik);
    } catch (...) {
        ErrorShow(QStringLiteral("ZrodloOdczyt:") + w.Tablica);
    }
    MousePointerDefault();
}

void dokKVKAR::ZrodloDodaj(qint32 serial, const QString& nazwa, const QString& plik)
{
    auto* it = new QTreeWidgetItem(ui->lstZrodlo, QStringList{nazwa, plik});
    // The serial is kept as text; ZrodloLista reads it back with toInt, giving 0 for rows added on
    // the card.
    it->setData(0, Qt::UserRole, QString::number(serial));
    // Editable, so that ZrodloNazwa can rename a row in place.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
}

QList<ZrodloWiersz> dokKVKAR::ZrodloLista() const
{
    QList<ZrodloWiersz> l;
    for (int i = 0; i < ui->lstZrodlo->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ui->lstZrodlo->topLevelItem(i);
        l << ZrodloWiersz{it->data(0, Qt::UserRole).toInt(), it->text(0), it->text(KolumnaPlik)};
    }
    return l;
}

// With nowy a row is added; otherwise the current row's file is replaced, and with no current row
// nothing changes while the result is still true.
bool dokKVKAR::ZrodloDolacz(bool nowy)
{
    // Nothing is attached, and no file copied into the documents folder, on a card the user may not change.
    if (!edycja())
        return false;
    FileDialogOptions o;
    o.title = QStringLiteral("Dołącz wskazanie do dokumentu ");
    o.initDir = FolderDokumenty;
    o.fileName = QStringLiteral("*.*");
    o.filter = QStringLiteral("Wszystkie pliki (*.*)|*.*");
    const QString wybrany = Desktop().FileOpen(o);
    // A cancelled dialog, or a path that is not a file, ends with no change.
    if (wybrany.isEmpty() || !QFileInfo(wybrany).isFile())
        return false;
    QString zapis = wybrany;
    // Where the file lies decides what is stored: the path as chosen, a documents-folder form of
    // its name, or, after a copy, the copy's name.
    switch (ZrodloGdzie(wybrany, FolderDokumenty)) {
    case ZrodloMiejsce::BezFolderu:
        break;
    case ZrodloMiejsce::WFolderze:
        zapis = ZrodloZapisDokumentu(QFileInfo(wybrany).fileName());
        break;
    case ZrodloMiejsce::PozaFolderem:
        // Declining the copy keeps the original path.
        if (Desktop().MsgBox(
                QStringLiteral("Załączony plik nie znajduje się w folderze dokumentów programu: ") +
                    FolderDokumenty +
                    QStringLiteral(". Chcesz przekopiować plik do wspólnego folderu i ustawić ścieżkę "
                                   "na przekopiowany plik?"),
                Msg::Question | Msg::YesNo | Msg::Default1) == MsgAnswer::Yes) {
            MousePointerBusy();
            // Another file of that name in the folder is never replaced: the copy takes a free name.
            const QString folder = QDir::fromNativeSeparators(FolderDokumenty);
            const QString nazwa = ZrodloWolnaNazwa(folder, QFileInfo(wybrany).fileName());
            QFile zrodlo(wybrany);
            if (!zrodlo.copy(QDir(folder).filePath(nazwa))) {
                MousePointerDefault();
                Desktop().MsgBox(QStringLiteral("Błąd kopiowania pliku: ") + wybrany,
                                 Msg::OK | Msg::Exclamation, zrodlo.errorString());
                return false;
            }
            MousePointerDefault();
            zapis = ZrodloZapisDokumentu(nazwa);
        }
        break;
    }
    if (nowy) {
        ZrodloDodaj(0, ZrodloNazwaWyswietlana(zapis), zapis);
    } else if (QTreeWidgetItem* it = ui->lstZrodlo->currentItem()) {
        it->setText(KolumnaPlik, zapis);
    }
    return true;
}

void dokKVKAR::ZrodloOtworz()
{
    const QTreeWidgetItem* it = ui->lstZrodlo->currentItem();
    if (!it || it->text(KolumnaPlik).isEmpty())
        return;
    const QString zapisany = it->text(KolumnaPlik);
    // The stored text is resolved against the documents folder, and an empty result counts as a
    // missing file.
    const QString plik = ZrodloPlikRozwiaz(zapisany, FolderDokumenty);
    const QString brak =
        QStringLiteral("Brak dostępu do pliku: ") + (plik.isEmpty() ? zapisany : plik) +
        QStringLiteral(" - sprawdź, czy plik istnieje w podanej lokalizacji i czy masz wymagane "
                       "uprawnienia dostępu.");
    if (plik.isEmpty() || !QFileInfo(plik).isFile()) {
        Desktop().MsgBox(brak, Msg::OK | Msg::Information);
        return;
    }
    // A program runs only after an explicit Yes.
    if (ZrodloJestProgramem(plik) &&
        Desktop().MsgBox(QStringLiteral("Plik ") + plik +
                             QStringLiteral(" jest programem. Czy na pewno chcesz go uruchomić?"),
                         Msg::Question | Msg::YesNo | Msg::Default2) != MsgAnswer::Yes)
        return;
    PlikTeksty teksty{brak, QString(),
                      QStringLiteral("Zainstaluj program otwierający pliki tego rodzaju i spróbuj ponownie.")};
    if (PlikSprawdz(plik, teksty))
        PlikUruchom(plik, teksty);
}

void dokKVKAR::ZrodloNowy()
{
    // Failures other than the reported copy error are ignored.
    IgnoreErrors("attaching reports only a failed copy", [this] { ZrodloDolacz(true); });
}

void dokKVKAR::ZrodloPlik()
{
    IgnoreErrors("re-pointing reports only a failed copy", [this] { ZrodloDolacz(false); });
}

void dokKVKAR::ZrodloUsun()
{
    // The deleted row drops out of ZrodloLista, and with it out of what the next save passes on.
    if (edycja())
        delete ui->lstZrodlo->currentItem();
}

void dokKVKAR::ZrodloNazwa()
{
    QTreeWidgetItem* it = ui->lstZrodlo->currentItem();
    if (it && edycja())
        ui->lstZrodlo->editItem(it, 0);
}

void dokKVKAR::zrodloMenu(const QPoint& pozycja)
{
    // The menu deletes itself when it closes, so each request builds a new one with the current
    // rights.
    auto* menu = new QMenu(QStringLiteral("Źródło"), this);
    menu->setObjectName(QStringLiteral("mnuZrodlo"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto pozycjaMenu = [menu](const char* nazwa, const QString& tekst, auto f) {
        QAction* a = menu->addAction(tekst, f);
        a->setObjectName(QLatin1String(nazwa));
        return a;
    };
    // The entries that change the list follow the card's right.
    const bool e = edycja();
    pozycjaMenu("mnuZrodloNowy", QStringLiteral("Dodaj..."), [this] { ZrodloNowy(); })->setEnabled(e);
    pozycjaMenu("mnuZrodloUsun", QStringLiteral("Usuń"), [this] {
        ZrodloUsun();
    })->setEnabled(e && ui->lstZrodlo->topLevelItemCount() > 0);
    menu->addSeparator();
    pozycjaMenu("mnuZrodloWklej", QStringLiteral("Wklej ze schowka"), [] {});
    menu->addSeparator();
    pozycjaMenu("mnuZrodloNazwa", QStringLiteral("Zmień nazwę"), [this] { ZrodloNazwa(); })->setEnabled(e);
    pozycjaMenu("mnuZrodloPlik", QStringLiteral("Zmień łącze"), [this] { ZrodloPlik(); })->setEnabled(e);
    menu->popup(ui->lstZrodlo->viewport()->mapToGlobal(pozycja));
}
