#pragma once

// The lowest piece of the files beside a register: a failed call of the system that is ignored.
namespace jet::detail {

// A failed call of the system that is ignored, for the reason given: its errno goes to ErrIgnore.
void ignoreErrno(const char* why);

} // namespace jet::detail
