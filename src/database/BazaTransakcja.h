#pragma once

#include "DzError.h"
#include "ModSysBaza.h"

#include <type_traits>

// Runs f in a transaction of the connection's workspace. A function returning bool commits on true and
// rolls back on false; a void function commits when it returns. Any error rolls back and passes on, so
// a write that fails leaves the database as it was.
template <class F> auto BazaTransakcja(F&& f)
{
    using Wynik = std::invoke_result_t<F&>;
    BazaWorkspace.BeginTrans();
    const auto wycofaj = [] {
        IgnoreErrors("the failure that ended the transaction is the one to report",
                     [] { BazaWorkspace.Rollback(); });
    };
    if constexpr (std::is_void_v<Wynik>) {
        try {
            f();
        } catch (...) {
            wycofaj();
            throw;
        }
        BazaWorkspace.CommitTrans();
    } else {
        Wynik w{};
        try {
            w = f();
        } catch (...) {
            wycofaj();
            throw;
        }
        if (static_cast<bool>(w))
            BazaWorkspace.CommitTrans();
        else
            BazaWorkspace.Rollback();
        return w;
    }
}
