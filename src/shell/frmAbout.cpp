/*
 * Builds a fixed-size modal dialog whose widgets sit at twip positions converted to pixels.
 * Form_Load, which the constructor calls last, then fills in the title, version, icon and link
 * tooltip from application info. The dialog filters the maker label's events, so a left-button
 * release on that label calls labVorko_Click to open the maker's page. AboutPokaz creates the
 * dialog on the heap and runs it modally, and the dialog deletes itself when it closes.
 */
#include "frmAbout.h"

#include "AppInfo.h"
#include "DialogLook.h"
#include "DzError.h"
#include "IDesktop.h"
#include "ModPrgIkony.h"
#include "ModSysProgram.h"
#include "Twips.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>

namespace {

// Each of the four values is converted on its own, so width and height are scaled directly rather
// than worked out from converted corners.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

// Creates a child label owned by parent and forces its text to black in the label's palette,
// whatever colour the style would give.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}

} // namespace

QString frmAbout::WersjaTekst(const QString& version)
{
    const QStringList parts = version.split(u'.');
    // An index past the end, or a part that is not a number, reads 0. For example, "5.1" splits
    // into 5 and 1, so number(2) gives a revision of 0 and the result is "Wersja: 5.1.0".
    auto number = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    const int revision = parts.size() >= 4 ? number(3) : number(2);
    return QStringLiteral("Wersja: %1.%2.%3").arg(number(0)).arg(number(1)).arg(revision);
}

QString frmAbout::AdresProducenta()
{
    return QStringLiteral("https://www.deruroraz.pl");
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("O programie"));
    // Together with the heap allocation in AboutPokaz, this makes closing the dialog free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToSize(5895, 3870));

    m_picIcon = new QLabel(this);
    m_picIcon->setObjectName(QStringLiteral("picIcon"));
    m_picIcon->setGeometry(twipsRect(240, 240, 975, 915));

    m_labTitle = label(this, "labTitle", QString(), twipsRect(1560, 240, 4095, 255));
    QFont bold = m_labTitle->font();
    bold.setBold(true);
    m_labTitle->setFont(bold);
    label(this, "Label2", QStringLiteral("program pakietu Dembrix"), twipsRect(1560, 480, 4095, 255));
    m_lblVersion = new QLabel(this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setGeometry(twipsRect(1560, 825, 4095, 225));

    m_labVorko = new QLabel(QStringLiteral("Dembrix Software"), this);
    m_labVorko->setObjectName(QStringLiteral("labVorko"));
    m_labVorko->setGeometry(twipsRect(1560, 2280, 4095, 225));
    QFont link = m_labVorko->font();
    link.setUnderline(true);
    m_labVorko->setFont(link);
    QPalette blue = m_labVorko->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_labVorko->setPalette(blue);
    m_labVorko->setCursor(Qt::PointingHandCursor);
    // The dialog watches this label's events; eventFilter turns a left-button release into the
    // click.
    m_labVorko->installEventFilter(this);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twipsRect(225, 2700, 5432, 45));

    auto* disclaimer = label(this, "lblDisclaimer",
                             QStringLiteral("Program jest chroniony prawem autorskim. Kopiowanie, "
                                            "rozpowszechnianie i używanie bez licencji jest zabronione."),
                             twipsRect(255, 2895, 4185, 825));
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(twipsRect(4650, 2925, 1005, 345));
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    // Esc rejects a QDialog, so the button serves as the cancel button too.
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    DialogLookSet(this);
    // Runs last, so every label it fills already exists.
    Form_Load();
}

void frmAbout::Form_Load()
{
    m_labTitle->setText(QStringLiteral("Dembrix ") + AppTitle());
    m_labVorko->setToolTip(AdresProducenta());
    // The pixmap is requested at the same twip size as the icon label's geometry, so it fills the
    // label.
    m_picIcon->setPixmap(IkonaNarzedzi(Ikona::Program).pixmap(TwipsToSize(975, 915)));
    m_lblVersion->setText(WersjaTekst(AppVersion()));
}

void frmAbout::labVorko_Click()
{
    StronaOtworz(QUrl(AdresProducenta()));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labVorko && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        labVorko_Click();
        // Returning true consumes the release. Other events, and events of other objects, go on to
        // the base filter.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutPokaz(QWidget* parent)
{
    auto* about = new frmAbout(parent);
    // exec blocks until the dialog is accepted or closed. With WA_DeleteOnClose the dialog is then
    // deleted, so about must not be used afterwards.
    about->exec();
}
