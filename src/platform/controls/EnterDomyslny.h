#pragma once

class QPlainTextEdit;

// Makes Enter in a several-line box press its dialog's default button, as in a one-line box; Ctrl+Enter
// starts a new line instead.
void EnterDomyslny(QPlainTextEdit* box);
