/*
 * Installs a key filter on a several-line box that handles Enter. Plain Enter is sent again to the
 * box's window so that its default button is pressed. Ctrl+Enter inserts a line break, and Enter
 * with any other modifier goes on to the box.
 */
#include "EnterDomyslny.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

class EnterFiltr : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The cast holds because EnterDomyslny installs this filter only on QPlainTextEdit boxes.
        auto* box = static_cast<QPlainTextEdit*>(obj);
        // The keypad flag is left out of the test, so Enter on the number pad acts like Return.
        const Qt::KeyboardModifiers inne = key->modifiers() & ~Qt::KeypadModifier;
        if (inne == Qt::ControlModifier) {
            if (!box->isReadOnly())
                box->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (inne != Qt::NoModifier)
            return false;
        // The dialog presses its default button for an Enter it receives itself.
        QKeyEvent enter(QEvent::KeyPress, key->key(), key->modifiers() & Qt::KeypadModifier, key->text());
        // The copy carries only the keypad flag, so the window sees an Enter with no modifiers.
        QCoreApplication::sendEvent(box->window(), &enter);
        return true;
    }
};

} // namespace

void EnterDomyslny(QPlainTextEdit* box)
{
    // The filter is parented to the box, so it is deleted along with the box.
    box->installEventFilter(new EnterFiltr(box));
}
