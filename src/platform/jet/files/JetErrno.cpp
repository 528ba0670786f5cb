/*
 * Reports an ignored failed system call: errno, wrapped in a std::system_error, goes to ErrIgnore.
 */
#include "JetErrno.h"

#include "DzError.h"

#include <system_error>

#include <cerrno>

namespace jet::detail {

void ignoreErrno(const char* why)
{
    try {
        throw std::system_error(errno, std::generic_category());
    } catch (...) {
        ErrIgnore(why);
    }
}

} // namespace jet::detail
