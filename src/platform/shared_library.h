// Shared libraries opened while the program runs rather than when it starts: a library that only
// some runs need (the movie decoders) then costs neither start-up time nor memory in the others.
// A library once opened stays for the life of the process (its threads and static data may
// outlive any one user).
#pragma once
#include <cstdlib>
#include <string>

namespace platform {

// The library by its file name (as the dynamic linker searches it, "libz.so.1"), with every
// symbol bound now; null with the reason in *error when it cannot be opened.
void* OpenSharedLibrary(const std::string& name, std::string* error);

// The address of `symbol` in a library OpenSharedLibrary gave; null with the reason (naming the
// library and the symbol) in *error when it has none.
void* FindSharedSymbol(void* library, const std::string& libraryName, const char* symbol, std::string* error);

// Fills a table of functions from one library: Open it, then Bind each member by its symbol's
// name. Both give false, with the reason in *error, at the first library or symbol missing.
class SharedLibraryBinder {
 public:
  explicit SharedLibraryBinder(std::string* error) : error_(error) {}

  bool Open(const std::string& name) {
    name_ = name;
    library_ = OpenSharedLibrary(name, error_);
    return library_ != nullptr;
  }
  template <typename Function>
  bool Bind(const char* symbol, Function* function) {
    *function = reinterpret_cast<Function>(FindSharedSymbol(library_, name_, symbol, error_));
    return *function != nullptr;
  }

 private:
  std::string* error_;
  std::string name_;
  void* library_ = nullptr;
};

// A table of functions bound once for the process, with the reason when it could not be.
template <typename Functions>
struct BoundLibrary {
  Functions functions;
  std::string error;  // empty when the libraries and every function were found

  // The table, or null with the reason in *reason (when given).
  const Functions* Table(std::string* reason) const {
    if (error.empty()) return &functions;
    if (reason) *reason = error;
    return nullptr;
  }
  // The table for callers that only come here once Table has succeeded.
  const Functions& Bound() const {
    if (!error.empty()) std::abort();
    return functions;
  }
};

}  // namespace platform
