/*
 * Creates the application object and hands sole ownership to the caller.
 */
#include "game/shell/GameEntry.h"

#include "game/shell/GameApplication.h"

std::unique_ptr<ke::Application> makeGameApplication() {
    return std::make_unique<GameApplication>();
}
