// A process ended from inside a library, not by the program itself (the X library ends the process
// when its display goes away, from within whatever drawing call found out), would run the
// destructors of the program's long-lived objects while other threads still hold the locks those
// destructors take, and never end. The guard ends such a process at once with a failure status.
#pragma once

namespace platform {

// The program (not a test) asks for the guard; until then ArmExitGuard does nothing.
void EnableExitGuard();
// Called once the program's long-lived objects exist (the main loop starts): from here on an end
// that the program did not plan skips every destructor and exits with status 1.
void ArmExitGuard();
// The program's own end: the guard lets it run its destructors.
void DisarmExitGuard();

}  // namespace platform
