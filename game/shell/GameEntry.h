#pragma once
// Where every platform starts the game: the phone's native entry hook and the desktop's launch
// call this and know nothing of each other. It makes the game's application, which registers
// itself with the engine (ke::Application::getInstance()) and is launched by the caller; the
// caller holds it for as long as the game runs.
#include <memory>

#include "engine/core/application.h"

std::unique_ptr<ke::Application> makeGameApplication();
