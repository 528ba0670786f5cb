#include "mdiMenu.h"
#include "ui_mdiMenu.h"

#include "AppInfo.h"
#include "BandBar.h"
#include "IBaseChange.h"
#include "IDesktop.h"
#include "INumRejestr.h"
#include "IPanelWindow.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModPrgIkony.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysBazy.h"
#include "ModSysLayout.h"
#include "ModSysProgram.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "StatusPanels.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

mdiMenu* g_instance = nullptr;

QHash<QString, mdiMenu::CommandHandler>& handlers()
{
    static QHash<QString, mdiMenu::CommandHandler> h;
    return h;
}

// Toolbar buttons in order: tool tip and picture; an empty tool tip is a separator.
struct Przycisk
{
    const char* toolTip;
    Ikona ikona;
};
const Przycisk Przyciski[] = {
    {"Panel operacyjny", Ikona::Panel}, {"Kartoteka przedmiotów", Ikona::Kartoteka},
    {nullptr, Ikona::Program},          {"Drukuj...", Ikona::Drukuj},
    {nullptr, Ikona::Program},          {"Pracownicy", Ikona::Pracownicy},
    {nullptr, Ikona::Program},          {"Sumuj", Ikona::Sumuj},
    {"Filtr...", Ikona::Filtr},
};

// Toolbar routing: the first tool tip that matches runs its command.
struct Trasa
{
    const char* toolTip;
    const char* command;
};
const Trasa TrasyPrzyciskow[] = {
    {"Panel operacyjny", "mnuKarDeruroraz"},
    {"Drukuj...", "mnuBazaDrukuj"},
    {"Pracownicy", "mnuSloPracownicy"},
    {"Kartoteka przedmiotów", "mnuKarPrzedmioty"},
    {"Sumuj", "mnuRSSumuj"},
    {"Filtr...", "mnuKarFiltr"},
};

// Status panel widths in twips and their fixed texts.
struct Panel
{
    const char* text;
    int width;
    bool enabled;
};
const Panel Panele[] = {
    {"", 4651, true},     {"", 1005, true},    {"", 2010, true},    {"FILTR", 600, false},
    {"CAPS", 510, false}, {"NUM", 510, false}, {"INS", 510, false},
};

QString bezAkceleratora(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Today's date as the weekday, ", " and the long date of the system's format.
QString DataDzisiaj()
{
    const QLocale loc;
    const QDate today = QDate::currentDate();
    QString longFormat = loc.dateFormat(QLocale::LongFormat);
    // Some long formats already begin with the weekday.
    static const QRegularExpression weekday(QStringLiteral("^d{4}\\W*"));
    longFormat.remove(weekday);
    return loc.toString(today, QStringLiteral("dddd")) + QStringLiteral(", ") +
           loc.toString(today, longFormat);
}

} // namespace

mdiMenu::mdiMenu(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::mdiMenu>())
{
    ui->setupUi(this);
    setProperty("Tag", QStringLiteral("mdi"));
    setWindowIcon(IkonaNarzedzi(Ikona::Program));
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName().startsWith(QLatin1String("mnuRSSep")))
            a->setSeparator(true);
    }

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBands();
    layout->addWidget(m_coolMenu);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);
    buildStatusBar();

    m_mdiTimer = new QTimer(this);
    m_mdiTimer->setObjectName(QStringLiteral("mdiTimer"));

    connectCommands();

    g_instance = this;
    MainWindowSet(this);
    MainWindowUserSet(this);
    BaseOpenSetMenuBazaEnable([](bool on) { MenuBazaEnable(on); });
    WindowRegistry::Load(this);
    qApp->installEventFilter(this);

    Form_Initialize();
    Form_Load();
}

mdiMenu::~mdiMenu()
{
    qApp->removeEventFilter(this);
    if (g_instance == this)
        g_instance = nullptr;
    if (MainWindow() == this)
        MainWindowSet(nullptr);
    if (MainWindowUser() == this)
        MainWindowUserSet(nullptr);
    BaseOpenSetMenuBazaEnable({});
    WindowRegistry::Forget(this);
}

mdiMenu* mdiMenu::Instance()
{
    return g_instance;
}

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

    connect(m_cmbBaza, &VorCombo::ValueChanged, this, &mdiMenu::cmbBaza_Click);
    connect(m_cmbKviRejestr, &VorCombo::ValueChanged, this, &mdiMenu::cmbKviRejestr_Click);
}

void mdiMenu::buildToolbar()
{
    m_toolMenu = new QToolBar(this);
    m_toolMenu->setObjectName(QStringLiteral("toolMenu"));
    m_toolMenu->setMovable(false);
    m_toolMenu->setFloatable(false);
    m_toolMenu->setIconSize(QSize(24, 24));
    m_toolMenu->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Przycisk& p : Przyciski) {
        if (!p.toolTip) {
            m_toolMenu->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf8(p.toolTip);
        QAction* a = m_toolMenu->addAction(IkonaNarzedzi(p.ikona), tip);
        a->setToolTip(tip);
        if (tip == QLatin1String("Sumuj"))
            a->setCheckable(true);
    }
    connect(m_toolMenu, &QToolBar::actionTriggered, this, &mdiMenu::toolMenu_ButtonClick);
}

void mdiMenu::buildStatusBar()
{
    m_StatusMenu = new StatusPanels(this);
    m_StatusMenu->setObjectName(QStringLiteral("StatusMenu"));
    for (const Panel& p : Panele)
        m_StatusMenu->addPanel(QString::fromLatin1(p.text), p.width, p.enabled);
    setStatusBar(m_StatusMenu);
    connect(m_StatusMenu, &StatusPanels::panelDoubleClicked, this, &mdiMenu::StatusMenu_PanelDblClick);
}

void mdiMenu::connectCommands()
{
    for (QAction* a : findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (!name.startsWith(QLatin1String("mnu")) || a->isSeparator() || a->menu())
            continue;
        connect(a, &QAction::triggered, this, [this, a, name] {
            // Entries are checked by their commands, never by the click itself.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            RunCommand(name);
        });
    }
    connect(ui->mnuOkno, &QMenu::aboutToShow, this, &mdiMenu::mnuOkno_AboutToShow);

    // Commands of the window itself.
    const auto own = [](const char* name, std::function<void(mdiMenu&)> fn) {
        if (!handlers().contains(QLatin1String(name)))
            handlers().insert(QLatin1String(name), std::move(fn));
    };
    own("mnuZakoncz", [](mdiMenu& m) { m.close(); });
    own("mnuOknoKaskada", [](mdiMenu& m) { m.m_mdiArea->cascadeSubWindows(); });
    own("mnuOknoPoziomo", [](mdiMenu& m) {
        const QList<QMdiSubWindow*> okna = m.m_mdiArea->subWindowList();
        QList<QMdiSubWindow*> widoczne;
        for (QMdiSubWindow* w : okna)
            if (!w->isMinimized() && w->isVisible())
                widoczne.append(w);
        if (widoczne.isEmpty())
            return;
        const QRect r = m.m_mdiArea->viewport()->rect();
        const int h = r.height() / static_cast<int>(widoczne.size());
        for (int i = 0; i < widoczne.size(); ++i) {
            widoczne[i]->showNormal();
            widoczne[i]->setGeometry(0, i * h, r.width(), h);
        }
    });
    own("mnuOknoPionowo", [](mdiMenu& m) {
        const QList<QMdiSubWindow*> okna = m.m_mdiArea->subWindowList();
        QList<QMdiSubWindow*> widoczne;
        for (QMdiSubWindow* w : okna)
            if (!w->isMinimized() && w->isVisible())
                widoczne.append(w);
        if (widoczne.isEmpty())
            return;
        const QRect r = m.m_mdiArea->viewport()->rect();
        const int w = r.width() / static_cast<int>(widoczne.size());
        for (int i = 0; i < widoczne.size(); ++i) {
            widoczne[i]->showNormal();
            widoczne[i]->setGeometry(i * w, 0, w, r.height());
        }
    });
    own("mnuOknoUporzadkuj", [](mdiMenu& m) {
        const QRect r = m.m_mdiArea->viewport()->rect();
        int x = 0;
        int y = r.bottom();
        for (QMdiSubWindow* w : m.m_mdiArea->subWindowList()) {
            if (!w->isMinimized())
                continue;
            const QSize s = w->size();
            if (x > 0 && x + s.width() > r.width()) {
                x = 0;
                y -= s.height();
            }
            w->move(x, y - s.height() + 1);
            x += s.width();
        }
    });
}

void mdiMenu::Form_Initialize()
{
    hide();
    resize(TwipsToPixelsX(9600), height());
    setUpdatesEnabled(false);
    QApplication::processEvents();

    setWindowTitle(AppTitle());
    m_StatusMenu->setText(3, DataDzisiaj());
    // The date and the fixed indicators are never cut.
    for (int i = 3; i <= m_StatusMenu->count(); ++i)
        m_StatusMenu->widenToText(i);

    // Band 1 is never narrower than the toolbar with all its buttons.
    try {
        m_toolMenu->ensurePolished();
        m_coolMenu->Bands(1)->setMinWidth(
            PixelsToTwipsX(m_toolMenu->sizeHint().width() + BandBar::GripWidth));
    } catch (...) {
    }
    try {
        WindowSize(RozmiarMdi);
    } catch (...) {
    }
    // The window is still hidden: the band bar takes the width the window will show with, so that the
    // stored band widths are measured against it.
    int szerokosc = width();
    if (isMaximized()) {
        if (QScreen* ekran = screen())
            szerokosc = ekran->availableGeometry().width();
    }
    m_coolMenu->resize(szerokosc, m_coolMenu->height());
    try {
        BarsRead(m_coolMenu, windowTitle(), 1);
    } catch (...) {
    }

    pboxResize(m_pboxBaza);
    pboxResize(m_pboxDzial);
    m_toolMenu->update();
    setUpdatesEnabled(true);
    QApplication::processEvents();
    show();
}

void mdiMenu::Form_Load()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->objectName() == QLatin1String("frmSplash"))
            w->close();
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void mdiMenu::Form_Activate()
{
    if (PanelWydruk) {
        for (QWidget* w : WindowRegistry::Forms()) {
            if (WindowRegistry::FormName(w) == QLatin1String("karKVPAN")) {
                if (auto* panel = dynamic_cast<IPanelWindow*>(w)) {
                    try {
                        panel->SprzetSelect();
                    } catch (...) {
                    }
                }
                break;
            }
        }
    }
    PanelWydruk = false;
}

void mdiMenu::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    else if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized())
            m_StatusMenu->setText(1, QStringLiteral(" "));
        else if (!isMinimized())
            StatusPanelsFit();
    }
}

void mdiMenu::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    if (isMaximized()) {
        m_StatusMenu->setText(1, QStringLiteral(" "));
        return;
    }
    StatusPanelsFit();
}

void mdiMenu::StatusPanelsFit()
{
    int wolne = PixelsToTwipsX(width());
    for (int i = 2; i <= m_StatusMenu->count(); ++i)
        wolne -= m_StatusMenu->panelWidth(i);
    wolne -= 300;
    if (m_StatusMenu->panelWidth(1) < wolne)
        m_StatusMenu->setPanelWidth(1, wolne);
}

bool mdiMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_pboxBaza || watched == m_pboxDzial))
        pboxResize(static_cast<QWidget*>(watched));
    else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert &&
             !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
             (watched == QApplication::focusWidget() || (!QApplication::focusWidget() && watched == this)) &&
             static_cast<QWidget*>(watched)->window() == this) {
        // The key reaches the filter once for each widget it is offered to: only its first receiver counts.
        m_insert = !m_insert;
        m_StatusMenu->setPanelEnabled(7, m_insert);
    }
    return QMainWindow::eventFilter(watched, event);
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

// --- commands ------------------------------------------------------------------------------------------

QAction* mdiMenu::Command(const QString& name) const
{
    if (auto* a = findChild<QAction*>(name))
        return a;
    if (QMenu* m = Menu(name))
        return m->menuAction();
    return nullptr;
}

QMenu* mdiMenu::Menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

QList<QAction*> mdiMenu::ToolButtons() const
{
    return m_toolMenu ? m_toolMenu->actions() : QList<QAction*>();
}

QList<QAction*> mdiMenu::ToolButtons(const QString& toolTip) const
{
    QList<QAction*> out;
    for (QAction* a : ToolButtons())
        if (!a->isSeparator() && a->toolTip() == toolTip)
            out.append(a);
    return out;
}

void mdiMenu::CommandHandlerSet(const QString& name, CommandHandler handler)
{
    if (handler)
        handlers().insert(name, std::move(handler));
    else
        handlers().remove(name);
}

bool mdiMenu::commandReachable(const QAction* action) const
{
    if (!action || !action->isEnabled())
        return false;
    // Every menu the entry stands in must be enabled as well (a shortcut would reach it otherwise).
    for (QObject* o : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (menu && menu->menuAction() != action && !commandReachable(menu->menuAction()))
            return false;
    }
    return true;
}

void mdiMenu::RunCommand(const QString& name)
{
    QAction* a = Command(name);
    if (a && !commandReachable(a))
        return;
    const auto it = handlers().constFind(name);
    if (it == handlers().constEnd()) {
        commandNotAvailable(name);
        return;
    }
    try {
        (*it)(*this);
    } catch (...) {
    }
}

void mdiMenu::commandNotAvailable(const QString& name)
{
    QAction* a = Command(name);
    const QString caption = a ? bezAkceleratora(a->text()) : name;
    Desktop().MsgBox(
        QStringLiteral("Polecenie „%1” nie jest jeszcze dostępne w tej wersji programu.").arg(caption),
        Msg::OK | Msg::Information);
}

void mdiMenu::toolMenu_ButtonClick(QAction* button)
{
    if (!button)
        return;
    const QString tip = button->toolTip();
    for (const Trasa& t : TrasyPrzyciskow) {
        if (tip != QString::fromUtf8(t.toolTip))
            continue;
        const QString name = QString::fromLatin1(t.command);
        if (name == QLatin1String("mnuKarFiltr") && !(Command(name) && Command(name)->isEnabled()))
            return;
        if (!handlers().contains(name)) {
            if (button->isCheckable())
                button->setChecked(!button->isChecked());
            commandNotAvailable(name);
            return;
        }
        try {
            handlers().value(name)(*this);
        } catch (...) {
        }
        return;
    }
}

void mdiMenu::StatusMenu_PanelDblClick(int panel)
{
    QString name;
    if (panel == 2)
        name = QStringLiteral("mnuNarzZmienUzyt");
    else if (panel == 4)
        name = QStringLiteral("mnuKarFiltr");
    else
        return;
    // The filter command does nothing while Edycja > Filtr is disabled.
    if (name == QLatin1String("mnuKarFiltr") && !Command(name)->isEnabled())
        return;
    if (!handlers().contains(name)) {
        commandNotAvailable(name);
        return;
    }
    try {
        handlers().value(name)(*this);
    } catch (...) {
    }
}

void mdiMenu::mnuOkno_AboutToShow()
{
    QMenu* menu = ui->mnuOkno;
    for (QAction* a : m_oknoLista) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_oknoLista.clear();
    const QList<QMdiSubWindow*> okna = m_mdiArea->subWindowList();
    if (okna.isEmpty())
        return;
    m_oknoLista.append(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : okna) {
        ++n;
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->activeSubWindow());
        QPointer<QMdiSubWindow> okno(w);
        connect(a, &QAction::triggered, this, [this, okno] {
            if (okno)
                m_mdiArea->setActiveSubWindow(okno);
        });
        m_oknoLista.append(a);
    }
}

void mdiMenu::StartOkno()
{
    try {
        if (!BazaPolaczona)
            return;
        const QString okno = RegRead(ProgramKey, QStringLiteral("Okno start"), QString());
        QString name;
        if (okno == QLatin1String("Panel"))
            name = QStringLiteral("mnuKarDeruroraz");
        else if (okno == QLatin1String("Przedmioty"))
            name = QStringLiteral("mnuKarPrzedmioty");
        else if (okno == QLatin1String("Pracownicy"))
            name = QStringLiteral("mnuSloPracownicy");
        else
            return;
        if (!handlers().contains(name)) {
            commandNotAvailable(name);
            return;
        }
        handlers().value(name)(*this);
    } catch (...) {
    }
}

void mdiMenu::mnuNarzKreRejestr_Click()
{
    RunCommand(QStringLiteral("mnuNarzKreRejestr"));
}

void mdiMenu::mnuSloGrupyPra_Click()
{
    RunCommand(QStringLiteral("mnuSloGrupyPra"));
}

void mdiMenu::mnuSloGrupyPrzed_Click()
{
    RunCommand(QStringLiteral("mnuSloGrupyPrzed"));
}

void mdiMenu::mnuSloStanyPrzed_Click()
{
    RunCommand(QStringLiteral("mnuSloStanyPrzed"));
}

void mdiMenu::mnuSloDzialy_Click()
{
    RunCommand(QStringLiteral("mnuSloDzialy"));
}

void mdiMenu::mnuSloJednostki_Click()
{
    RunCommand(QStringLiteral("mnuSloJednostki"));
}

// --- databases and registers ---------------------------------------------------------------------------

void mdiMenu::cmbBaza_Click()
{
    BazaZmien(false);
}

void mdiMenu::cmbKviRejestr_Click()
{
    if (QAction* a = Command(QStringLiteral("mnuRSWszystkie")))
        a->setChecked(false);
    try {
        RegisterServices().RejestrZmiana();
    } catch (...) {
    }
}

void mdiMenu::BazaBrak()
{
    m_bazaUtracona = true;
    MenuBazaEnable(false);
    if (m_cmbBaza)
        m_cmbBaza->setEnabled(m_cmbBaza->ListCount() > 0);
}

void mdiMenu::BazaZmien(bool force)
{
    const QString wybrana = m_cmbBaza->Value().toString();
    if ((!BazaPolaczona && !m_bazaUtracona) || wybrana.isEmpty())
        return;
    if (!force && BazaPolaczona && wybrana == BazaOtwartaSciezka())
        return;

    const QString poprzednia = BazaPolaczona ? BazaOtwartaSciezka() : QString();
    MousePointerBusy();
    BaseDisconnect();
    BazaPolaczZWyboru(m_cmbBaza);
    if (!BazaPolaczona && !poprzednia.isEmpty()) {
        m_cmbBaza->SetNoEvents(true);
        m_cmbBaza->SetValue(poprzednia);
        m_cmbBaza->SetNoEvents(false);
        BazaPolaczZWyboru(m_cmbBaza);
    }

    try {
        RegisterServices().BazaOdczyt();
    } catch (...) {
    }

    const qint32 rejestr = RegisterServices().RejestrBiezacyIndrkv();
    const QList<QWidget*> okna = WindowRegistry::Forms();
    for (QWidget* w : okna) {
        if (!WindowRegistry::IsLoaded(w))
            continue;
        const QString nazwa = WindowRegistry::FormName(w);
        const bool zmiana = nazwa.startsWith(QLatin1String("kar")) ||
                            nazwa.startsWith(QLatin1String("slo")) ||
                            nazwa.startsWith(QLatin1String("dok")) || nazwa.startsWith(QLatin1String("daj"));
        const bool parRej = nazwa == QLatin1String("dlgParRejKvi");
        if (!zmiana && !parRej)
            continue;
        try {
            if (parRej) {
                if (auto* num = dynamic_cast<INumRejestr*>(w))
                    num->SetNumRejestr(rejestr);
            }
            if (auto* bc = dynamic_cast<IBaseChange*>(w))
                bc->BaseChange();
        } catch (...) {
        }
    }

    if (BazaPolaczona) {
        if (m_bazaUtracona) {
            m_bazaUtracona = false;
            MenuBazaEnable(true);
        }
        try {
            UzytkownikZWyboru(m_cmbBaza);
        } catch (...) {
        }
    } else {
        BazaBrak();
    }
    MousePointerDefault();
}

// --- closing -------------------------------------------------------------------------------------------

void mdiMenu::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // The child windows close first, then every other window of the program; one that keeps itself open
    // (unsaved changes kept by the user) keeps the program running.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    const QList<QWidget*> okna = WindowRegistry::Forms();
    for (QWidget* w : okna) {
        if (w == this || !WindowRegistry::IsLoaded(w))
            continue;
        if (!WindowRegistry::Unload(w)) {
            event->ignore();
            return;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->parentWidget() == this && !w->close()) {
            event->ignore();
            return;
        }
    }
    Form_Unload();
    m_unloaded = true;
    event->accept();
}

void mdiMenu::Form_Unload()
{
    const auto krok = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    krok([&] { RegParProgSave(QStringLiteral("Baza"), m_cmbBaza->Text()); });
    krok([&] {
        RegParProgSave(QStringLiteral("Rejestr"), QString::number(RegisterServices().RejestrBiezacyIndrkv()));
    });
    krok([&] {
        RegParProgSave(QStringLiteral("Miesiac"), QString::number(RegisterServices().OkresMiesiac()));
        RegParProgSave(QStringLiteral("Rok"), QString::number(RegisterServices().OkresRok()));
    });
    krok([&] { RegParProgSaveAll(); });
    krok([&] { BarsSave(m_coolMenu, windowTitle()); });
}

// --- IMainWindow ---------------------------------------------------------------------------------------

void mdiMenu::StatusPanelSetText(int panel, const QString& text)
{
    m_StatusMenu->setText(panel, text);
}

QString mdiMenu::StatusPanelText(int panel) const
{
    return m_StatusMenu->text(panel);
}

void mdiMenu::StatusPanelSetEnabled(int panel, bool on)
{
    m_StatusMenu->setPanelEnabled(panel, on);
}

bool mdiMenu::StatusPanelEnabled(int panel) const
{
    return m_StatusMenu->isPanelEnabled(panel);
}

void mdiMenu::ProgressSetRange(int minimum, int maximum)
{
    m_Probar->setRange(minimum, maximum);
}

void mdiMenu::ProgressSetValue(int value)
{
    m_Probar->setValue(value);
}

int mdiMenu::ProgressValue() const
{
    return m_Probar->value();
}

int mdiMenu::ProgressMinimum() const
{
    return m_Probar->minimum();
}

int mdiMenu::ProgressMaximum() const
{
    return m_Probar->maximum();
}

QMdiSubWindow* mdiMenu::MdiAdd(QWidget* form)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

QWidget* mdiMenu::MdiActiveForm() const
{
    QMdiSubWindow* sub = m_mdiArea->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void mdiMenu::SumujMenuSetChecked(bool checked)
{
    if (QAction* a = Command(QStringLiteral("mnuKarSumuj")))
        a->setChecked(checked);
    if (QAction* a = Command(QStringLiteral("mnuRSSumuj")))
        a->setChecked(checked);
}

bool mdiMenu::SumujMenuChecked() const
{
    QAction* a = Command(QStringLiteral("mnuKarSumuj"));
    return a && a->isChecked();
}

// --- IMainWindowUser -----------------------------------------------------------------------------------

void mdiMenu::StatusUzytkownik(const QString& text)
{
    m_StatusMenu->setText(2, text);
    m_StatusMenu->autoSizePanel(2);
    m_StatusMenu->update();
}

QString mdiMenu::BazaTekst() const
{
    return m_cmbBaza->Text();
}

std::optional<bool> mdiMenu::BazaTylkoOdczyt() const
{
    if (const BazaInfo* info = BazaWybrana(m_cmbBaza))
        return info->TylkoOdczyt;
    return std::nullopt;
}

void mdiMenu::CommandEnable(const QString& name, bool enabled)
{
    if (QAction* a = Command(name))
        a->setEnabled(enabled);
}

void mdiMenu::PrintEnable(bool enabled)
{
    ::PrintEnable(enabled);
}

void mdiMenu::SumujButtonSet(bool enabled, bool pressed)
{
    for (QAction* b : ToolButtons(QStringLiteral("Sumuj"))) {
        b->setEnabled(enabled);
        b->setChecked(pressed);
    }
}
