#include "frame/version_dialog.h"

#include <utility>

#include "platform/display_info.h"

void CVersion::Draw(platform::DialogUi& ui) {
  ui.Text(title_);
  if (ui.Link(address_)) pending_ = Pending::kLink;
  if (ui.Button("OK", true) || ui.ConfirmAsked()) pending_ = Pending::kOk;
  if (ui.CloseAsked()) pending_ = Pending::kCancel;
}

std::optional<int> CVersion::Act() {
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
  description.texts = {title_, address_, "OK"};
  return platform::RunDialog(owner, description,
                             {[this](platform::DialogUi& ui) { Draw(ui); }, [this] { return Act(); }});
}
