// The main window's band bar: the toolbar, the database and register selectors in their boxes, and the
// progress bar.
#include "mdiMenu.h"

#include "BandBar.h"
#include "Twips.h"
#include "VorCombo.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

void mdiMenu::buildBands()
{
    m_coolMenu = new BandBar(this);
    m_coolMenu->setObjectName(QStringLiteral("coolMenu"));

    buildToolbar();

    const auto pbox = [this](const char* boxName, const char* labName, const QString& caption,
                             const char* cmbName, QLabel*& label, VorCombo*& combo) {
        auto* box = new QWidget(this);
        box->setObjectName(QLatin1String(boxName));
        label = new QLabel(caption, box);
        label->setObjectName(QLatin1String(labName));
        label->setGeometry(QRect(QPoint(0, 0), TwipsToSize(765, 225)));
        combo = new VorCombo(box);
        combo->setObjectName(QLatin1String(cmbName));
        combo->move(0, TwipsToPixelsY(255));
        box->installEventFilter(this);
        return box;
    };
    m_pboxBaza = pbox("pboxBaza", "labBaza", QStringLiteral("Baza"), "cmbBaza", m_labBaza, m_cmbBaza);
    m_pboxDzial = pbox("pboxDzial", "labRejestr", QStringLiteral("Rejestr"), "cmbKviRejestr", m_labRejestr,
                       m_cmbKviRejestr);
    m_cmbKviRejestr->SetSql(QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));
    m_cmbKviRejestr->SetSlownik(QStringLiteral("SWRKV"));

    // The progress bar stands in the middle of its band.
    auto* pasek = new QWidget(this);
    auto* pasekUklad = new QVBoxLayout(pasek);
    pasekUklad->setContentsMargins(2, 0, 4, 0);
    m_Probar = new QProgressBar(pasek);
    m_Probar->setObjectName(QStringLiteral("Probar"));
    m_Probar->setTextVisible(false);
    m_Probar->setRange(0, 100);
    m_Probar->setValue(0);
    m_Probar->setFixedHeight(TwipsToPixelsY(255));
    pasekUklad->addWidget(m_Probar, 0, Qt::AlignVCenter);

    m_coolMenu->addBand(m_toolMenu, 2130, 2130, 690);
    m_coolMenu->addBand(m_pboxBaza, 1695, 1395, 645);
    m_coolMenu->addBand(m_pboxDzial, 945, 795, 645);
    m_coolMenu->addBand(pasek, 495, 0, 645);

    connect(m_cmbBaza, &VorCombo::ValueChanged, this, [this] { BazaZmien(false); });
    connect(m_cmbKviRejestr, &VorCombo::ValueChanged, this, &mdiMenu::cmbKviRejestr_Click);
}

void mdiMenu::pboxResize(QWidget* box)
{
    VorCombo* combo = box == m_pboxBaza ? m_cmbBaza : m_cmbKviRejestr;
    QLabel* label = box == m_pboxBaza ? m_labBaza : m_labRejestr;
    if (!combo)
        return;
    const int w = qMax(0, box->width() - TwipsToPixelsX(30));
    combo->setGeometry(0, TwipsToPixelsY(255), w, combo->sizeHint().height());
    label->resize(w, label->height());
    box->setMinimumHeight(combo->geometry().bottom() + 1);
}
