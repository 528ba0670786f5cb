#pragma once

#include "PanelSprzet.h"
#include "PanelSprzetOkno.h"
#include "PanelUpusc.h"
#include "PanelZaznaczenie.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QDrag;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class PanelDrzewoWidok;
class karKVPAN;

// How the user works the panel's three item trees: the highlight of several nodes (Ctrl+click), the
// keys and the double click for the item commands, the pop-up menu "mnuRsprzet", and dragging items
// between the trees and onto the employee list. Attached to the panel's trees and list as an event filter.
class PanelSprzetDrzewa : public QObject, public IPanelSprzetOkno
{
    Q_OBJECT
public:
    explicit PanelSprzetDrzewa(karKVPAN& panel);
    ~PanelSprzetDrzewa() override;

    PanelSprzet& Komendy() { return m_komendy; }
    // Marks again the items of the last press in the tree whose order was stored for printing.
    void SprzetSelect();

    // The panel's own drags carry this type with a value that names the drag under way.
    static const QString TypPrzeciagania;
    // Runs a started drag until it ends; by default QDrag::exec. Tests put their own.
    using Przeciagnij = std::function<Qt::DropAction(QDrag& drag)>;
    static void PrzeciagnijUstaw(Przeciagnij przeciagnij);

    const PanelZaznaczenie& Zaznaczenie() const { return m_zaznaczenie; }
    bool DragAktywny() const { return m_dragAktywny; }
    // The employee row under the list's drop highlight, -1 for none.
    int ListaUpuszczenie() const { return m_listaCel; }

    // IPanelSprzetOkno
    QWidget* PanelOkno() override;
    QWidget* AktywnaKontrolka() const override;
    std::optional<PanelDrzewo> AktywneDrzewo() const override;
    qint32 WybranyPrzedmiot(PanelDrzewo drzewo) const override;
    QString WybranyOpis(PanelDrzewo drzewo) const override;
    bool WybranyMaSkladniki(PanelDrzewo drzewo) const override;
    bool PracownicyJest() const override;
    qint32 PracownikWybrany() const override;
    void RefreshTree(PanelDrzewo drzewo, qint32 wlasciciel, qint32 indkvi) override;
    void OdznaczWezly(PanelDrzewo drzewo) override;
    void Fokus(PanelDrzewo drzewo) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelDrzewoWidok* drzewo(PanelDrzewo d) const;
    // The tree of a tree widget or of its viewport.
    std::optional<PanelDrzewo> ktore(QObject* obiekt, bool viewport) const;
    // Gives the nodes the colours of their highlight and drop highlight.
    void maluj(PanelDrzewo d);
    void przebudowano(PanelDrzewo d);

    bool nacisk(PanelDrzewo d, QMouseEvent* e);
    void klik(PanelDrzewo d, QMouseEvent* e);
    bool ruch(PanelDrzewo d, QMouseEvent* e);
    void dwuklik(PanelDrzewo d);
    bool klawisz(PanelDrzewo d, QKeyEvent* e);
    void menu(PanelDrzewo d);

    bool naszePrzeciaganie(const QMimeData* dane) const;
    bool nad(std::optional<PanelDrzewo> drzewo, QWidget* viewport, QDragMoveEvent* e);
    bool upusc(std::optional<PanelDrzewo> drzewo, QDropEvent* e);
    void listaCel(QWidget* viewport, int wiersz);
    void upuszczenieCzysc();
    void przeciagnijKoniec();

    karKVPAN& m_panel;
    PanelZaznaczenie m_zaznaczenie;
    PanelSprzet m_komendy;
    // Per tree: what each node is painted as now (0 plain, 1 highlight, 2 drop highlight), and whether
    // the anchor waits for the node a rebuild selected.
    QList<quint8> m_malowane[3];
    bool m_kotwicaCzeka[3] = {};

    // Drag state. The press position, and the item pressed there in that tree (0: no node): the drag
    // takes that item wherever the pointer is when the drag starts.
    int mouse_x = 0, mouse_y = 0; // twips
    std::optional<PanelDrzewo> m_naciskDrzewo;
    qint32 m_naciskKlucz = 0;
    bool m_dragAktywny = false;
    PanelDrzewo m_zrodlo = PanelDrzewo::Sprzet;
    qint32 drag_indkvi = 0, drag_parent = 0, drag_indpra = 0;
    QByteArray m_znacznik;
    std::optional<PanelUpuscDecyzja> m_czeka;
    int m_listaCel = -1;
    QPointer<QFrame> m_ramka;
};
