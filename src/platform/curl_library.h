// libcurl, opened when the update check first asks for it rather than when the program starts:
// with the TLS, Kerberos, LDAP and SSH libraries it brings, it is some twenty shared libraries
// whose relocation and constructors cost start-up time and memory in every run, while only a
// game whose information names an update service ever uses it. The HTTP client calls libcurl
// through this table only.
#pragma once
#include <curl/curl.h>

#include <string>

namespace platform {

struct CurlFunctions {
  decltype(&::curl_global_init) curl_global_init = nullptr;
  decltype(&::curl_free) curl_free = nullptr;
  decltype(&::curl_easy_init) curl_easy_init = nullptr;
  decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
  decltype(&::curl_easy_reset) curl_easy_reset = nullptr;
  // Variadic: each call passes the option's exact type (long, pointer or curl_off_t), as libcurl
  // reads it back.
  decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
  decltype(&::curl_easy_perform) curl_easy_perform = nullptr;
  decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
  decltype(&::curl_slist_append) curl_slist_append = nullptr;
  decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
  decltype(&::curl_url) curl_url = nullptr;
  decltype(&::curl_url_cleanup) curl_url_cleanup = nullptr;
  decltype(&::curl_url_get) curl_url_get = nullptr;
  decltype(&::curl_url_set) curl_url_set = nullptr;
};

// The file name libcurl's shared library has had since its interface last broke (curl 7.16);
// curl's version macros give the release, not this number.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

// The library opened, its functions bound and its global state initialised at the first call
// from any thread (once for the process); null with the reason in *error when it cannot be
// opened or lacks a function.
const CurlFunctions* LoadCurl(std::string* error);

// The table, for code that runs only after LoadCurl succeeded; ends the program when the library
// could not be loaded.
const CurlFunctions& Curl();

}  // namespace platform
