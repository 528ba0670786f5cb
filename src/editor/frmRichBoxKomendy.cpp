// frmRichBox: the toolbar commands, their keys, the font boxes and the toolbar following the selection.
#include "frmRichBox.h"

#include "DzError.h"
#include "IDesktop.h"
#include "ModSysSettings.h"
#include "RichFormat.h"
#include "RtfReader.h"
#include "VbVal.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// One Indent press moves the paragraphs' shared left indent by this much. Indent- takes it off,
// stopping at 0.
constexpr int IndentStep = 100; // twips

// A file that cannot be read.
constexpr long ErrPlikDostep = 75;

bool pogrubiony(const QTextCharFormat& f)
{
    // Weights from DemiBold up count as bold. A semi-bold selection shows Bold pressed, and a
    // press sets it to normal weight.
    return f.fontWeight() >= QFont::DemiBold;
}
bool kursywa(const QTextCharFormat& f)
{
    return f.fontItalic();
}
bool podkreslony(const QTextCharFormat& f)
{
    return f.fontUnderline();
}

} // namespace

void frmRichBox::RTFKomenda(const QString& key)
{
    // Works on a copy of the editor's cursor. The paragraph commands change the document through
    // it; the character commands only read the selection from it.
    QTextCursor c = m_rtfData->textCursor();
    if (c.isNull())
        return;
    if (key == QLatin1String("File")) {
        WczytajPlik();
    } else if (key == QLatin1String("Bold")) {
        // RichPrzelacz decides from the whole selection whether to set or clear the style.
        // mergeCurrentCharFormat applies the result to the selection, or to the caret's format for
        // text typed next.
        m_rtfData->mergeCurrentCharFormat(RichPrzelacz(c, pogrubiony, [](QTextCharFormat& f, bool on) {
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        }));
    } else if (key == QLatin1String("Italic")) {
        m_rtfData->mergeCurrentCharFormat(
            RichPrzelacz(c, kursywa, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); }));
    } else if (key == QLatin1String("Underline")) {
        m_rtfData->mergeCurrentCharFormat(
            RichPrzelacz(c, podkreslony, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); }));
    } else if (key == QLatin1String("Left")) {
        RichWyrownaj(c, Qt::AlignLeft);
    } else if (key == QLatin1String("Center")) {
        RichWyrownaj(c, Qt::AlignHCenter);
    } else if (key == QLatin1String("Right")) {
        RichWyrownaj(c, Qt::AlignRight);
    } else if (key == QLatin1String("Bullet")) {
        RichWypunktuj(c);
    } else if (key == QLatin1String("Indent+")) {
        // Whether the indent changed is not used; the toolbar refreshes either way.
        RichWciecie(c, IndentStep);
    } else if (key == QLatin1String("Indent-")) {
        RichWciecie(c, -IndentStep);
    }
    // Every command, unknown keys too, ends by bringing the toolbar in line with the result.
    ZaznaczenieZmiana();
}

void frmRichBox::WczytajPlik()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Wczytaj z pliku");
    o.initDir = FolderDokumenty;
    o.filter = QStringLiteral("Rich Text Format (*.rtf)|*.rtf");
    const QString path = Desktop().FileOpen(o);
    // An empty path means the dialog was cancelled, and nothing is read.
    if (!path.isEmpty()) {
        try {
            QFile file(path);
            const rtf::ReadLimits limits;
            // A file over maxBytes is refused before reading, and the read then takes at most
            // maxBytes.
            if (!file.open(QIODevice::ReadOnly) || file.size() > limits.maxBytes)
                throw DzError(ErrPlikDostep, QStringLiteral("Nie można odczytać pliku %1.").arg(path));
            const rtf::ReadResult r = rtf::Read(file.read(limits.maxBytes), *m_rtfData->document(), limits);
            if (!r.read())
                throw DzError(ErrPlikDostep, r.message);
        } catch (...) {
            ErrIgnore("a file that cannot be read leaves the editor as it was");
        }
    }
    // Runs after a cancel as well as after a read.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void frmRichBox::CzcionkaWybor(const QString& name)
{
    // Blank input is ignored. A name typed with spaces around it is set without them.
    if (name.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies({name.trimmed()});
    m_rtfData->mergeCurrentCharFormat(f);
}

void frmRichBox::RozmiarWybor(const QString& text)
{
    const double size = Val(text);
    // Sizes of 0 or less are ignored, and larger ones are capped at 1638 points, so typing 2000
    // sets 1638.
    if (size <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(std::min(size, 1638.0));
    m_rtfData->mergeCurrentCharFormat(f);
}

// The boxes show the selection's font and size unless it mixes them; the buttons are pressed when the
// whole selection (or every paragraph) has their style; Left also when alignments mix.
void frmRichBox::ZaznaczenieZmiana()
{
    // Before budujPasek has made the toolbar, there are no boxes or buttons to update.
    if (!m_toolbar)
        return;
    const QTextCursor c = m_rtfData->textCursor();
    if (c.isNull()) // while the editor replaces its document
        return;
    const QFont font = m_rtfData->document()->defaultFont();
    if (const std::optional<QString> name = RichCzcionka(c, font.family())) {
        // Blocks the box's signals while it shows the selection's font. When the selection mixes
        // fonts, the box keeps its last text.
        const QSignalBlocker block(m_cmbFontName);
        m_cmbFontName->setEditText(*name);
    }
    if (const std::optional<double> size = RichRozmiar(c, font.pointSizeF())) {
        const QSignalBlocker block(m_cmbFontSize);
        m_cmbFontSize->setEditText(QString::number(*size));
    }
    Przycisk(QStringLiteral("Bold"))->setChecked(RichZnaki(c, pogrubiony) == RichStan::Calosc);
    Przycisk(QStringLiteral("Italic"))->setChecked(RichZnaki(c, kursywa) == RichStan::Calosc);
    Przycisk(QStringLiteral("Underline"))->setChecked(RichZnaki(c, podkreslony) == RichStan::Calosc);
    const std::optional<Qt::Alignment> a = RichWyrownanie(c);
    // Justified paragraphs show as Left. Any alignment other than left, justify and centre shows
    // as Right.
    const QString align = !a || *a == Qt::AlignLeft || *a == Qt::AlignJustify ? QStringLiteral("Left")
                          : *a == Qt::AlignHCenter                            ? QStringLiteral("Center")
                                                                              : QStringLiteral("Right");
    // The exclusive group unchecks the other two alignments.
    Przycisk(align)->setChecked(true);
    Przycisk(QStringLiteral("Bullet"))->setChecked(RichPunkty(c) == RichStan::Calosc);
}

// Ctrl alone with B, K, U, L, E, R, P and Alt alone with the left and right arrows run toolbar commands.
QString frmRichBox::KlawiszKomenda(const QKeyEvent* key)
{
    // The keypad flag is dropped, so Alt with the keypad arrows counts too. Any other added
    // modifier, such as Shift, gives no command.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_B:
            return QStringLiteral("Bold");
        case Qt::Key_K:
            return QStringLiteral("Italic");
        case Qt::Key_U:
            return QStringLiteral("Underline");
        case Qt::Key_L:
            return QStringLiteral("Left");
        case Qt::Key_E:
            return QStringLiteral("Center");
        case Qt::Key_R:
            return QStringLiteral("Right");
        case Qt::Key_P:
            return QStringLiteral("Bullet");
        default:
            break;
        }
    } else if (mods == Qt::AltModifier) {
        if (key->key() == Qt::Key_Left)
            return QStringLiteral("Indent-");
        if (key->key() == Qt::Key_Right)
            return QStringLiteral("Indent+");
    }
    return QString();
}

bool frmRichBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rtfData &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        // The key is matched before the editor sees it; keys with no command go on to the editor.
        const QString command = KlawiszKomenda(static_cast<QKeyEvent*>(event));
        if (command.isEmpty())
            return false;
        event->accept(); // for a shortcut check: the key goes to the editor
        // A shortcut check is answered but runs nothing. The command runs on the KeyPress, so once
        // per press.
        if (event->type() == QEvent::KeyPress)
            RTFKomenda(command);
        // Returning true keeps the editor from handling the key itself.
        return true;
    }
    if (watched == m_rtfData->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The right press opens the pop-up at the pointer and is consumed, so the editor does not
        // move the caret.
        if (mouse->button() == Qt::RightButton) {
            mnuWstawPokaz(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
