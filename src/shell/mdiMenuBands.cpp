// The main window's band bar: the toolbar, the database and register selectors in their boxes, and the
// progress bar.
#include "mdiMenu.h"

#include "BandBar.h"
#include "Twips.h"
#include "VorCombo.h"

#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A selector shows at least about this many characters, however the bands are set or restored.
constexpr int ZnakiSelektora = 24;

// The narrowest band (twips) that holds the selector at its usable width beside the band's grip.
int selectorMinWidth(VorCombo* combo, int designTwips)
{
    combo->setMinimumContentsLength(ZnakiSelektora);
    const int px = combo->minimumSizeHint().width() + TwipsToPixelsX(30) + BandBar::GripWidth;
    return qMax(designTwips, PixelsToTwipsX(px));
}

} // namespace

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

    // The progress bar stands at the left of its band, in the middle of its height, no longer than a
    // progress bar is; its trough has the colour of the bar, not of an input field, so that an idle bar
    // does not read as an empty text box.
    auto* pasek = new QWidget(this);
    auto* pasekUklad = new QVBoxLayout(pasek);
    pasekUklad->setContentsMargins(2, 0, 4, 0);
    m_Probar = new QProgressBar(pasek);
    m_Probar->setObjectName(QStringLiteral("Probar"));
    m_Probar->setTextVisible(false);
    m_Probar->setRange(0, 100);
    m_Probar->setValue(0);
    m_Probar->setFixedHeight(TwipsToPixelsY(255));
    m_Probar->setMaximumWidth(TwipsToPixelsX(3000));
    QPalette koryto = m_Probar->palette();
    koryto.setColor(QPalette::Base, koryto.color(QPalette::Button));
    m_Probar->setPalette(koryto);
    pasekUklad->addWidget(m_Probar, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_coolMenu->addBand(m_toolMenu, 2130, 2130, 690);
    m_coolMenu->addBand(m_pboxBaza, 1695, selectorMinWidth(m_cmbBaza, 1395), 645);
    m_coolMenu->addBand(m_pboxDzial, 945, selectorMinWidth(m_cmbKviRejestr, 795), 645);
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
