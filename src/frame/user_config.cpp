/*
 * Values are reached through the application object, looked up afresh on each call, so a missing
 * application simply means defaults and dropped writes.
 */
#include "frame/user_config.h"

#include "frame/win_app.h"
#include "platform/text_codec.h"

CXMLDocument* GetUserConfig() {
  CWinApp* app = GetApp();
  return app ? app->GetUserConfig() : nullptr;
}

int32_t GetConfigInt(std::string_view key, int32_t defaultValue) {
  CXMLDocument* config = GetUserConfig();
  return config ? config->GetInt(key, defaultValue) : defaultValue;
}

void SetConfigInt(std::string_view key, int32_t value) {
  if (CXMLDocument* config = GetUserConfig()) config->SetInt(key, value);
}

// defaultValue must not be null: with no application it is turned into a std::string directly.
std::string GetConfigText(std::string_view key, const char* defaultValue) {
  CWinApp* app = GetApp();
  return app ? app->GetConfigString(key, defaultValue) : std::string(defaultValue);
}

std::string GetFontFace() { return GetConfigText("/Font/Face", platform::Sjis("ＭＳ ゴシック").c_str()); }
