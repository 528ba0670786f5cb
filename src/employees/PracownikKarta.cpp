#include "PracownikKarta.h"

#include "dokSWPRA.h"

dokSWPRA::dokSWPRA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dokSWPRA"));
}

dokSWPRA::~dokSWPRA() = default;

void dokSWPRA::KluczUstaw(const QString&) {}
void dokSWPRA::KarOdczyt(const QString&) {}
bool dokSWPRA::KarZapisz(const QString&)
{
    return false;
}
void dokSWPRA::BaseChange() {}

void PracownikKartaPokaz(QWidget*, const QString&, qint32) {}
