// Runs one maintenance operation on a database and stops at a named step: prints "krok" and waits
// there until it is killed. The tests kill it to check that the file stays whole.
// Arguments: defrag|archiw|odtworz|zmien, database, step, work folder, archive folder[, chosen copy].
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "IBazaSelektor.h"
#include "ModSysBazyLista.h"
#include "ModSysKonserwacja.h"
#include "ModSysSettings.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

namespace {

// The selector with the one database.
class Selektor : public IBazaSelektor
{
public:
    QString sciezka;
    int ListCount() const override { return 1; }
    QString ItemText(int) const override { return sciezka.section(QLatin1Char('/'), -1).chopped(4); }
    QString ItemValue(int) const override { return sciezka; }
    void Clear() override {}
    void AddItem(const QString&, const QString& value) override { sciezka = value; }
    QString Value() const override { return sciezka; }
    QString Text() const override { return ItemText(0); }
    int ListIndex() const override { return 0; }
    void SetValue(const QString&) override {}
    void SetText(const QString&) override {}
    bool BlockClick() const override { return true; }
    void SetBlockClick(bool) override {}
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6)
        return 2;
    const QString operacja = a.at(1);
    const QString baza = a.at(2);
    const QString krok = a.at(3);
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    FolderRoboczy = a.at(4);
    FolderArchiwum = a.at(5);
    FakeMainWindow okno;
    FakeDesktop desktop;
    desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes};
    BazaInfo wpis;
    wpis.Nazwa = baza.section(QLatin1Char('/'), -1);
    wpis.Sciezka = baza;
    BazaLista.append(wpis);
    KonserwacjaHookSet([krok](const QString& k) {
        if (k != krok)
            return;
        std::fputs("krok\n", stdout);
        std::fflush(stdout);
        QThread::sleep(600);
    });
    if (operacja == QLatin1String("defrag"))
        BaseDefrag(baza, QString(), true);
    else if (operacja == QLatin1String("archiw"))
        BaseArchiw(baza, QString(), true);
    Selektor cmbBaza;
    cmbBaza.sciezka = baza;
    if (operacja == QLatin1String("odtworz") && a.size() > 6) {
        desktop.fileOpenAnswers = {a.at(6)};
        BaseFromArchiw(cmbBaza);
    } else if (operacja == QLatin1String("zmien")) {
        BaseRename(cmbBaza, baza, cmbBaza.Text(), QStringLiteral("Nowa nazwa"));
    }
    return 1; // never reached the step
}
