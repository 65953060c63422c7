#pragma once
// The mini-game chooser: one picture per catalogue entry in a scrolling list, the lock pictures over
// locked entries, the battle music and a banner advertisement. Tapping an entry starts its game
// through the router, opens a promoted app's page or does nothing; back leads to a fresh main menu.
#include <memory>

#include "engine/base/geometry.h"
#include "engine/core/scene.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class ListView;
enum class ListSelection;
}  // namespace ke

class MiniGameConfig;

class MiniGameScene : public ke::Layer, public TovikDelegator {
  public:
    // Null when the catalogue cannot be read: the router then keeps the screen it has.
    static ke::Scene* createScene();
    static MiniGameScene* create();
    bool init() override;
    ~MiniGameScene() override;

    // Reads the catalogue; false when there is none.
    bool initConfig();

    // Fills the list, starts the battle music and shows the banner.
    void onEntranceFinished() override;
    // Hides the banner.
    void onLeaveStage() override;

    // Press feedback and the tap on an entry.
    void selectedItemEvent(ke::ListView* sender, ke::ListSelection kind);
    // A scroll ends the press: the pressed entry goes back to its size.
    void selectedItemEventScrollView(ke::ListView* sender, const ke::Vec2& offset);
    // What the entry at list index does when tapped.
    void selectedMiniGame(int index);
    // The back button.
    void callback(int tag) override;

    ke::ListView* getListView() const { return listView; }
    int getPressedIndex() const { return pressedIndex; }

  private:
    std::unique_ptr<MiniGameConfig> config;
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    ke::ListView* listView = nullptr;  // a descendant: lives as long as this layer
    int pressedIndex = -1;
};
