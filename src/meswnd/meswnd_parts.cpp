/*
 * Fills in the makers for three message-window parts. Each maker asks makeContext for a context
 * when it runs, not when it is registered, and gives back null if the allocation fails.
 */
#include "meswnd/meswnd_parts.h"

#include <memory>
#include <new>

#include "meswnd/face_voice.h"
#include "meswnd/info_manager.h"
#include "meswnd/mes_fade_sprite.h"
#include "meswnd/screen_layers.h"
#include "script/game_parts.h"

void AddMessageWindowParts(GamePartMakers& makers, ScreenContext (*makeContext)(), ScreenLayerState& layerState) {
  makers.infoManager = [makeContext]() -> std::unique_ptr<IInfoManager> {
    std::unique_ptr<CInfoManager> manager(new (std::nothrow) CInfoManager(makeContext()));
    if (manager) manager->Init();
    return manager;
  };
  makers.messageFadeSprite = [makeContext]() -> std::unique_ptr<IFunc> {
    return std::unique_ptr<IFunc>(new (std::nothrow) CMesFadeSprite(makeContext()));
  };
  // layerState is captured by reference, so it must outlive this maker and the players made with
  // it.
  makers.faceVoice = [makeContext, &layerState]() -> std::unique_ptr<IFaceVoice> {
    std::unique_ptr<CFaceVoice> player(new (std::nothrow) CFaceVoice(makeContext(), layerState));
    if (player) player->Init();
    return player;
  };
}
