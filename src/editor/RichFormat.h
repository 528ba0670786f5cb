#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <functional>
#include <optional>

class QTextCursor;

// The formatting of a selection (or of the caret when nothing is selected) as the editor's toolbar reads
// and changes it. Indents are in twips; a bulleted paragraph's indent is its text's indent less the
// bullet's.

// Whether a character style holds for none, all or some of the selection.
enum class RichStan { Brak, Calosc, Czesc };

// The state of a character style over the selection; with nothing selected, of the caret's format.
RichStan RichZnaki(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& test);

// The value shared by the whole selection, or nothing when it mixes values.
std::optional<QString> RichCzcionka(const QTextCursor& cursor, const QString& domyslna);
std::optional<double> RichRozmiar(const QTextCursor& cursor, double domyslny);

// The paragraphs the selection touches, or the caret's paragraph.
QList<QTextBlock> RichAkapity(const QTextCursor& cursor);

// Alignment shared by the paragraphs, or nothing when they mix.
std::optional<Qt::Alignment> RichWyrownanie(const QTextCursor& cursor);
RichStan RichPunkty(const QTextCursor& cursor);

// Bold, italic or underline: the change to merge into the selection (or the caret's format). A selection
// that has the style in full loses it, any other gets it.
QTextCharFormat RichPrzelacz(const QTextCursor& cursor,
                             const std::function<bool(const QTextCharFormat&)>& test,
                             const std::function<void(QTextCharFormat&, bool)>& set);

void RichWyrownaj(QTextCursor& cursor, Qt::Alignment alignment);

// Bullets for all the paragraphs unless every one has them; then none has.
void RichWypunktuj(QTextCursor& cursor);

// Moves the left indent of the paragraphs by twips when they share one indent (else nothing); an indent
// stops at 0. False when nothing changed.
bool RichWciecie(QTextCursor& cursor, int twips);
