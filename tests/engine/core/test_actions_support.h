#pragma once
// What the action and action-manager tests share: a running scene whose nodes are on the stage,
// so their actions step every frame.
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke::action_tests {

struct Stage {
    testing::Harness h;
    Scene* scene = Scene::create();

    Stage() { h.run(scene); }
    template <typename T = Node>
    T* add(T* node) {
        scene->addChild(node);
        return node;
    }
    Node* add() { return add(Node::create()); }
    int frame() const { return static_cast<int>(Director::get().getFrameCount()); }
};

}  // namespace ke::action_tests
