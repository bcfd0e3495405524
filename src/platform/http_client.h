// A client for one HTTP or HTTPS service address that posts forms, as the update check asks of it.
// TLS certificates and host names are always verified, redirects are never followed, and a
// service that stops answering ends the request instead of holding up the program's start.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class HttpClient {
 public:
  // Receives a 200 answer's body piece by piece; false stops the transfer (a failure).
  using BodySink = std::function<bool(const void* data, size_t size)>;
  // Sent with a request by basic authentication.
  struct Credentials {
    std::string userName;
    std::string password;
  };

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Takes the service address: false unless it is a whole http or https URL with a host, or when
  // the transfer library cannot be loaded (the first Connect opens it) or started.
  bool Connect(const std::string& url);
  // Posts `body` with exactly the header lines given (no others are added but those HTTP itself
  // needs), with the credentials when given. The status of the answer, or 0 when no whole answer
  // came (ErrorText says why). Only a 200 answer's body reaches `sink`; others' are dropped.
  int Post(const std::vector<std::string>& headers, const std::string& body, const BodySink& sink,
           const Credentials* credentials = nullptr);
  // Why the last request failed, in one line (UTF-8).
  const std::string& ErrorText() const { return error_; }

 private:
  void* curl_ = nullptr;
  std::string url_;
  std::string error_;
};

// The certificate authorities to trust in place of the system's: a test's own. nullopt: the system's.
void SetTrustedCertificatesOverride(std::optional<std::string> pemFile);

}  // namespace platform
