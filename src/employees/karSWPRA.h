#pragma once

#include "KartotekaOkno.h"

#include <functional>

class QLineEdit;
class QPushButton;
class VorCombo;

// The employee list "Pracownicy": employees with their group and department, narrowed by group, name,
// room and department, opening the employee card and deleting employees.
class karSWPRA : public KartotekaOkno
{
    Q_OBJECT
public:
    // How the list opens the employee card: parent window, "Nowy" or "Popraw", the employee's key.
    using KartaOtworz = std::function<void(QWidget* rodzic, const QString& tag, qint32 indpra)>;
    static void KartaSet(KartaOtworz otworz);

    explicit karSWPRA(QWidget* parent = nullptr);
    ~karSWPRA() override;

    QString RegSection() const override { return QStringLiteral("Pracownicy"); }
    bool MozeEdytowac() const override;
    QString OdmowaTekst() const override;

    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;

    VorCombo* cmbGrupa() const { return m_cmbGrupa; }
    VorCombo* cmbDzial() const { return m_cmbDzial; }
    QLineEdit* txtNazwisko() const { return m_txtNazwisko; }
    QLineEdit* txtNumpok() const { return m_txtNumpok; }

    // The quick-filter terms for the typed name and room (for tests of the builder).
    static QString FiltrNazwiska(const QString& tekst);
    static QString FiltrPokoju(const QString& tekst);

protected:
    QStringList PolaSelect() const override;
    QString ZrodloWhere() const override;
    QString FiltrSzybki(QString& opis) const override;
    QString PoleKlucza() const override { return QStringLiteral("indpra"); }
    void PolaczBaze() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void kartaUsun();

    VorCombo* m_cmbGrupa = nullptr;
    VorCombo* m_cmbDzial = nullptr;
    QLineEdit* m_txtNazwisko = nullptr;
    QLineEdit* m_txtNumpok = nullptr;
    QPushButton* m_cmdNowy = nullptr;
    QPushButton* m_cmdPopraw = nullptr;
    QPushButton* m_cmdUsun = nullptr;
};
