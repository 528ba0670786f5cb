#pragma once

#include "JetSqlTokens.h"

namespace jet::detail {

// Jet's truth values (-1/0) and case-blind text comparison on a translated statement.
QList<Token> applyJetLogic(const QList<Token>& statement);
// The same on an expression, taken as a condition (a truth test) or as a value.
QList<Token> applyJetLogic(const QList<Token>& expression, bool condition);

} // namespace jet::detail
