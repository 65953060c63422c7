#pragma once
// The workbench that the main menu's equip button leads to: the background, the top panel and a
// back button, then the exploding preview of the gun and one assembly step after the other, each
// replacing the one before. After the last step the walk is recorded as done, the game counter
// goes up and a window opens: the rate window, the more-guns window or the battle window. The back
// button leaves for the main menu at any moment. The banner advertisement is on while steps are
// shown and hidden when the workbench is left.
#include <memory>

#include "engine/base/geometry.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "game/assembly/AssembleConfig.h"
#include "game/widgets/AssembleDelegator.h"
#include "game/widgets/ConfirmDelegator.h"
#include "game/widgets/TovikDelegator.h"

class AssembleScene : public ke::Layer,
                      public AssembleDelegator,
                      public TovikDelegator,
                      public ConfirmDelegator {
  public:
    static constexpr int kBackTag = 104;
    static constexpr int kRateWindowTag = 102;
    static constexpr int kMoreGunsWindowTag = 103;
    static constexpr int kBattleWindowTag = 101;

    // The workbench for the assemble file, in a scene of its own; null when the file cannot be used.
    static ke::Scene* createScene(const char* file);
    static AssembleScene* create();
    bool init() override;
    // Reads the walk; false when the assemble file cannot be used.
    bool initConfig(const char* file);

    // Shows the preview.
    void onEntranceFinished() override;
    // Hides the banner advertisement.
    void onLeaveStage() override;

    // The preview or the current step has ended: the next step, or the window at the end.
    void nextStep() override;
    // The back button.
    void callback(int tag) override;
    // A window's button: (window tag, button tag).
    void callback(int windowTag, int buttonTag) override;

    // The preview, then the step being played; null before the entrance or when it could not be made.
    ke::Node* getCurrentLayer() const { return currentLayer; }

    // The panel across the top; null when its frame is missing.
    ke::Node* getTopPanel() const { return topPanel; }
    // The step count ("Step 1 of 3") and the hint under the top panel, shown while a step is on.
    ke::Label* getStepCount() const { return stepCount; }
    ke::Label* getHint() const { return hint; }

  private:
    void openWindow(const char* file, int tag);
    ke::Label* addGuideLine(const char* text, float fontSize, float belowTop);
    void showGuide(bool shown);

    std::unique_ptr<AssembleConfig> assembleConfig;
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    ke::Node* currentLayer = nullptr;  // a child of this layer
    ke::Node* topPanel = nullptr;      // a child of this layer
    ke::Label* stepCount = nullptr;    // a child of this layer
    ke::Label* hint = nullptr;         // a child of this layer
};
