#include "meswnd/meswnd_parts.h"

#include <memory>
#include <new>
#include <utility>

#include "meswnd/face_voice.h"
#include "meswnd/info_manager.h"
#include "meswnd/mes_fade_sprite.h"
#include "script/game_parts.h"

void RegisterMessageWindowParts() {
  GamePartMakers makers = GetGamePartMakers();
  makers.infoManager = []() -> std::unique_ptr<IInfoManager> {
    std::unique_ptr<CInfoManager> manager(new (std::nothrow) CInfoManager());
    if (manager) manager->Init();
    return manager;
  };
  makers.messageFadeSprite = []() -> std::unique_ptr<IFunc> {
    return std::unique_ptr<IFunc>(new (std::nothrow) CMesFadeSprite());
  };
  makers.faceVoice = []() -> std::unique_ptr<IFaceVoice> {
    std::unique_ptr<CFaceVoice> player(new (std::nothrow) CFaceVoice());
    if (player) player->Init();
    return player;
  };
  SetGamePartMakers(std::move(makers));
}
