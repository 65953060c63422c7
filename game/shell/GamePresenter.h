#pragma once
// The scene router: starts the game and turns a scene id into a freshly built scene that replaces
// the running one. No screen builds another screen; every change of screen comes through here.
//
//   100 loading   101, 200, 202, 203 main menu   102 gun assembly   103, 201 mini-game chooser
//   104, 105, 107, 108 mini games one, two, four, five   any other id: nothing happens
// The ids are named in game/shell/SceneId.h.
#include "game/shell/SceneId.h"

class GamePresenter {
  public:
    // The one instance, made when the game's static objects are set up; never allocates.
    static GamePresenter* getInstance();

    // Once, at the end of start-up: the services, then the logo as the first scene.
    void gameStart();
    // Logs the id, builds its scene and replaces the running scene with it at once. An id with no
    // scene (or a scene that cannot be built) leaves the running scene as it is.
    void switchScene(int id);
    void switchScene(SceneId id) { switchScene(sceneNumber(id)); }
};
