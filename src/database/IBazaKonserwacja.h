#pragma once

#include <QString>

// The maintenance of a database file that is due at start: compacting and the archive copy. The
// maintenance functions install themselves here; until then nothing runs.
class IBazaKonserwacja
{
public:
    virtual ~IBazaKonserwacja() = default;

    // Compacts the closed database when its settings switch it on and the interval has run out, or at
    // once when forced.
    virtual void BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus) = 0;
    // Copies the closed database into its copy folder, under the same rule.
    virtual void BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus) = 0;
};

// The installed maintenance, or nullptr.
IBazaKonserwacja* BazaKonserwacja();
// Installs it (not owned); nullptr removes it. Gives the previous one.
IBazaKonserwacja* BazaKonserwacjaSet(IBazaKonserwacja* konserwacja);
