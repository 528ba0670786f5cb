/*
 * Builds and runs the template editor window: a QTextEdit with a formatting toolbar above it and
 * Zapisz and Anuluj buttons below, sized in twips and placed against the main window. The
 * constructor makes the editor and buttons, then calls budujPasek and budujMenu, lays them out and
 * calls Form_Load. Form_Load fills the font boxes, places the window and syncs the toolbar with
 * the caret. Text and setText convert between the document and Rich Text Format through rtf::Write
 * and rtf::Read. Zapisz checks the length limit, rewrites one font name, reloads the text and
 * accepts. Anuluj, Esc and the close box reject with Zapisz false.
 */
#include "frmRichBox.h"

#include "AppInfo.h"
#include "DzError.h"
#include "IDesktop.h"
#include "IMainWindow.h"
#include "MousePointer.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "Twips.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include "DialogLook.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Designed sizes and places, in twips.
constexpr int FormWidth = 7845;
constexpr int FormHeight = 5850;
constexpr int EditorLeft = 150;
constexpr int EditorTopGap = 165;  // below the toolbar
constexpr int EditorTopBare = 150; // below the toolbar's top when the toolbar is hidden
constexpr int ButtonsGap = 135;
constexpr int ButtonsBottom = 100;
constexpr int ZapiszLeft = 5475;
constexpr int AnulujLeft = 6645;
constexpr int ButtonWidth = 1005;
constexpr int ButtonHeight = 345;

// A text longer than the reader takes.
constexpr long ErrTekstZaDlugi = 7;

// Toolbar pictures for desktops without an icon theme: a letter, or lines of text with their alignment,
// bullets or indent.
enum class Linie { Lewo, Srodek, Prawo, Punkty, WciecieMniej, WciecieWiecej, Strona };

// Prefers the desktop theme's icon of that name and uses the drawn pixmap only when the theme has
// none.
QIcon themeOr(const QString& theme, const QPixmap& pixmap)
{
    return QIcon::hasThemeIcon(theme) ? QIcon::fromTheme(theme) : QIcon(pixmap);
}

// Draws text centred on a transparent 20 by 20 pixmap in a 16-pixel serif font. When a style is
// given, it changes the font first, for example bold for the B button.
QPixmap letter(const QString& text, const std::function<void(QFont&)>& style = {})
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(16);
    if (style)
        style(f);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

QPixmap lines(Linie kind)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 2));
    // The page uses a 1-pixel pen: an outline with a cut corner and three short lines at y 7, 11
    // and 15. It returns before the line drawing below.
    if (kind == Linie::Strona) {
        p.setPen(QPen(Qt::black, 1));
        p.drawPolyline(QPolygon(
            {QPoint(4, 1), QPoint(12, 1), QPoint(16, 5), QPoint(16, 18), QPoint(4, 18), QPoint(4, 1)}));
        for (int y = 7; y <= 15; y += 4)
            p.drawLine(7, y, 13, y);
        return pixmap;
    }
    for (int i = 0; i < 4; ++i) {
        // Rows sit at y 3, 7, 11 and 15. Even rows are 16 long and odd rows 10, so the lines read
        // as long and short lines of text.
        const int y = 3 + i * 4;
        const int width = i % 2 ? 10 : 16;
        int x = 2;
        int length = width;
        switch (kind) {
        case Linie::Srodek:
            // Centres each row on x 10: a 16-long row starts at 2 and a 10-long row at 5.
            x = 10 - width / 2;
            break;
        case Linie::Prawo:
            // Right-aligns on x 18, so a 10-long row starts at 8.
            x = 18 - width;
            break;
        case Linie::Punkty:
            // Bullets: a dot at x 3 and an equal 10-long line from x 8 on every row.
            x = 8;
            length = 10;
            p.drawPoint(3, y);
            break;
        case Linie::WciecieMniej:
        case Linie::WciecieWiecej:
            // Both indent pictures keep the first and last rows full and start the middle two at x
            // 9, leaving room for the arrow.
            x = i == 0 || i == 3 ? 2 : 9;
            length = i == 0 || i == 3 ? 16 : 9;
            break;
        default:
            break;
        }
        p.drawLine(x, y, x + length, y);
    }
    // A filled triangle in the gap points right for more indent and left for less.
    if (kind == Linie::WciecieMniej || kind == Linie::WciecieWiecej) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(kind == Linie::WciecieWiecej ? QPolygon({QPoint(1, 6), QPoint(6, 9), QPoint(1, 12)})
                                                   : QPolygon({QPoint(6, 6), QPoint(1, 9), QPoint(6, 12)}));
    }
    return pixmap;
}

} // namespace

frmRichBox::frmRichBox(QWidget* parent)
    : QDialog(parent ? parent : (MainWindow() ? MainWindow()->MainForm() : nullptr))
{
    setObjectName(QStringLiteral("frmRichBox"));
    setWindowTitle(QStringLiteral("Szablon"));

    m_rtfData = new QTextEdit(this);
    m_rtfData->setObjectName(QStringLiteral("rtfData"));
    m_rtfData->setAcceptRichText(true);
    m_rtfData->setContextMenuPolicy(Qt::NoContextMenu);
    // This default font is what RichCzcionka and RichRozmiar fall back on, and Form_Load shows it
    // in the boxes.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    m_rtfData->document()->setDefaultFont(font);
    // Makes one list indent level as wide as the bullet indent, converted from twips, so bulleted
    // paragraphs line up with the indents RichFormat measures.
    m_rtfData->document()->setIndentWidth(rtf::TwipsToPx(rtf::BulletIndentTwips));
    // The editor is filtered for the Ctrl and Alt command keys, and its viewport for right clicks,
    // which open the pop-up menu.
    m_rtfData->installEventFilter(this);
    m_rtfData->viewport()->installEventFilter(this);

    m_cmdZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    m_cmdZapisz->setObjectName(QStringLiteral("cmdZapisz"));
    m_cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    m_cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    for (QPushButton* b : {m_cmdZapisz, m_cmdAnuluj}) {
        b->setFixedSize(TwipsToSize(ButtonWidth, ButtonHeight));
        // Neither button becomes the dialog's default when it takes focus, so Enter does not press
        // it.
        b->setAutoDefault(false);
    }
    connect(m_cmdZapisz, &QPushButton::clicked, this, &frmRichBox::cmdZapisz_Click);
    connect(m_cmdAnuluj, &QPushButton::clicked, this, &frmRichBox::cmdAnuluj_Click);

    // The toolbar and menus must exist before the layout below adds m_toolbar.
    budujPasek();
    budujMenu();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_toolbar);
    m_area = new QVBoxLayout;
    // This is the gap between the text area and the button row.
    m_area->setSpacing(TwipsToPixelsY(ButtonsGap));
    m_area->addWidget(m_rtfData, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // Zapisz's designed left edge, less the area's 150-twip margin: 5475 minus 150 is 5325 twips.
    buttons->addSpacing(TwipsToPixelsX(ZapiszLeft - EditorLeft));
    buttons->addWidget(m_cmdZapisz);
    // Gap between the buttons: 6645 minus 5475 minus 1005 is 165 twips.
    buttons->addSpacing(TwipsToPixelsX(AnulujLeft - ZapiszLeft - ButtonWidth));
    buttons->addWidget(m_cmdAnuluj);
    // The stretch takes any extra width, so the buttons keep their places from the left as the
    // window widens.
    buttons->addStretch(1);
    m_area->addLayout(buttons);
    outer->addLayout(m_area, 1);

    // All three signals refresh the toolbar: caret moves, selection changes, and format changes
    // that move neither.
    connect(m_rtfData, &QTextEdit::cursorPositionChanged, this, &frmRichBox::ZaznaczenieZmiana);
    connect(m_rtfData, &QTextEdit::selectionChanged, this, &frmRichBox::ZaznaczenieZmiana);
    connect(m_rtfData, &QTextEdit::currentCharFormatChanged, this, &frmRichBox::ZaznaczenieZmiana);

    // The editor's size is the user's: it keeps its buttons, the text area grows.
    DialogLookSet(this, DialogSize::Free);
    // Runs last, once every widget and layout it touches exists.
    Form_Load();
}

void frmRichBox::budujPasek()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("toolbarRTF"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(20, 20));

    // Adds a toolbar action whose data is its key. Przycisk finds buttons by that data, and
    // triggering one passes the key to RTFKomenda.
    auto button = [this](const QString& key, const QString& tip, const QIcon& icon, bool checkable) {
        QAction* a = m_toolbar->addAction(icon, tip);
        a->setObjectName(QStringLiteral("tb") + key);
        a->setData(key);
        a->setToolTip(tip);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, key] { RTFKomenda(key); });
        return a;
    };
    auto bold = [](QFont& f) { f.setBold(true); };
    auto italic = [](QFont& f) { f.setItalic(true); };
    auto underline = [](QFont& f) { f.setUnderline(true); };

    button(QStringLiteral("File"), QStringLiteral("Wczytaj z pliku"),
           themeOr(QStringLiteral("document-open"), lines(Linie::Strona)), false);
    m_toolbar->addSeparator();
    m_cmbFontName = new QComboBox(m_toolbar);
    m_cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    m_cmbFontName->setEditable(true);
    m_cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    // Designed as 2325 by 315 twips, grown to the combo's own height when that is taller.
    m_cmbFontName->setFixedSize(
        TwipsToSize(2325, 315).expandedTo(QSize(0, m_cmbFontName->sizeHint().height())));
    m_toolbar->addWidget(m_cmbFontName);
    m_cmbFontSize = new QComboBox(m_toolbar);
    m_cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    m_cmbFontSize->setEditable(true);
    m_cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    m_cmbFontSize->setFixedSize(
        TwipsToSize(720, 315).expandedTo(QSize(0, m_cmbFontSize->sizeHint().height())));
    m_toolbar->addWidget(m_cmbFontSize);
    m_toolbar->addSeparator();
    button(QStringLiteral("Bold"), QStringLiteral("Pogrubienie"),
           themeOr(QStringLiteral("format-text-bold"), letter(QStringLiteral("B"), bold)), true);
    button(QStringLiteral("Italic"), QStringLiteral("Kursywa"),
           themeOr(QStringLiteral("format-text-italic"), letter(QStringLiteral("I"), italic)), true);
    button(QStringLiteral("Underline"), QStringLiteral("Podkreślenie"),
           themeOr(QStringLiteral("format-text-underline"), letter(QStringLiteral("U"), underline)), true);
    m_toolbar->addSeparator();
    // The group is exclusive, so checking one alignment unchecks the other two. ZaznaczenieZmiana
    // relies on this when it checks just one.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    group->addAction(button(QStringLiteral("Left"), QStringLiteral("Wyrównaj do lewej"),
                            themeOr(QStringLiteral("format-justify-left"), lines(Linie::Lewo)), true));
    group->addAction(button(QStringLiteral("Center"), QStringLiteral("Wyśrodkuj"),
                            themeOr(QStringLiteral("format-justify-center"), lines(Linie::Srodek)), true));
    group->addAction(button(QStringLiteral("Right"), QStringLiteral("Wyrównaj do prawej"),
                            themeOr(QStringLiteral("format-justify-right"), lines(Linie::Prawo)), true));
    m_toolbar->addSeparator();
    button(QStringLiteral("Bullet"), QStringLiteral("Wypunktowanie"),
           themeOr(QStringLiteral("format-list-unordered"), lines(Linie::Punkty)), true);
    button(QStringLiteral("Indent-"), QStringLiteral("Zmniejsz wcięcie"),
           themeOr(QStringLiteral("format-indent-less"), lines(Linie::WciecieMniej)), false);
    button(QStringLiteral("Indent+"), QStringLiteral("Zwiększ wcięcie"),
           themeOr(QStringLiteral("format-indent-more"), lines(Linie::WciecieWiecej)), false);
    m_toolbar->addSeparator();
    m_mnuInsert = new QMenu(this);
    m_mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    QAction* insert = button(QStringLiteral("Insert"), QStringLiteral("Wstaw pole"),
                             themeOr(QStringLiteral("insert-text"), letter(QStringLiteral("@"))), false);
    insert->setMenu(m_mnuInsert);
    // Stays disabled until setRMenu has built the field menus.
    insert->setEnabled(false);
    if (auto* insertButton = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(insert)))
        insertButton->setPopupMode(QToolButton::MenuButtonPopup);
    // Menu actions carry the text to insert in their data.
    connect(m_mnuInsert, &QMenu::triggered, this, [this](QAction* a) { PoleWstaw(a->data().toString()); });

    // At least the designed 330 twips high, taller when the widgets need it.
    m_toolbar->setFixedHeight(std::max(TwipsToPixelsY(330), m_toolbar->sizeHint().height()));

    // A choice from a list applies the font or size to the selection, or to the caret's format.
    connect(m_cmbFontName, &QComboBox::textActivated, this, &frmRichBox::CzcionkaWybor);
    connect(m_cmbFontSize, &QComboBox::textActivated, this, &frmRichBox::RozmiarWybor);
    // A size typed into the box applies with Enter.
    connect(m_cmbFontSize->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { RozmiarWybor(m_cmbFontSize->currentText()); });
    connect(m_cmbFontName->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { CzcionkaWybor(m_cmbFontName->currentText()); });
}

// Searches the toolbar's actions by the key set in budujPasek. Separators and widget actions hold
// no key, so they never match, and an unknown key gives null.
QAction* frmRichBox::Przycisk(const QString& key) const
{
    for (QAction* a : m_toolbar->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

void frmRichBox::Form_Load()
{
    // Resets the caller-set values, then lays out with the toolbar shown before Umiesc measures
    // the toolbar.
    m_rtfTools = true;
    TextLength = 0;
    Zapisz = false;
    Uloz();
    Umiesc();

    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_cmbFontName->addItems(families);
    // Sizes 8, 10, and so on up to 72: 33 entries.
    for (int size = 8; size <= 72; size += 2)
        m_cmbFontSize->addItem(QString::number(size));
    const QFont font = m_rtfData->document()->defaultFont();
    m_cmbFontName->setEditText(font.family());
    // The boxes first show the document's default font, for example 8.25. ZaznaczenieZmiana then
    // shows the caret's values.
    m_cmbFontSize->setEditText(QString::number(font.pointSizeF()));
    ZaznaczenieZmiana();
    MousePointerDefault();
}

// The window's place: within the main window's frame, 0.9 of its height from 0.05 of it down, as wide
// as the toolbar needs or half the main window, at the main window's right.
void frmRichBox::Umiesc()
{
    QWidget* main = MainWindow() ? MainWindow()->MainForm() : nullptr;
    QRect frame;
    QSize decoration;
    if (main) {
        // The frame includes the window decorations. Their size is the frame less the client size,
        // and it is subtracted again below because setFixedSize sets the client size.
        frame = main->frameGeometry();
        decoration = frame.size() - main->size();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without a main window, uses the primary screen's free area, with no decoration.
        frame = screen->availableGeometry();
    } else {
        // Without a screen, uses a frame twice the designed width and the designed height, at the
        // origin.
        frame = QRect(QPoint(0, 0), TwipsToSize(FormWidth * 2, FormHeight));
    }
    const int height = int(0.9 * frame.height());
    const int top = frame.top() + int(0.05 * frame.height());
    // The width the toolbar needs, at least the designed form width, plus 50 twips of margin.
    const int toolbar =
        std::max(TwipsToPixelsX(FormWidth) - decoration.width(), m_toolbar->sizeHint().width()) +
        TwipsToPixelsX(50);
    const int width = toolbar > frame.width() / 2 ? toolbar : frame.width() / 2;
    // For example, with a 1000-pixel frame and a 560-pixel toolbar width: 560 is over 500, so the
    // width is 560 and left is frame.left() plus 1000 minus 588, which is frame.left() plus 412. A
    // window wider than the frame keeps its left edge at the frame's.
    const int left = std::max(frame.left() + frame.width() - int(1.05 * width), frame.left());
    // The client size is the outer size less the decoration, never below 1 pixel.
    setFixedSize(std::max(width - decoration.width(), 1), std::max(height - decoration.height(), 1));
    move(left, top);
}

// The editor below the toolbar, or from near the top when the toolbar is hidden; the buttons under it.
void frmRichBox::Uloz()
{
    m_toolbar->setVisible(m_rtfTools);
    const int top = m_rtfTools ? EditorTopGap : EditorTopBare;
    m_area->setContentsMargins(TwipsToPixelsX(EditorLeft), TwipsToPixelsY(top), TwipsToPixelsX(EditorLeft),
                               TwipsToPixelsY(ButtonsBottom));
    // Applies the new margins at once rather than at the next layout pass.
    m_area->activate();
}

void frmRichBox::setRTFTools(bool on)
{
    m_rtfTools = on;
    Uloz();
}

QString frmRichBox::Text() const
{
    // Each byte from rtf::Write becomes one character.
    return QString::fromLatin1(rtf::Write(*m_rtfData->document()));
}

void frmRichBox::setText(const QString& text)
{
    // Text that rtf::LooksLikeRtf rejects is loaded as plain text. Any other text is parsed into
    // the document, and only a TooLarge status becomes an error.
    const QByteArray bytes = rtf::BytesOfText(text);
    if (!rtf::LooksLikeRtf(bytes)) {
        m_rtfData->setPlainText(text);
    } else {
        const rtf::ReadResult r = rtf::Read(bytes, *m_rtfData->document());
        if (r.status == rtf::ReadStatus::TooLarge)
            throw DzError(ErrTekstZaDlugi, QStringLiteral("Tekst szablonu jest zbyt długi."),
                          AppProductName());
    }
    // Brings the toolbar in line with the new content.
    ZaznaczenieZmiana();
}

int frmRichBox::DlugoscTekstu() const
{
    // Counts code points, so a character outside the Basic Multilingual Plane counts once.
    // toPlainText turns each paragraph break into one newline.
    return int(m_rtfData->document()->toPlainText().toUcs4().size());
}

void frmRichBox::cmdZapisz_Click()
{
    const int length = DlugoscTekstu();
    // A limit of 0 or below checks nothing. For example, with TextLength 255 and 300 characters,
    // the message shows, Zapisz stays false and the window stays open.
    if (TextLength > 0 && length > TextLength) {
        Desktop().MsgBox(
            QStringLiteral("Przekroczony rozmiar tekstu. Do pola można wprowadzić tekst o długości do ") +
                QString::number(TextLength) + QStringLiteral(" znaków. Edytowany tekst ma ") +
                QString::number(length) + QStringLiteral(" znaków"),
            Msg::OK | Msg::Information);
        Zapisz = false;
        return;
    }
    // Rewrites every occurrence of that font name with its ';' and loads the result back, so the
    // document and a later Text() both hold it. A DzError from setText leaves before accept.
    QString text = Text();
    text.replace(QStringLiteral("MS Shell Dlg;"), QStringLiteral("MS Sans Serif;"), Qt::CaseSensitive);
    setText(text);
    Zapisz = true;
    QDialog::accept();
}

void frmRichBox::cmdAnuluj_Click()
{
    Zapisz = false;
    QDialog::reject();
}

// Esc and the close box end the showing as Anuluj does.
void frmRichBox::reject()
{
    // The QDialog::reject that cmdAnuluj_Click calls is the base's, so this does not recurse.
    cmdAnuluj_Click();
}

bool frmRichBox::event(QEvent* event)
{
    // Each activation gives the editor focus, so typing goes into the text rather than a toolbar
    // box.
    if (event->type() == QEvent::WindowActivate)
        m_rtfData->setFocus();
    return QDialog::event(event);
}
