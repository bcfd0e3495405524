#include "platform/curl_library.h"

#include <cstdlib>

#include "platform/shared_library.h"

namespace platform {
namespace {

using LoadedCurl = BoundLibrary<CurlFunctions>;

#define VORLENT_BIND(name) binder.Bind(#name, &functions.name)

bool BindAll(CurlFunctions& functions, std::string* error) {
  SharedLibraryBinder binder(error);
  return binder.Open(kCurlLibraryName) && VORLENT_BIND(curl_global_init) && VORLENT_BIND(curl_free) &&
         VORLENT_BIND(curl_easy_init) && VORLENT_BIND(curl_easy_cleanup) && VORLENT_BIND(curl_easy_reset) &&
         VORLENT_BIND(curl_easy_setopt) && VORLENT_BIND(curl_easy_getinfo) && VORLENT_BIND(curl_easy_perform) &&
         VORLENT_BIND(curl_easy_strerror) && VORLENT_BIND(curl_slist_append) && VORLENT_BIND(curl_slist_free_all) &&
         VORLENT_BIND(curl_url) && VORLENT_BIND(curl_url_cleanup) && VORLENT_BIND(curl_url_get) &&
         VORLENT_BIND(curl_url_set);
}

#undef VORLENT_BIND

const LoadedCurl& Loaded() {
  static const LoadedCurl loaded = [] {
    LoadedCurl result;
    // Once, before any handle and before any other thread can use the library: this initialiser
    // runs once for the process, before any caller receives the table. Its result needs no
    // check: a handle that cannot be made is reported where it is made.
    if (BindAll(result.functions, &result.error)) result.functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
  }();
  return loaded;
}

}  // namespace

const CurlFunctions* LoadCurl(std::string* error) { return Loaded().Table(error); }

const CurlFunctions& Curl() { return Loaded().Bound(); }  // callers come after LoadCurl succeeded

}  // namespace platform
