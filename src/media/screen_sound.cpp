#include "media/screen_sound.h"

#include "media/func_sound.h"
#include "meswnd/screen_context.h"

namespace {

class CScreenSound final : public IScreenSound {
 public:
  // At the channel's configured volume, as the effect library plays for a script.
  void PlayEffect(const std::string& name, int32_t channel) override { CFuncEffect().Play(name, channel, 1); }
};

}  // namespace

void RegisterScreenSound() {
  static CScreenSound sound;
  SetScreenSound(&sound);
}
