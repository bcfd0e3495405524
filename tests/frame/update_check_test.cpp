// The update check against an HTTPS service on 127.0.0.1 that each test starts, trusted through a
// certificate authority made for this test program with the openssl command.
#include "frame/update_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/talvir_app.h"
#include "frame/view.h"
#include "platform/http_client.h"
#include "platform/message_box.h"
#include "platform/sha256.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

constexpr const char* kServicePath = "/cgi-bin/storehouse/downloadcontents.cgi";
constexpr const char* kNotChecked = "アップデートを確認出来ませんでした。ゲームをそのまま開始します。（";
constexpr const char* kUpdaterRefused = "アップデート機能のファイルが正しくないため、起動しませんでした。";
constexpr const char* kQuestion = "アップデート機能の更新があります。更新しますか？";
constexpr const char* kNotice = "アップデート機能が更新されました。更新を開始します。";

// The certificates, made once: a trusted authority and its certificate for 127.0.0.1, one for
// another host name from the same authority, and one for 127.0.0.1 from an authority nobody trusts.
class Certificates {
 public:
  static const Certificates& Get() {
    static const Certificates made;
    return made;
  }
  std::string Path(const std::string& name) const { return folder_ / name; }
  bool Made() const { return made_; }

 private:
  Certificates() {
    WriteHostFile(folder_ / "openssl.cnf",
                  "[req]\ndistinguished_name = dn\n[dn]\n"
                  "[authority]\nbasicConstraints = critical, CA:TRUE\nkeyUsage = critical, keyCertSign, cRLSign\n"
                  "subjectKeyIdentifier = hash\n"
                  "[here]\nbasicConstraints = CA:FALSE\nsubjectAltName = IP:127.0.0.1\nextendedKeyUsage = serverAuth\n"
                  "[elsewhere]\nbasicConstraints = CA:FALSE\nsubjectAltName = DNS:elsewhere.test\n"
                  "extendedKeyUsage = serverAuth\n");
    const std::string script =
        "set -e; cd '" + folder_.Path() +
        "'\n"
        "key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out \"$1\" 2>/dev/null; }\n"
        "authority() { key $1.key; openssl req -x509 -config openssl.cnf -extensions authority -key $1.key "
        "-subj \"/CN=$1\" -days 2 -out $1.pem; }\n"
        "server() { key $1.key; openssl req -new -config openssl.cnf -key $1.key -subj /CN=$1 -out $1.csr;\n"
        "  openssl x509 -req -in $1.csr -CA $2.pem -CAkey $2.key -set_serial $4 -days 2 -extfile openssl.cnf "
        "-extensions $3 -out $1.pem 2>/dev/null; }\n"
        "authority trusted; authority stranger\n"
        "server good trusted here 2; server misnamed trusted elsewhere 3; server unknown stranger here 4\n";
    WriteHostFile(folder_ / "make.sh", script);
    made_ = std::system(("bash '" + folder_ / "make.sh" + "'").c_str()) == 0;
  }

  TempFolder folder_;
  bool made_ = false;
};

}  // namespace

// One answer of the service.
struct Answer {
  int status;
  std::string bodyFile;  // empty: no body
  std::vector<std::pair<std::string, std::string>> headers = {};
  bool cut = false;  // half the body, then the connection closes
};

namespace {

// The service, started by the constructor and ended by the destructor, with the certificate of
// that name. Starting it takes a while, so a test gives it new answers rather than starting another.
class HttpsService {
 public:
  HttpsService(const std::string& certificate, const TempFolder& folder)
      : answers_(folder / (certificate + "-answers.json")), log_(folder / (certificate + "-requests.log")) {
    WriteHostFile(answers_, "[]");
    const Certificates& certificates = Certificates::Get();
    const std::string command = "exec python3 '" VORLENT_SOURCE_DIR "/tests/support/https_service.py' '" +
                                certificates.Path(certificate + ".pem") + "' '" +
                                certificates.Path(certificate + ".key") + "' '" + answers_ + "' '" + log_ + "'";
    pipe_ = ::popen(command.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~HttpsService() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_) ::pclose(pipe_);
  }

  // The answers to the next requests, in order; the requests logged so far are forgotten.
  void Answer(const std::vector<::Answer>& answers) {
    std::string json = "[";
    for (const ::Answer& answer : answers) {
      if (json.size() > 1) json += ",";
      json += "{\"status\":" + std::to_string(answer.status) + ",\"headers\":[";
      for (size_t i = 0; i < answer.headers.size(); ++i) {
        json += (i ? ",[\"" : "[\"") + answer.headers[i].first + "\",\"" + answer.headers[i].second + "\"]";
      }
      json += "]";
      if (!answer.bodyFile.empty()) json += ",\"body_file\":\"" + answer.bodyFile + "\"";
      if (answer.cut) json += ",\"cut\":true";
      json += "}";
    }
    WriteHostFile(answers_, json + "]");
    std::filesystem::remove(log_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + kServicePath; }
  int Port() const { return port_; }
  // Each request as the service logged it: method and path, header lines, empty line, body.
  std::vector<std::string> Requests() const {
    std::vector<std::string> requests;
    const std::string log = ReadHostFile(log_);
    for (size_t start = 0, end; (end = log.find("\n====\n", start)) != std::string::npos; start = end + 6) {
      requests.push_back(log.substr(start, end - start));
    }
    return requests;
  }

 private:
  std::string answers_;
  std::string log_;
  FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

// A port of 127.0.0.1 where nothing listens.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string GameFileInfo(int xmlVersion, int updateVersion, const std::string& updateHash = "",
                         const std::string& more = "") {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<GameFile>\n\t<XmlVersion>" + std::to_string(xmlVersion) +
         "</XmlVersion>\n\t<UpdateVersion>" + std::to_string(updateVersion) + "</UpdateVersion>\n\t<UpdateHash>" +
         updateHash + "</UpdateHash>\n" + more + "</GameFile>\n";
}

// Updaters that say which one ran into the pipe "ran" of their working folder.
const std::string kOldUpdater = "#!/bin/sh\necho old > ran\n";
const std::string kNewUpdater = "#!/bin/sh\necho new > ran\n";

class UpdateCheck : public AppFixture {
 protected:
  std::unique_ptr<CWinApp> MakeApplication() override { return std::make_unique<CTalvirApp>(nullptr); }

  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(Certificates::Get().Made()) << "the openssl command could not make the test certificates";
    platform::SetTrustedCertificatesOverride(Certificates::Get().Path("trusted.pem"));
    std::filesystem::create_directories(temp_ / "tmp");
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
    ::setenv("TMPDIR", (temp_ / "tmp").c_str(), 1);
    std::filesystem::create_directories(temp_ / "game");
    WriteHostFile(GameFile("FileInfo.xml"), GameFileInfo(1, 1));
    WriteUpdater(kOldUpdater);
    ASSERT_EQ(::mkfifo(GameFile("ran").c_str(), 0600), 0);
    OpenRan();
    ASSERT_GE(ran_, 0);
    LoadApp();
  }
  void TearDown() override {
    if (ran_ >= 0) ::close(ran_);
    if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1); else ::unsetenv("TMPDIR");
    platform::SetTrustedCertificatesOverride(std::nullopt);
    AppFixture::TearDown();
  }

  CTalvirApp& App() { return static_cast<CTalvirApp&>(*app_); }
  // The service with that certificate, started on first use, about to give these answers.
  HttpsService& Serve(const std::vector<::Answer>& answers, const std::string& certificate = "good") {
    std::unique_ptr<HttpsService>& service = services_[certificate];
    if (!service) service = std::make_unique<HttpsService>(certificate, temp_);
    EXPECT_NE(service->Port(), 0) << "the test service did not start";
    service->Answer(answers);
    return *service;
  }
  void WriteUpdater(const std::string& text) {
    WriteHostFile(GameFile("Update.exe"), text);
    ::chmod(GameFile("Update.exe").c_str(), 0755);
  }
  // A body file for the service.
  std::string Body(const std::string& name, const std::string& bytes) {
    WriteHostFile(temp_ / name, bytes);
    return temp_ / name;
  }
  int Check(const std::string& url) {
    SetUpdateServiceOverride(url);
    return CheckForUpdate(App());
  }
  // The reading end of the pipe the updaters write into, open before any of them runs so that
  // none waits for a reader.
  void OpenRan() {
    if (ran_ >= 0) ::close(ran_);
    ran_ = ::open(GameFile("ran").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // What the updater that ran wrote ("" when none ran within 10 s).
  std::string UpdaterOutput() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd ready{ran_, POLLIN, 0};
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) != 1) break;
      char buffer[16] = {};
      const ssize_t count = ::read(ran_, buffer, sizeof buffer - 1);
      if (count > 0) {
        text.assign(buffer, static_cast<size_t>(count));
        break;
      }
      // A writer came and went with nothing to read (the hang-up stays on this end until it is
      // opened again): wait for the updater's own words.
      OpenRan();
    }
    OpenRan();  // a pipe whose writer has gone reports so at once from then on
    return text;
  }
  bool UpdaterRanAlready() {
    char text[16];
    return ::read(ran_, text, sizeof text) > 0;
  }
  bool TempFolderEmpty() { return std::filesystem::is_empty(temp_ / "tmp"); }

  int ran_ = -1;
  std::optional<std::string> oldTmp_;
  std::map<std::string, std::unique_ptr<HttpsService>> services_;
};

TEST(Base64Url, EncodesWithTheUrlAlphabetAndNoPadding) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "-_8"},
      {"\xff\xff\xff", "____"},
      {std::string("\0\x10\x83", 3), "ABCD"},
      {"FileInfo.xml", "RmlsZUluZm8ueG1s"},
      {"Update.exe", "VXBkYXRlLmV4ZQ"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64UrlEncode(c.bytes), c.text) << c.text;
}

TEST(Sha256, KnownDigestsAndTheirWrittenForms) {
  EXPECT_EQ(platform::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(platform::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string digest = platform::Sha256Hex("abc");
  EXPECT_TRUE(platform::SameDigest(" BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n", digest));
  EXPECT_FALSE(platform::SameDigest("", digest));
  EXPECT_FALSE(platform::SameDigest(digest.substr(0, 63), digest));
  EXPECT_FALSE(platform::SameDigest(digest.substr(0, 63) + "e", digest));
}

TEST_F(UpdateCheck, PostsTheFormWithExactlyItsHeadersAndTheSettingsValues) {
  HttpsService& service = Serve({{200, Body("info.xml", GameFileInfo(1, 1))}});
  EXPECT_EQ(Check(service.Url()), 1);
  EXPECT_TRUE(messages_.empty());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(service.Port()) + "\n";
  const std::string form = "code=N21fUHE7MnZ9UmJ7WHM4dExrXVp3Pj9oNE5jKUp1NWU&name=RmlsZUluZm8ueG1s";
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_EQ(service.Requests()[0], std::string("POST ") + kServicePath + "\n" + host +
                                       "Content-type: application/x-www-form-urlencoded\n"
                                       "Pragma: no-cache\n"
                                       "Cache-Control: private, no-cache, no-store, must-revalidate\n"
                                       "Content-Length: " + std::to_string(form.size()) + "\n\n" + form);
  EXPECT_TRUE(TempFolderEmpty());

  // The game's own access code from its game-file information.
  WriteHostFile(GameFile("FileInfo.xml"), GameFileInfo(1, 1, "", "<Update><AccessCode>foob</AccessCode></Update>"));
  LoadApp();
  Serve({{200, Body("info.xml", GameFileInfo(1, 1))}});
  EXPECT_EQ(Check(service.Url()), 1);
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_TRUE(service.Requests()[0].ends_with("\n\ncode=Zm9vYg&name=RmlsZUluZm8ueG1s")) << service.Requests()[0];
}

TEST_F(UpdateCheck, AnAuthenticationAnswerIsRepeatedOnceWithTheCredentials) {
  const std::string authorization =
      "Authorization: Basic VDNiV3E4THgyUHo5S3Y0TmQ3UmE6azkjVnIvUW0yX0x4ezdUen1XcDQ6SGEkOE5jJllkMyE=\n";
  for (const int status : {401, 407}) {
    SCOPED_TRACE(status);
    HttpsService& service = Serve({{status, "", {{"WWW-Authenticate", "Basic realm=\\\"downloads\\\""}}},
                                   {200, Body("info.xml", GameFileInfo(1, 1))}});
    EXPECT_EQ(Check(service.Url()), 1);
    EXPECT_TRUE(messages_.empty());
    const std::vector<std::string> requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos);
    EXPECT_NE(requests[1].find(authorization), std::string::npos) << requests[1];
    EXPECT_EQ(requests[0].substr(requests[0].find("\n\n")), requests[1].substr(requests[1].find("\n\n")));
  }
}

// Every failure lets the game start, tells the player why in one line, and leaves no file behind.
TEST_F(UpdateCheck, EveryFailureLetsTheGameStartAndSaysWhyInOneLine) {
  const std::string info = Body("info.xml", GameFileInfo(2, 1));
  const struct {
    const char* name;
    const char* certificate;  // null: nothing listens
    std::vector<Answer> answers;
    size_t requests;
    const char* reason;
  } cases[] = {
      {"401 twice", "good", {{401, ""}, {401, ""}, {200, info}}, 2, "HTTP 401"},
      {"407 twice", "good", {{407, ""}, {407, ""}, {200, info}}, 2, "HTTP 407"},
      {"a redirect", "good", {{302, "", {{"Location", "/elsewhere"}}}, {200, info}}, 1, "HTTP 302"},
      {"a server error", "good", {{500, info}}, 1, "HTTP 500"},
      {"an answer cut short", "good", {{200, info, {}, true}}, 1, ""},
      {"not a document", "good", {{200, Body("junk", "\x89PNG junk")}}, 1, "FileInfo.xml"},
      {"a refused connection", nullptr, {}, 0, "127.0.0.1"},
      {"an unknown authority", "unknown", {{200, info}}, 0, "certificate"},
      {"another host's certificate", "misnamed", {{200, info}}, 0, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    HttpsService* service = c.certificate ? &Serve(c.answers, c.certificate) : nullptr;
    const std::string url =
        service ? service->Url() : "https://127.0.0.1:" + std::to_string(ClosedPort()) + kServicePath;
    EXPECT_EQ(Check(url), 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].starts_with(kNotChecked)) << messages_[0];
    EXPECT_NE(messages_[0].find(c.reason), std::string::npos) << messages_[0];
    EXPECT_EQ(messages_[0].find('\n'), std::string::npos) << messages_[0];
    if (service) {
      EXPECT_EQ(service->Requests().size(), c.requests);
    }
    EXPECT_TRUE(TempFolderEmpty());
    EXPECT_EQ(ReadHostFile(GameFile("Update.exe")), kOldUpdater);
    EXPECT_FALSE(UpdaterRanAlready());
  }
}

TEST_F(UpdateCheck, TheVersionsDecideWhetherTheUpdaterRuns) {
  const std::string oldDigest = platform::Sha256Hex(kOldUpdater);
  const struct {
    const char* name;
    int xmlVersion;
    int updateVersion;
    int answer;  // to the question, when it is asked
    int result;
    std::vector<const char*> messages;
    const char* ran;
  } cases[] = {
      {"all equal", 1, 1, platform::kIdOk, 1, {}, ""},
      {"new data", 2, 1, platform::kIdOk, 0, {}, "old\n"},
      {"a new updater declined", 1, 2, platform::kIdCancel, 1, {kQuestion}, ""},
      {"a new updater declined, new data", 2, 2, platform::kIdCancel, 0, {kQuestion}, "old\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, uint32_t) {
      messages_.push_back(text);
      return c.answer;
    });
    HttpsService& service = Serve({{200, Body("info.xml", GameFileInfo(c.xmlVersion, c.updateVersion, oldDigest))}});
    EXPECT_EQ(Check(service.Url()), c.result);
    EXPECT_EQ(messages_, std::vector<std::string>(c.messages.begin(), c.messages.end()));
    EXPECT_EQ(c.ran[0] ? UpdaterOutput() : std::string(UpdaterRanAlready() ? "ran" : ""), c.ran);
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(UpdateCheck, ANewUpdaterIsDownloadedWholeAndRunOnlyWithItsDigest) {
  const std::string newUpdater = Body("new-updater", kNewUpdater);
  const std::string rightDigest = platform::Sha256Hex(kNewUpdater);
  const std::string wrongDigest = platform::Sha256Hex(kNewUpdater + " ");
  const struct {
    const char* name;
    std::string digest;
    Answer updaterAnswer;
    int result;
    const char* lastMessage;
    std::string updater;  // Update.exe afterwards
  } cases[] = {
      {"a failed download", rightDigest, {500, newUpdater}, 1, kNotChecked, kOldUpdater},
      {"a download cut short", rightDigest, {200, newUpdater, {}, true}, 1, kNotChecked, kOldUpdater},
      {"a wrong digest", wrongDigest, {200, newUpdater}, 1, kUpdaterRefused, kOldUpdater},
      {"no digest", "", {200, newUpdater}, 1, kUpdaterRefused, kOldUpdater},
      {"the right digest", rightDigest, {200, newUpdater}, 0, kNotice, kNewUpdater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUpdater(kOldUpdater);
    messages_.clear();
    HttpsService& service = Serve({{200, Body("info.xml", GameFileInfo(1, 2, c.digest))}, c.updaterAnswer});
    EXPECT_EQ(Check(service.Url()), c.result);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0], kQuestion);
    EXPECT_TRUE(messages_[1].starts_with(c.lastMessage)) << messages_[1];
    EXPECT_EQ(ReadHostFile(GameFile("Update.exe")), c.updater);
    EXPECT_EQ(c.result == 0 ? UpdaterOutput() : std::string(UpdaterRanAlready() ? "ran" : ""),
              c.result == 0 ? "new\n" : "");
    const std::vector<std::string> requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].ends_with("&name=VXBkYXRlLmV4ZQ")) << requests[1];
    // Nothing but the updater and the pipe lies in the program's folder: no temporary file is left.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp_ / "game")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FileInfo.xml", "Update.exe", "ran"}));
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(UpdateCheck, AnUpdaterThatIsNotTheOneNamedIsNotRun) {
  WriteUpdater("#!/bin/sh\necho swapped > ran\n");
  HttpsService& service = Serve({{200, Body("info.xml", GameFileInfo(2, 1, platform::Sha256Hex(kOldUpdater)))}});
  EXPECT_EQ(Check(service.Url()), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].starts_with(kUpdaterRefused)) << messages_[0];
  EXPECT_FALSE(UpdaterRanAlready());
}

TEST_F(UpdateCheck, StartUpEndsWithoutAWindowOnceTheUpdaterRuns) {
  HttpsService& service = Serve({{200, Body("info.xml", GameFileInfo(2, 1, platform::Sha256Hex(kOldUpdater)))}});
  SetUpdateServiceOverride(service.Url());
  EXPECT_EQ(RunApplication(App(), ""), 0);
  EXPECT_EQ(FindView(), nullptr);
  EXPECT_EQ(UpdaterOutput(), "old\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(UpdateCheck, AFailedCheckLetsStartUpGoOnToTheGameWindow) {
  SetUpdateServiceOverride("https://127.0.0.1:" + std::to_string(ClosedPort()) + kServicePath);
  EXPECT_EQ(App().InitInstance(), 1);
  EXPECT_NE(FindView(), nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].starts_with(kNotChecked)) << messages_[0];
}

TEST_F(UpdateCheck, TheGameFileInformationNamesTheServiceAndAnEmptyAddressTurnsTheCheckOff) {
  HttpsService& service = Serve({});
  for (const std::string& url : {service.Url(), std::string()}) {
    SCOPED_TRACE(url);
    Serve({{200, Body("info.xml", GameFileInfo(1, 1))}});
    WriteHostFile(GameFile("FileInfo.xml"), GameFileInfo(1, 1, "", "<Update><Url>" + url + "</Url></Update>"));
    LoadApp();
    SetUpdateServiceOverride(std::nullopt);
    EXPECT_EQ(CheckForUpdate(App()), 1);
    EXPECT_EQ(service.Requests().size(), url.empty() ? 0u : 1u);
    EXPECT_TRUE(messages_.empty());
  }
}

}  // namespace
