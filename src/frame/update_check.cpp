#include "frame/update_check.h"

#include <memory>
#include <optional>
#include <vector>

#include "frame/file.h"
#include "frame/talvir_app.h"
#include "frame/text_util.h"
#include "frame/xml_document.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/message_box.h"
#include "platform/private_temp_folder.h"
#include "platform/sha256.h"
#include "platform/text_codec.h"
#include "platform/verified_program.h"

namespace {

std::optional<std::string> g_serviceUrlOverride;

// A game whose game-file information names no service of its own asks this address: a name
// reserved never to resolve, since the service's host is the game maker's to give.
constexpr const char* kDefaultServiceUrl = "https://download.quillory.example/cgi-bin/storehouse/downloadcontents.cgi";
constexpr const char* kDefaultAccessCode = "7m_Pq;2v}Rb{Xs8tLk]Zw>?h4Nc)Ju5e";
constexpr const char* kDefaultUserName = "T3bWq8Lx2Pz9Kv4Nd7Ra";
constexpr const char* kDefaultPassword = "k9#Vr/Qm2_Lx{7Tz}Wp4:Ha$8Nc&Yd3!";

const std::vector<std::string> kFormHeaders = {
    "Content-type: application/x-www-form-urlencoded",
    "Pragma: no-cache",
    "Cache-Control: private, no-cache, no-store, must-revalidate",
};

constexpr const char* kGameFileInfoName = "FileInfo.xml";
// The updater is started by the very name it is downloaded to: on a file system that tells
// "Update.exe" from "update.exe" apart, another spelling would start an older file or none.
constexpr const char* kUpdaterName = "Update.exe";

// A host path in the engine's form (Shift-JIS, '\' separators), as CXMLDocument takes it.
std::string EnginePathFromHost(const std::string& hostPath) {
  std::string path = platform::Utf8ToCp932(hostPath).value_or(hostPath);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The engine's HTTP client of the check: a form post with one retry that carries the credentials.
class CUpdateClient {
 public:
  explicit CUpdateClient(const UpdateService& service) : service_(service) {}

  bool HttpConnect(const std::string& url) {
    if (http_.Connect(url)) return true;
    failure_ = http_.ErrorText();
    return false;
  }

  // The body of a 200 answer goes to `sink`.
  bool HttpPostForm(const std::string& name, const platform::HttpClient::BodySink& sink) {
    const std::string body = "code=" + Base64UrlEncode(service_.accessCode) + "&name=" + Base64UrlEncode(name);
    const platform::HttpClient::Credentials credentials{service_.userName, service_.password};
    const platform::HttpClient::Credentials* sent = nullptr;
    for (;;) {
      const int status = http_.Post(kFormHeaders, body, sink, sent);
      if (status == 200) return true;
      if (status == 0) {
        failure_ = http_.ErrorText();
        return false;
      }
      if ((status == 401 || status == 407) && !sent) {
        sent = &credentials;
        continue;
      }
      failure_ = Format("%s: HTTP %d", name.c_str(), status);
      return false;
    }
  }

  // The answer for `name` stored at `hostTarget`: written beside it under a temporary name and put
  // in its place only when the whole answer came (and, with `programSha256`, only when it has that
  // digest). On any failure the target is as it was.
  bool DownloadToFile(const std::string& name, const std::string& hostTarget, const std::string* programSha256 = nullptr) {
    platform::DurableFileWriter writer;
    platform::Sha256 digest;
    bool begun = false;
    bool written = true;
    const auto store = [&](const void* data, size_t size) {
      if (!begun) begun = writer.Begin(hostTarget);
      written = begun && writer.Write(data, size);
      if (written) digest.Add(data, size);
      return written;
    };
    if (!HttpPostForm(name, store)) {
      if (!written) failure_ = WriteFailure(hostTarget);
      return false;
    }
    if (!begun && !writer.Begin(hostTarget)) {  // an empty answer
      failure_ = WriteFailure(hostTarget);
      return false;
    }
    if (programSha256) {
      const std::string got = digest.FinishHex();
      if (!platform::SameDigest(*programSha256, got)) {
        writer.Abandon();
        failure_ = Format("%s: SHA-256 %s", name.c_str(), got.c_str());
        digestDiffers_ = true;
        return false;
      }
    }
    // The updater is started from this file, so it is made runnable before it takes the name.
    if (programSha256 && !platform::MarkExecutable(writer.TemporaryPath())) {
      failure_ = hostTarget + ": cannot be made runnable";
      return false;
    }
    if (!writer.Commit()) {
      failure_ = WriteFailure(hostTarget);
      return false;
    }
    return true;
  }

  const std::string& Failure() const { return failure_; }
  bool DigestDiffers() const { return digestDiffers_; }

 private:
  static std::string WriteFailure(const std::string& hostTarget) {
    return hostTarget + ": " + platform::ToDisplayUtf8(FileErrorText(platform::LastFileError()));
  }

  UpdateService service_;
  platform::HttpClient http_;
  std::string failure_;  // UTF-8
  bool digestDiffers_ = false;
};

// What the player is told, in one line, when the game starts without the check or the updater.
constexpr const char* kNotChecked = "アップデートを確認出来ませんでした。ゲームをそのまま開始します。";
constexpr const char* kUpdaterRefused = "アップデート機能のファイルが正しくないため、起動しませんでした。ゲームをそのまま開始します。";
constexpr const char* kUpdaterNotStarted = "アップデート機能を起動出来ませんでした。ゲームをそのまま開始します。";

void Tell(CTalvirApp& app, const char* what, const std::string& reason) {
  app.ShowError(platform::Sjis(what) + platform::Sjis("（") + platform::Utf8ToCp932(reason).value_or(reason) +
                    platform::Sjis("）"),
                0);
}

// Starts the updater only when it is the file the downloaded information's digest names.
bool RunUpdater(CTalvirApp& app, const std::string& hostUpdater, const std::string& hostFolder,
                const std::string& sha256Hex) {
  app.UnlockSingleInstance();
  std::string why;
  switch (platform::StartVerifiedProgram(hostUpdater, hostFolder, sha256Hex, &why)) {
    case platform::ProgramStart::kStarted:
      return true;
    case platform::ProgramStart::kDigestDiffers:
      Tell(app, kUpdaterRefused, why);
      return false;
    case platform::ProgramStart::kNotRead:
    case platform::ProgramStart::kNotStarted:
      break;
  }
  Tell(app, kUpdaterNotStarted, why);
  return false;
}

}  // namespace

void SetUpdateServiceOverride(std::optional<std::string> url) { g_serviceUrlOverride = std::move(url); }

std::string Base64UrlEncode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> count) & 63];
    }
  }
  if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63];
  return text;
}

UpdateService ReadUpdateService(CWinApp& app) {
  UpdateService service{app.GetGameFileString("/GameFile/Update/Url", kDefaultServiceUrl),
                        app.GetGameFileString("/GameFile/Update/AccessCode", kDefaultAccessCode),
                        app.GetGameFileString("/GameFile/Update/UserName", kDefaultUserName),
                        app.GetGameFileString("/GameFile/Update/Password", kDefaultPassword)};
  if (g_serviceUrlOverride) service.url = *g_serviceUrlOverride;
  return service;
}

int CheckForUpdate(CTalvirApp& app) {
  // Without its game-file information the folder holds no game to bring up to date (start-up has
  // told the player so).
  if (!app.IsGameFileInfoLoaded()) return 1;
  const UpdateService service = ReadUpdateService(app);
  if (service.url.empty()) return 1;

  CUpdateClient client(service);
  if (!client.HttpConnect(service.url)) {
    Tell(app, kNotChecked, client.Failure());
    return 1;
  }
  // The downloaded copy lies where no other user can swap it before it is read, and goes with the
  // folder at the end of the check.
  const platform::PrivateTempFolder folder;
  if (folder.Path().empty()) {
    Tell(app, kNotChecked, "no private temporary folder");
    return 1;
  }
  const std::string copyPath = folder.Path() + "/" + kGameFileInfoName;
  if (!client.DownloadToFile(kGameFileInfoName, copyPath)) {
    Tell(app, kNotChecked, client.Failure());
    return 1;
  }
  CXMLDocument downloaded(EnginePathFromHost(copyPath));
  if (!downloaded.Load()) {
    Tell(app, kNotChecked, std::string(kGameFileInfoName) + ": not a game-file information document");
    return 1;
  }
  const int32_t newXmlVersion = downloaded.GetInt("/GameFile/XmlVersion", 1);
  const int32_t newUpdateVersion = downloaded.GetInt("/GameFile/UpdateVersion", 0);
  const std::string updaterDigest = downloaded.GetString("/GameFile/UpdateHash", "");
  const int32_t updateVersion = app.GetGameFileInfo()->GetInt("/GameFile/UpdateVersion", 0);
  const std::optional<std::string> programFolder = platform::HostPath(app.GetExecutableFolder());
  if (!programFolder) {
    Tell(app, kNotChecked, platform::ToDisplayUtf8(app.GetExecutableFolder()));
    return 1;
  }
  const std::string hostFolder = *programFolder;
  const std::string updater = (hostFolder.ends_with('/') ? hostFolder : hostFolder + "/") + kUpdaterName;

  if (newUpdateVersion != updateVersion &&
      app.ShowError(platform::Sjis("アップデート機能の更新があります。更新しますか？"), platform::kMbOkCancel) == platform::kIdOk) {
    if (!client.DownloadToFile(kUpdaterName, updater, &updaterDigest)) {
      Tell(app, client.DigestDiffers() ? kUpdaterRefused : kNotChecked, client.Failure());
      return 1;
    }
    app.ShowError(platform::Sjis("アップデート機能が更新されました。更新を開始します。"), platform::kMbOk);
    return RunUpdater(app, updater, hostFolder, updaterDigest) ? 0 : 1;
  }
  if (static_cast<uint32_t>(newXmlVersion) == app.GetXmlVersion()) return 1;
  return RunUpdater(app, updater, hostFolder, updaterDigest) ? 0 : 1;
}
