#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The modal window "O programie": the program's name within the suite, its version and icon, and the
// maker's name as a link to the maker's web page. It reads and changes nothing.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // "Wersja: major.minor.revision" from a version text: of four numbers the third is skipped
    // ("2.3.0.7" gives 2.3.7); of three or fewer, missing ones read 0.
    static QString WersjaTekst(const QString& version);
    // The maker's web page (tooltip and link target).
    static QString AdresProducenta();

    QLabel* labTitle() const { return m_labTitle; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QLabel* labVorko() const { return m_labVorko; }
    QPushButton* cmdOK() const { return m_cmdOK; }

    // Opens the maker's web page through the desktop; a failure leaves the window as it was.
    void labVorko_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();

    QLabel* m_picIcon = nullptr;
    QLabel* m_labTitle = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_labVorko = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

// Shows the About box modally, owned by parent.
void AboutPokaz(QWidget* parent);
