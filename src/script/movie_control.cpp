/*
 * Holds the registered movie player as a plain pointer; replacing it deletes nothing.
 */
#include "script/movie_control.h"

namespace {
IMovieControl* g_control = nullptr;
}

IMovieControl* GetMovieControl() { return g_control; }
void SetMovieControl(IMovieControl* control) { g_control = control; }
