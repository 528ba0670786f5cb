#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolBar;
class QVBoxLayout;
class QKeyEvent;

// The window "Szablon": an editor of one formatted text (a template) kept as Rich Text Format, with a
// formatting toolbar, a pop-up menu of clipboard commands, and menus that insert fields ("@" and a name)
// defined by the caller.
//
//     frmRichBox box(mainWindow);          // placed within the main window
//     box.setText(szablon);
//     box.TextLength = 255;
//     box.setRMenu(QStringLiteral("0-Osoba;1-Nazwisko;1-Imię"));
//     box.exec();                          // Zapisz and Anuluj hide the window
//     if (box.Zapisz)
//         szablon = box.Text();
//
// Closing with the close box ends the showing as Anuluj does.
class frmRichBox : public QDialog
{
    Q_OBJECT
public:
    explicit frmRichBox(QWidget* parent = nullptr);

    // The whole content as Rich Text Format; writing replaces the content (a text that is not Rich Text
    // Format becomes plain text). Throws DzError when the text is longer than the reader takes.
    QString Text() const;
    void setText(const QString& rtf);

    // The formatting toolbar is shown (True at load); writing lays the window out again at once.
    bool RTFTools() const { return m_rtfTools; }
    void setRTFTools(bool on);

    // Builds the insert-field menus from a definition (see RichPola.h), once, before showing. An empty
    // definition changes nothing. Throws DzError at the first entry it cannot take; the entries before it
    // stay in the menus, and the insert commands stay disabled.
    void setRMenu(const QString& definicja);

    // The most characters of plain text that Zapisz accepts (a line break counts as one); 0: no limit.
    int TextLength = 0;
    // True after Zapisz accepted the text.
    bool Zapisz = false;

    void cmdZapisz_Click();
    void cmdAnuluj_Click();

    // A toolbar command by its button's key ("File", "Bold", ..., "Indent+", "Insert").
    void RTFKomenda(const QString& key);
    // Inserts a field's text in place of the selection.
    void PoleWstaw(const QString& tekst);

    // The plain text's length in characters, a line break counted as one.
    int DlugoscTekstu() const;

    QTextEdit* rtfData() const { return m_rtfData; }
    QToolBar* toolbarRTF() const { return m_toolbar; }
    QComboBox* cmbFontName() const { return m_cmbFontName; }
    QComboBox* cmbFontSize() const { return m_cmbFontSize; }
    QPushButton* cmdZapisz() const { return m_cmdZapisz; }
    QPushButton* cmdAnuluj() const { return m_cmdAnuluj; }
    // The toolbar button with this key.
    QAction* Przycisk(const QString& key) const;
    // The drop-down list of the button Insert, and the pop-up menu with its group submenus (1 to 7).
    QMenu* mnuInsert() const { return m_mnuInsert; }
    QMenu* mnuWstaw() const { return m_mnuWstaw; }
    QAction* mnuPola() const { return m_mnuPola; }
    QMenu* mnuPolaGrupa(int n) const { return m_grupy[n - 1]; }
    QAction* mnuWytnij() const { return m_mnuWytnij; }
    QAction* mnuKopiuj() const { return m_mnuKopiuj; }
    QAction* mnuWklej() const { return m_mnuWklej; }
    QAction* mnuUsun() const { return m_mnuUsun; }
    QAction* mnuZaznacz() const { return m_mnuZaznacz; }

    // Enables the pop-up's commands for the selection and the clipboard, and opens it at a screen point.
    void mnuWstawPokaz(const QPoint& globalPos);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void budujPasek();
    void budujMenu();
    void Form_Load();
    void Uloz();
    void Umiesc();
    void ZaznaczenieZmiana();
    void WczytajPlik();
    void CzcionkaWybor(const QString& name);
    void RozmiarWybor(const QString& text);
    static QString KlawiszKomenda(const QKeyEvent* key);

    QTextEdit* m_rtfData = nullptr;
    QToolBar* m_toolbar = nullptr;
    QComboBox* m_cmbFontName = nullptr;
    QComboBox* m_cmbFontSize = nullptr;
    QMenu* m_mnuInsert = nullptr;
    QPushButton* m_cmdZapisz = nullptr;
    QPushButton* m_cmdAnuluj = nullptr;
    QVBoxLayout* m_area = nullptr;

    QMenu* m_mnuWstaw = nullptr;
    QAction* m_mnuPola = nullptr;
    QMenu* m_grupy[7] = {};
    QAction* m_mnuWytnij = nullptr;
    QAction* m_mnuKopiuj = nullptr;
    QAction* m_mnuWklej = nullptr;
    QAction* m_mnuUsun = nullptr;
    QAction* m_mnuZaznacz = nullptr;

    bool m_rtfTools = true;
};
