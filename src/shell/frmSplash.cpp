/*
 * Builds a frameless, stay-on-top splash window of fixed twip size and centres it on the primary
 * screen. paintEvent draws the logo, band and product texts, while only the version and the notice
 * are child labels. On the first show, Form_Load sets the version text and forces a paint. The
 * window filters events of the whole application, so any other ordinary top-level window that
 * shows hides it. The main window later closes it by its object name, and WA_DeleteOnClose then
 * frees it.
 */
#include "frmSplash.h"

#include "AppInfo.h"
#include "Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVersionNumber>

namespace {

// "Wersja " and the version's major, minor and revision numbers as plain decimals.
QString WersjaTekst()
{
    const QVersionNumber v = QVersionNumber::fromString(AppVersion());
    return QStringLiteral("Wersja %1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion());
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // mdiMenu::Form_Load finds the splash among the top-level widgets by this name to close it, so
    // the name must stay as it is.
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The background takes the palette's Base colour, and autoFillBackground paints it before
    // paintEvent draws on top.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);
    setFixedSize(TwipsToSize(6705, 3615));

    m_lblWersja = new QLabel(QStringLiteral("Wersja"), this);
    m_lblWersja->setObjectName(QStringLiteral("lblWersja"));
    m_lblWersja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblWersja->setAttribute(Qt::WA_TranslucentBackground);
    QFont f = m_lblWersja->font();
    f.setPointSizeF(9.75);
    f.setBold(true);
    m_lblWersja->setFont(f);
    // The pixel adjustment extends the box 20 pixels to the left and 4 pixels down beyond the twip
    // rectangle, while the right edge of the right-aligned text stays put.
    m_lblWersja->setGeometry(twipsRect(4260, 375, 2160, 225).adjusted(-20, 0, 0, 4));

    auto* notice =
        new QLabel(QStringLiteral("Program jest chroniony prawem autorskim. Kopiowanie, rozpowszechnianie "
                                  "i używanie bez licencji jest zabronione."),
                   this);
    notice->setObjectName(QStringLiteral("lblUwagi"));
    notice->setWordWrap(true);
    QFont nf = notice->font();
    nf.setPointSizeF(7.5);
    notice->setFont(nf);
    notice->setGeometry(twipsRect(240, 2880, 6225, 555));

    // Without a primary screen, the window stays where it was created.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // It never owns a dialog, and it never hides one: any other window that shows sends it away.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Filtering the whole application lets eventFilter see the Show event of every widget in the
    // program.
    qApp->installEventFilter(this);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        // Tooltips and pop-ups are excluded, so hovering or opening a menu does not send the
        // splash away. hide runs only while the splash is visible.
        if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup && isVisible())
            hide(); // the main window's load closes it later
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent arrives on every show, so the flag limits Form_Load to the first one.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmSplash::Form_Load()
{
    repaint();
    m_lblWersja->setText(WersjaTekst());
    repaint();
    // Handles pending events so the repainted window is on screen before control returns to the
    // start-up code.
    QApplication::processEvents();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The maker's logo: a small emblem with its name.
    const QRect emblem = twipsRect(240, 240, 480, 480);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawEllipse(emblem);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    // Inset by 8 pixels, the second ellipse leaves a ring of the first colour around it.
    p.drawEllipse(emblem.adjusted(8, 8, -8, -8));
    QFont f = font();
    f.setPointSizeF(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x4e, 0x8c));
    p.drawText(twipsRect(840, 330, 3000, 300), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vorko Software"));

    // The suite's band.
    const QRect band = twipsRect(0, 1020, 6705, 1230);
    QLinearGradient g(band.topLeft(), band.topRight());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x6f, 0x9f, 0xd8));
    // The gradient runs left to right across the full width of the band.
    p.fillRect(band, g);
    f.setPointSizeF(11);
    f.setBold(false);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band.adjusted(TwipsToPixelsX(240), 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("pakiet Dembrix"));

    // The product.
    f.setPointSizeF(24);
    f.setBold(true);
    f.setItalic(false);
    p.setFont(f);
    p.drawText(band.adjusted(TwipsToPixelsX(240), 0, -TwipsToPixelsX(240), -4),
               Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Deruroraz"));
    f.setPointSizeF(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(twipsRect(240, 2370, 6225, 360), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ewidencja wyposażenia firmy"));
}

void frmSplash::mousePressEvent(QMouseEvent*)
{
    // Because of WA_DeleteOnClose, closing also deletes the window.
    close();
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    // Accepting each key stops it from propagating to the parent widget.
    event->accept();
}
