#include "mdiMenu.h"
#include "ui_mdiMenu.h"

#include "AppInfo.h"
#include "BandBar.h"
#include "ErrorShow.h"
#include "IPanelWindow.h"
#include "IRegisterServices.h"
#include "ModPrgIkony.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysBazaPolaczenie.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysKoniec.h"
#include "ModSysLayout.h"
#include "ModSysProgram.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "StatusPanels.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

mdiMenu* g_instance = nullptr;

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

// The caption: the program's title, and whether the database is open read-only, where the user looks
// first.
void TytulUstaw(QWidget* okno)
{
    okno->setWindowTitle(BazaPolaczona && BazaTylkoOdczyt ? AppTitle() + QStringLiteral(" - tylko do odczytu")
                                                          : AppTitle());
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
        // The form's separators are entries captioned "-"; a separator keeps no caption, which styles draw.
        if (a->objectName().startsWith(QLatin1String("mnuRSSep"))) {
            a->setSeparator(true);
            a->setText(QString());
        }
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
    BazaUszkodzonaSetHook([this] {
        CommandEnable(QStringLiteral("mnuNarzNapraw"),
                      BazaPolaczona && !m_bazaUtracona && UzytAdministrator());
    });
    BazaPolaczenieSetHook([this] { TytulUstaw(this); });
    KoniecZamknieciePrzez([this] { return close(); });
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
    BazaUszkodzonaSetHook({});
    BazaPolaczenieSetHook({});
    KoniecZamknieciePrzez({});
    WindowRegistry::Forget(this);
}

mdiMenu* mdiMenu::Instance()
{
    return g_instance;
}

void mdiMenu::buildStatusBar()
{
    m_StatusMenu = new StatusPanels(this);
    m_StatusMenu->setObjectName(QStringLiteral("StatusMenu"));
    for (const Panel& p : Panele)
        m_StatusMenu->addPanel(QString::fromLatin1(p.text), p.width, p.enabled);
    // In a window narrower than the panels, the messages give way and the user, date and indicators stay
    // whole.
    m_StatusMenu->setYieldingPanel(1);
    setStatusBar(m_StatusMenu);
}

void mdiMenu::Form_Initialize()
{
    hide();
    resize(TwipsToPixelsX(9600), height());
    setUpdatesEnabled(false);
    QApplication::processEvents();

    TytulUstaw(this);
    m_StatusMenu->setText(3, DataDzisiaj());
    // The date and the fixed indicators are never cut.
    for (int i = 3; i <= m_StatusMenu->count(); ++i)
        m_StatusMenu->widenToText(i);

    // Band 1 is never narrower than the toolbar with all its buttons.
    m_toolMenu->ensurePolished();
    m_coolMenu->Bands(1)->setMinWidth(PixelsToTwipsX(m_toolMenu->sizeHint().width() + BandBar::GripWidth));
    try {
        WindowSize(RozmiarMdi);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":Form_Initialize"));
    }
    // The window is still hidden: the band bar takes the width the window will show with, so that the
    // stored band widths are measured against it.
    int szerokosc = width();
    if (isMaximized()) {
        if (QScreen* ekran = screen())
            szerokosc = ekran->availableGeometry().width();
    }
    m_coolMenu->resize(szerokosc, m_coolMenu->height());
    IgnoreErrors("the bands keep their design widths", [&] { BarsRead(m_coolMenu, windowTitle(), 1); });

    pboxResize(m_pboxBaza);
    pboxResize(m_pboxDzial);
    m_toolMenu->update();
    setUpdatesEnabled(true);
    QApplication::processEvents();
    // An end asked for meanwhile hid the window for good.
    if (!KoniecZadany())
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
                        ErrorShow(windowTitle() + QStringLiteral(":Form_Activate"));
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
    else if (event->type() == QEvent::EnabledChange && isEnabled())
        // The menus were enabled again one by one while the buttons followed them; now all are.
        toolButtonsRefresh();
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

// --- closing -------------------------------------------------------------------------------------------

void mdiMenu::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // During the start-up or while a window is made the end is recorded: that work returns first, then the
    // window closes (ModSysKoniec.h).
    if (KoniecWstrzymany()) {
        KoniecZadaj();
        event->ignore();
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
    // Each step stands alone: a failure is reported and the next step runs.
    const auto krok = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            ErrorShow(windowTitle() + QStringLiteral(":Form_Unload"));
        }
    };
    // A start-up ended before it read them leaves the remembered database, register and period as they were.
    if (StanWczytany) {
        krok([&] { RegParProgSave(QStringLiteral("Baza"), m_cmbBaza->Text()); });
        // Without a current register (a file without it) the one remembered stays for the files that have
        // it.
        krok([&] {
            if (const qint32 rejestr = RegisterServices().RejestrBiezacyIndrkv(); rejestr > 0)
                RegParProgSave(QStringLiteral("Rejestr"), QString::number(rejestr));
        });
        krok([&] {
            RegParProgSave(QStringLiteral("Miesiac"), QString::number(RegisterServices().OkresMiesiac()));
            RegParProgSave(QStringLiteral("Rok"), QString::number(RegisterServices().OkresRok()));
        });
    }
    krok([&] { RegParProgSaveAll(); });
    krok([&] { BarsSave(m_coolMenu, windowTitle()); });
    // The connection ends with the window, not with the process: its log checkpointed and its lock file
    // removed, the next start finds the register closed cleanly.
    BaseDisconnect();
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
