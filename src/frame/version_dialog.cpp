/*
 * Drawing and acting are kept apart: Draw only notes in pending_ what the player did, and Act
 * takes that note and answers with the dialog's result, or nullopt to keep it open.
 */
#include "frame/version_dialog.h"

#include <utility>

#include "frame/win_app.h"
#include "platform/display_info.h"

CVersion::CVersion(std::string titleUtf8, std::string addressUtf8)
    : title_(std::move(titleUtf8)), address_(std::move(addressUtf8)) {
  const CWinApp* app = GetApp();
  version_ = "バージョン " + std::to_string(app ? app->GetXmlVersion() : 1);
}

void CVersion::Draw(platform::DialogUi& ui) {
  ui.Text(title_);
  ui.Text(version_);
  // Later lines overwrite earlier ones: if OK and the close box come in the same pass, the dialog
  // ends with 0.
  if (ui.Link(address_)) pending_ = Pending::kLink;
  if (ui.Button("OK", true) || ui.ConfirmAsked()) pending_ = Pending::kOk;
  if (ui.CloseAsked()) pending_ = Pending::kCancel;
}

std::optional<int> CVersion::Act() {
  // The exchange empties pending_, so one click on the link opens the page once and not again on
  // the next turn.
  switch (std::exchange(pending_, Pending::kNone)) {
    case Pending::kLink:
      platform::OpenWithDesktop(address_);
      return std::nullopt;
    case Pending::kOk:
      return 1;
    case Pending::kCancel:
      return 0;
    case Pending::kNone:
      break;
  }
  return std::nullopt;
}

int CVersion::Run(platform::WindowHandle owner) {
  platform::DialogDescription description;
  description.titleUtf8 = "バージョン情報";
  description.width = 360;
  description.texts = {title_, version_, address_, "OK"};
  return platform::RunDialog(owner, description,
                             {[this](platform::DialogUi& ui) { Draw(ui); }, [this] { return Act(); }});
}
