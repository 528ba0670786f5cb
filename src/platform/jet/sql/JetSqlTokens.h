#pragma once

#include <QList>
#include <QString>

// The tokens of a Jet SQL text, shared by the translator's passes.
namespace jet::detail {

struct Token
{
    enum Type { Word, Name, Str, Num, Date, Param, Op, Group };
    Type type = Word;
    QString text;       // word, name, string content, number, date (stored form), operator
    QList<Token> items; // Group: the tokens inside the parentheses

    bool isWord(const char* upper) const
    {
        return type == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return type == Op && text == QLatin1String(op); }
};

// Error 3075 (syntax error in the statement).
[[noreturn]] void syntaxError();

// The tokens of a text; string literals keep their content, #dates# their stored form.
QList<Token> tokenize(const QString& s);
// Nests the tokens at parentheses.
QList<Token> nest(const QList<Token>& flat);
// Back to SQLite text.
void emitTokens(const QList<Token>& l, QString& out);
QString emitAll(const QList<Token>& l);

Token word(const QString& w);
Token op(const QString& o);
bool followedByGroup(const QList<Token>& l, int i);
bool precededByDot(const QList<Token>& l, int i);
// Words and operators that end an operand of '&' (everything that binds looser than it).
bool isBoundary(const Token& t);

} // namespace jet::detail
