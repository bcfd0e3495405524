#include "platform/http_client.h"

#include "platform/curl_library.h"

namespace platform {
namespace {

std::optional<std::string> g_trustedCertificates;

// How long a service may take to accept the connection, and how long a transfer may stall, before
// the request ends: the check runs before the game's window opens, and a player waits for it.
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kStallSeconds = 30;

CURL* Handle(void* curl) { return static_cast<CURL*>(curl); }

struct Transfer {
  const CurlFunctions& library;
  CURL* curl;
  const HttpClient::BodySink* sink;
  bool sinkRefused = false;
};

size_t ReceiveBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  long status = 0;
  transfer->library.curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return bytes;
  if (*transfer->sink && !(*transfer->sink)(data, bytes)) {
    transfer->sinkRefused = true;
    return 0;
  }
  return bytes;
}

// A URL the client can use: http or https, with a host.
bool IsServiceUrl(const CurlFunctions& curl, const std::string& url) {
  CURLU* parsed = curl.curl_url();
  if (!parsed) return false;
  bool usable = false;
  if (curl.curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl.curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl.curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      const std::string name(scheme);
      usable = (name == "http" || name == "https") && host[0] != '\0';
    }
    curl.curl_free(scheme);
    curl.curl_free(host);
  }
  curl.curl_url_cleanup(parsed);
  return usable;
}

}  // namespace

void SetTrustedCertificatesOverride(std::optional<std::string> pemFile) { g_trustedCertificates = std::move(pemFile); }

// The transfer library is opened by the first Connect: a client that is never connected (a game
// with no update service) costs the program nothing.
HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  if (curl_) Curl().curl_easy_cleanup(Handle(curl_));
}

bool HttpClient::Connect(const std::string& url) {
  std::string why;
  const CurlFunctions* library = LoadCurl(&why);
  if (!library) {
    error_ = "the transfer library could not be loaded: " + why;
    return false;
  }
  if (!IsServiceUrl(*library, url)) {
    error_ = "not an http or https address: " + url;
    return false;
  }
  if (!curl_) curl_ = library->curl_easy_init();
  if (!curl_) {
    error_ = "the transfer library could not be started";
    return false;
  }
  url_ = url;
  return true;
}

int HttpClient::Post(const std::vector<std::string>& headers, const std::string& body, const BodySink& sink,
                     const Credentials* credentials) {
  CURL* curl = Handle(curl_);
  if (!curl) {
    error_ = "not connected";
    return 0;
  }
  // A handle exists only once Connect has loaded the library.
  const CurlFunctions& library = Curl();
  library.curl_easy_reset(curl);
  // Only the caller's header lines: no agent, no accepted types, no wait for "100 Continue".
  curl_slist* lines = nullptr;
  for (const std::string& line : headers) lines = library.curl_slist_append(lines, line.c_str());
  lines = library.curl_slist_append(lines, "Accept:");
  lines = library.curl_slist_append(lines, "Expect:");
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer transfer{library, curl, &sink};
  library.curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  library.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  library.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  library.curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  library.curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (g_trustedCertificates) {
    library.curl_easy_setopt(curl, CURLOPT_CAINFO, g_trustedCertificates->c_str());
    library.curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  library.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  library.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  library.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  library.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  library.curl_easy_setopt(curl, CURLOPT_POST, 1L);
  library.curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  library.curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  library.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
  library.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
  library.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  library.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  if (credentials) {
    library.curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    library.curl_easy_setopt(curl, CURLOPT_USERNAME, credentials->userName.c_str());
    library.curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials->password.c_str());
  }
  const CURLcode result = library.curl_easy_perform(curl);
  long status = 0;
  library.curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  library.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  library.curl_slist_free_all(lines);
  if (result != CURLE_OK) {
    if (transfer.sinkRefused) {
      error_ = "the answer could not be stored";
    } else {
      error_ = errorBuffer[0] ? errorBuffer : library.curl_easy_strerror(result);
    }
    return 0;
  }
  error_.clear();
  return static_cast<int>(status);
}

}  // namespace platform
