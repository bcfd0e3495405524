#include "platform/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {
namespace {

std::optional<std::string> g_trustedCertificates;

// How long a service may take to accept the connection, and how long a transfer may stall, before
// the request ends: the check runs before the game's window opens, and a player waits for it.
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kStallSeconds = 30;

CURL* Handle(void* curl) { return static_cast<CURL*>(curl); }

struct Transfer {
  CURL* curl;
  const HttpClient::BodySink* sink;
  bool sinkRefused = false;
};

size_t ReceiveBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return bytes;
  if (*transfer->sink && !(*transfer->sink)(data, bytes)) {
    transfer->sinkRefused = true;
    return 0;
  }
  return bytes;
}

// A URL the client can use: http or https, with a host.
bool IsServiceUrl(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool usable = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      const std::string name(scheme);
      usable = (name == "http" || name == "https") && host[0] != '\0';
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return usable;
}

}  // namespace

void SetTrustedCertificatesOverride(std::optional<std::string> pemFile) { g_trustedCertificates = std::move(pemFile); }

HttpClient::HttpClient() {
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::~HttpClient() {
  if (curl_) curl_easy_cleanup(Handle(curl_));
}

bool HttpClient::Connect(const std::string& url) {
  if (!IsServiceUrl(url)) {
    error_ = "not an http or https address: " + url;
    return false;
  }
  if (!curl_) curl_ = curl_easy_init();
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
  curl_easy_reset(curl);
  // Only the caller's header lines: no agent, no accepted types, no wait for "100 Continue".
  curl_slist* lines = nullptr;
  for (const std::string& line : headers) lines = curl_slist_append(lines, line.c_str());
  lines = curl_slist_append(lines, "Accept:");
  lines = curl_slist_append(lines, "Expect:");
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer transfer{curl, &sink};
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (g_trustedCertificates) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, g_trustedCertificates->c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  if (credentials) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, credentials->userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials->password.c_str());
  }
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(lines);
  if (result != CURLE_OK) {
    if (transfer.sinkRefused) {
      error_ = "the answer could not be stored";
    } else {
      error_ = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    }
    return 0;
  }
  error_.clear();
  return static_cast<int>(status);
}

}  // namespace platform
