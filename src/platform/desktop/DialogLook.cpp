#include "DialogLook.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

const char* const LookName = "dzDialogLook";

QRect screenArea(const QWidget* dialog, const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The options of the exclusive group a radio button belongs to (itself among them): its button group's, else
// the auto-exclusive radio buttons beside it.
QList<QAbstractButton*> radioGroup(QRadioButton* radio)
{
    QList<QAbstractButton*> group;
    if (const QButtonGroup* g = radio->group()) {
        if (g->exclusive())
            group = g->buttons();
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (QRadioButton* b : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group())
                group << b;
    }
    return group;
}

// Tab enters a group of options at its chosen one: only that button takes the focus by Tab (the arrows move
// within the group). Qt leaves the Tab stop on the button that last had the focus, so a choice made by the
// program would be passed over.
void radioTabStop(QRadioButton* chosen)
{
    for (QAbstractButton* b : radioGroup(chosen)) {
        const Qt::FocusPolicy policy = b == chosen ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                                   : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus);
        b->setFocusPolicy(policy);
    }
}

// Every radio button of the dialog keeps the Tab stop of its group on its chosen option from now on.
void radioTabStops(QWidget* dialog)
{
    static const char* const Followed = "dzRadioTabStop";
    for (QRadioButton* r : dialog->findChildren<QRadioButton*>()) {
        if (!r->property(Followed).toBool()) {
            r->setProperty(Followed, true);
            QObject::connect(r, &QAbstractButton::toggled, r, [r](bool on) {
                if (on)
                    radioTabStop(r);
            });
        }
        if (r->isChecked())
            radioTabStop(r);
    }
}

// Sits on the dialog as its child and watches its showing, title and layout.
class DialogLook : public QObject
{
public:
    DialogLook(QWidget* dialog, DialogSize size) : QObject(dialog), m_dialog(dialog), m_size(size)
    {
        setObjectName(QLatin1String(LookName));
        if (dialog->testAttribute(Qt::WA_Resized))
            m_design = dialog->size();
        dialog->installEventFilter(this);
    }

    void set(DialogSize size)
    {
        m_size = size;
        if (size == DialogSize::Fixed) {
            // A dialog without minimise and maximise buttons, with its title and close box.
            m_dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
            // The layout would fix the size without the title; fit() fixes it instead.
            if (QLayout* layout = m_dialog->layout())
                layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || m_fitting)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            radioTabStops(m_dialog);
            fit();
            place();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::LayoutRequest:
            if (m_dialog->isVisible())
                fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit()
    {
        m_fitting = true;
        const QRect area = screenArea(m_dialog, DialogOwner(m_dialog));
        const int title = qMin(DialogTitleWidth(m_dialog), area.isValid() ? area.width() : INT_MAX);
        if (m_size == DialogSize::Fixed) {
            QSize want = m_dialog->size();
            if (const QLayout* layout = m_dialog->layout()) {
                want = layout->totalSizeHint().expandedTo(layout->totalMinimumSize()).expandedTo(m_design);
                want.setWidth(qMax(want.width(), title));
                // A tab widget asks for height-for-width only while its current page has it, and then hints
                // at that page's height alone: the height asked for without it stays, so tabs keep one size.
                if (layout->hasHeightForWidth())
                    want.setHeight(std::max({m_design.height(), m_hintHeight,
                                             layout->totalHeightForWidth(want.width())}));
                else
                    m_hintHeight = want.height();
            } else {
                want.setWidth(qMax(want.width(), title));
            }
            if (m_dialog->minimumSize() != want || m_dialog->maximumSize() != want)
                m_dialog->setFixedSize(want);
        } else if (m_dialog->width() < title) {
            m_dialog->resize(title, m_dialog->height());
        }
        m_fitting = false;
    }

    void place()
    {
        // A place of the caller's own stays; the place this look gave last time is given again.
        if (m_dialog->testAttribute(Qt::WA_Moved) && m_dialog->pos() != m_placed)
            return;
        const QWidget* owner = DialogOwner(m_dialog);
        const QRect area = screenArea(m_dialog, owner);
        const QRect around = owner ? owner->frameGeometry() : area;
        const QSize frame = m_dialog->frameGeometry().size();
        QPoint at(around.x() + (around.width() - frame.width()) / 2,
                  around.y() + (around.height() - frame.height()) / 2);
        if (area.isValid()) {
            at.setX(qMax(area.left(), qMin(at.x(), area.x() + area.width() - frame.width())));
            at.setY(qMax(area.top(), qMin(at.y(), area.y() + area.height() - frame.height())));
        }
        m_dialog->move(at);
        // Marked as placed, so that QDialog does not place it again after this.
        m_dialog->setAttribute(Qt::WA_Moved, true);
        m_placed = m_dialog->pos();
    }

    QWidget* m_dialog;
    DialogSize m_size;
    QSize m_design{0, 0};
    int m_hintHeight = 0;
    std::optional<QPoint> m_placed;
    bool m_fitting = false;
};

DialogLook* lookOf(const QWidget* dialog)
{
    return dynamic_cast<DialogLook*>(
        dialog->findChild<QObject*>(QLatin1String(LookName), Qt::FindDirectChildrenOnly));
}

} // namespace

void DialogLookSet(QWidget* dialog, DialogSize size)
{
    if (!dialog)
        return;
    DialogLook* look = lookOf(dialog);
    if (!look)
        look = new DialogLook(dialog, size);
    look->set(size);
    radioTabStops(dialog);
}

void DialogLookDefault(QWidget* dialog)
{
    if (dialog && !lookOf(dialog))
        DialogLookSet(dialog, DialogSize::Free);
}

QWidget* DialogOwner(const QWidget* dialog)
{
    if (!dialog)
        return nullptr;
    if (const QWidget* parent = dialog->parentWidget())
        return parent->window();
    QWidget* active = QApplication::activeWindow();
    return active && active != dialog ? active : nullptr;
}

int DialogTitleWidth(const QWidget* dialog)
{
    // The title bar's text is bold on most desktops; its icon, buttons and margins take about four times
    // its height.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar =
        qMax(dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight), QFontMetrics(font).height());
    return QFontMetrics(font).horizontalAdvance(dialog->windowTitle()) + 4 * bar;
}
