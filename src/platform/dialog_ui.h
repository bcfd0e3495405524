// Dialogs drawn inside the game's own window, over its picture, as the menus are: the game
// describes each frame with the widgets below and the host draws them (Dear ImGui) and feeds them
// the pointer and the keyboard. While a dialog runs, the game's window takes no input and only
// shows its last picture again. Main thread, with video started.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace platform {

// One frame's widgets, top to bottom. Texts are UTF-8. Each call that can be worked returns
// what the player did to it in this frame.
class DialogUi {
 public:
  virtual ~DialogUi() = default;
  // The tabs; returns the tab the player chose (else `current`). Greyed tabs (bit per tab) show
  // but cannot be chosen.
  virtual int Tabs(const std::vector<std::string>& labels, int current, uint32_t greyed) = 0;
  virtual bool Radio(const std::string& label, bool on, bool enabled) = 0;  // true when clicked
  virtual bool CheckBox(const std::string& label, bool on, bool enabled) = 0;  // true when clicked
  // A list of rows with one selected (-1 none); returns the row the player chose, else `selected`.
  virtual int List(const std::string& heading, const std::vector<std::string>& rows, int selected, bool enabled,
                   int visibleRows) = 0;
  enum class SliderChange { kNone, kMoved, kReleased };
  virtual SliderChange Slider(int* value, int min, int max) = 0;
  // One line as it is: a text wider than the dialog runs past its edge, where it is cut.
  virtual void Text(const std::string& text) = 0;
  // The width a text takes in the dialog's face, and the width a line of text has in the dialog,
  // in pixels: for a text that breaks its lines to fit.
  virtual int32_t MeasureText(const std::string& text) = 0;
  virtual int32_t LineWidth() = 0;
  virtual bool Link(const std::string& text) = 0;  // true when clicked
  virtual bool Button(const std::string& label, bool enabled) = 0;
  virtual void Progress(float fraction) = 0;
  virtual void SameLine() = 0;
  virtual void Separator() = 0;
  // Shown while the pointer rests on the widget drawn last.
  virtual void Tooltip(const std::string& text) = 0;
  // Escape or the dialog's close box in this frame.
  virtual bool CloseAsked() = 0;
  // Enter in this frame (the default button's key).
  virtual bool ConfirmAsked() = 0;
};

struct DialogDescription {
  std::string titleUtf8;
  int32_t width = 480;
  // Every text the dialog may show, so that the face holds its characters.
  std::vector<std::string> texts;
  // How long the host may wait for input before the dialog wants its next frame anyway (a
  // countdown), in milliseconds; nullopt: until input comes.
  std::function<std::optional<uint32_t>()> waitMs;
};

// A frame is described first and acted on after: what the player did is noted while the widgets
// are described, and run (switches of the display, nested dialogs, message boxes) once the frame
// is drawn, so that whatever repaints the window meanwhile shows a whole frame.
struct DialogHandlers {
  std::function<void(DialogUi&)> draw;
  std::function<std::optional<int>()> act;  // a result ends the dialog
};

// Runs the dialog until it has a result. -1 when no dialog can be shown here (no video, a
// driver that shows nobody its windows, no shown window): the caller takes its default then.
int RunDialog(WindowHandle owner, const DialogDescription& description, const DialogHandlers& handlers);
// The face the dialogs draw in: the game's own (UTF-8 family name). Characters it lacks, or the
// whole text when it cannot be had, come from the system's Japanese face.
void SetDialogFace(std::string familyUtf8);

// Hides the dialog running over the window, or shows it again (while the dialog has the player
// look at the game's picture itself).
void ShowRunningDialog(WindowHandle owner, bool show);

// For tests: told after each frame a dialog shows, with the window it is drawn in.
struct DialogFrameSeen {
  uint32_t sdlWindowId = 0;
  std::string titleUtf8;
  // No frame follows until input comes (or the dialog's own wait ends): this one shows all the
  // input so far has brought.
  bool settled = false;
};
void SetDialogFrameObserver(std::function<void(const DialogFrameSeen&)> observer);

}  // namespace platform
