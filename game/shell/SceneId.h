#pragma once
// Every screen the router can build, by the id a screen hands to GamePresenter::switchScene. The
// ids from 200 lead to a screen of the first group and say where the player came from; the
// router's log line ("presenting .... [id]") shows them as they are. Scoped, so the names stay
// with the router's ids; GamePresenter::switchScene takes either the name or the plain number.
enum class SceneId : int {
    kLoading = 100,
    kMainMenu = 101,
    kAssembly = 102,
    kChooser = 103,
    kMiniGameOne = 104,
    kMiniGameTwo = 105,
    // There is no mini game three (106).
    kMiniGameFour = 107,
    kMiniGameFive = 108,
    kMainMenuFromAssembly = 200,
    kChooserFromAssembly = 201,
    kMainMenuFromChooser = 202,
    kMainMenuFromSettings = 203,
};

// The plain number of an id, as the router logs it and the phone's host hands it over.
constexpr int sceneNumber(SceneId id) {
    return static_cast<int>(id);
}
