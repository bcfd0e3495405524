/*
 * Builds one frame of the in-window message box: the text is wrapped to the dialog's line width,
 * the buttons follow on one row, and the answer this frame's input gave, if any, is returned.
 */
#include "platform/message_box_dialog.h"

#include <string_view>
#include <vector>

#include "platform/message_box_layout.h"

namespace platform {

std::optional<int> DescribeMessageBox(DialogUi& ui, const std::string& text, uint32_t flags) {
  const std::vector<MessageBoxButton> buttons = ButtonsOf(flags);
  const MeasureText measure = [&ui](std::string_view part) { return ui.MeasureText(std::string(part)); };
  for (const std::string& line : WrapText(text, ui.LineWidth(), measure)) ui.Text(line);
  ui.Separator();
  std::optional<int> answer;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) ui.SameLine();
    if (ui.Button(buttons[i].label, true)) answer = buttons[i].answer;
  }
  if (ui.ConfirmAsked()) answer = buttons.front().answer;
  // Tested last, so closing overrides Enter and a clicked button in the same frame.
  if (ui.CloseAsked()) answer = EscapeAnswerOf(flags);
  return answer;
}

}  // namespace platform
