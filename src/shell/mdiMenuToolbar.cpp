// The main window's toolbar: its buttons, the routing of a click by tool tip, and the buttons' enabled
// state, which each button takes from the menu entry it stands for, so that the two never disagree.
#include "mdiMenu.h"

#include "ModPrgIkony.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

// Toolbar buttons in order: tool tip, picture and the menu entry whose state the button shows; an empty
// tool tip is a separator.
struct Przycisk
{
    const char* toolTip;
    Ikona ikona;
    const char* wpis;
};
const Przycisk Przyciski[] = {
    {"Panel operacyjny", Ikona::Panel, "mnuKarDeruroraz"},
    {"Kartoteka przedmiotów", Ikona::Kartoteka, "mnuKarPrzedmioty"},
    {nullptr, Ikona::Program, nullptr},
    {"Drukuj...", Ikona::Drukuj, "mnuBazaDrukuj"},
    {nullptr, Ikona::Program, nullptr},
    {"Pracownicy", Ikona::Pracownicy, "mnuSloPracownicy"},
    {nullptr, Ikona::Program, nullptr},
    {"Sumuj", Ikona::Sumuj, "mnuKarSumuj"},
    {"Filtr...", Ikona::Filtr, "mnuKarFiltr"},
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

// The menus an entry stands in, from the innermost out.
QList<QAction*> menuChain(const QAction* entry)
{
    QList<QAction*> out;
    for (QObject* o : entry->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (menu && menu->menuAction() != entry) {
            out.append(menu->menuAction());
            out.append(menuChain(menu->menuAction()));
        }
    }
    return out;
}

} // namespace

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
        toolButtonFollows(a, Command(QLatin1String(p.wpis)));
    }
    connect(m_toolMenu, &QToolBar::actionTriggered, this, &mdiMenu::toolMenu_ButtonClick);
}

// The button is enabled exactly while its entry can be reached: the entry and every menu it stands in
// are enabled. It has no enabled state of its own, so every routine that switches the entry switches it.
void mdiMenu::toolButtonFollows(QAction* button, QAction* entry)
{
    Q_ASSERT(entry);
    const auto follow = [this, button, entry] { button->setEnabled(commandReachable(entry)); };
    connect(entry, &QAction::changed, button, follow);
    for (QAction* menu : menuChain(entry))
        connect(menu, &QAction::changed, button, follow);
    follow();
}

void mdiMenu::toolButtonsRefresh()
{
    for (const Przycisk& p : Przyciski) {
        if (!p.toolTip)
            continue;
        const QAction* entry = Command(QLatin1String(p.wpis));
        for (QAction* b : ToolButtons(QString::fromUtf8(p.toolTip)))
            b->setEnabled(commandReachable(entry));
    }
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

void mdiMenu::toolMenu_ButtonClick(QAction* button)
{
    if (!button)
        return;
    // A two-state button is set by its command, never by the click itself.
    if (button->isCheckable())
        button->setChecked(!button->isChecked());
    const QString tip = button->toolTip();
    for (const Trasa& t : TrasyPrzyciskow) {
        if (tip == QString::fromUtf8(t.toolTip)) {
            RunCommand(QString::fromLatin1(t.command));
            return;
        }
    }
}

void mdiMenu::SumujButtonSet(bool enabled, bool pressed)
{
    // The button shows the state of the sums command's entries; only its pressed state is its own.
    CommandEnable(QStringLiteral("mnuKarSumuj"), enabled);
    CommandEnable(QStringLiteral("mnuRSSumuj"), enabled);
    for (QAction* b : ToolButtons(QStringLiteral("Sumuj")))
        b->setChecked(enabled && pressed);
}
