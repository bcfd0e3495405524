/*
 * Wraps dlopen and dlsym, turning the dynamic linker's pending error into text for the caller; a
 * null error pointer drops it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

void* OpenSharedLibrary(const std::string& name, std::string* error) {
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) {
    const char* reason = dlerror();
    *error = "cannot load " + name + ": " + (reason ? reason : "unknown reason");
  }
  return library;
}

void* FindSharedSymbol(void* library, const std::string& libraryName, const char* symbol, std::string* error) {
  // Clears an older error, which would otherwise be taken for this lookup's.
  dlerror();  // a symbol's address may be null: only dlerror tells a failure
  void* address = dlsym(library, symbol);
  const char* reason = dlerror();
  // A symbol resolved to null counts as missing too.
  if (reason || !address) {
    if (error) *error = libraryName + " has no " + symbol + (reason ? std::string(": ") + reason : std::string());
    return nullptr;
  }
  return address;
}

}  // namespace platform
