#pragma once
// The scene graph's node: a transform, a place among its siblings, children it owns, and the
// hooks the engine calls when it joins and leaves the stage.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace ke {

class Action;
class Renderer;
class Scene;
namespace detail {
class TweenStepper;
}

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Nodes live in a block pool of their own (engine/base/block_pool.h): a crowd's sprites lie
    // one after another in the order they were made, however much earlier screens used the heap.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

    static Node* create();  // autoreleased
    virtual bool init() { return true; }
    ~Node() override;

    // --- identity
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // --- transform (position of the anchor point in the parent's space; rotation in degrees, clockwise)
    const Vec2& getPosition() const { return *position_.value; }
    // In line: a frame of actions sets a crowd's positions, scales and turns.
    void setPosition(const Vec2& position) { *position_.value = position; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.value->x; }
    float getPositionY() const { return position_.value->y; }
    void setPositionX(float x) { setPosition(x, position_.value->y); }
    void setPositionY(float y) { setPosition(position_.value->x, y); }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }  // normalised 0..1
    void setAnchorPoint(const Vec2& anchor);
    Vec2 getAnchorPointInPoints() const;
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScale() const;  // scale x; logs when x and y differ
    void setScale(float scale);
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // --- look
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    // This node's opacity times every ancestor's that passes its opacity on, 0..255.
    uint8_t getDisplayedOpacity() const;
    // Whether this node's opacity also fades its children (true for every node but colour layers,
    // whose opacity is the strength of their own paint).
    virtual bool cascadesOpacity() const { return true; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }

    // --- children (local z-order, ties broken by arrival order)
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);
    // Adding a node that already has a parent logs and does nothing.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removing a node that is not a child logs and does nothing. Cleanup stops the child's
    // (and its descendants') actions, scheduled callbacks and event listeners.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Null for kInvalidTag, the tag of every untagged node (and removeChildByTag logs).
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Children in drawing order (z-order, then arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node is under, or null.
    Scene* getScene() const;

    // Calls visit for each descendant whose name matches pattern, depth-first in drawing order,
    // until visit returns true (stop). "name" searches the children only; "//name" every depth.
    // The name part is a POSIX extended regular expression that must match the whole name.
    // Returns true when visit stopped the search. A visit may take nodes out of the tree, its own
    // node included: the search goes on with the siblings that are left.
    bool findDescendants(const std::string& pattern, const std::function<bool(Node*)>& visit) const;

    // --- spaces
    // Local (content) space -> parent space, and its inverse.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    // As above, with local points measured from the anchor point instead of the lower-left corner.
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    // The content rectangle in the parent's space (axis-aligned box of the transformed rectangle).
    Rect getBoundingBox() const;

    // --- stage life cycle. Overrides must call the base version.
    // Order: entering (and the entrance) goes to the node first, then to its children in drawing
    // order; leaving goes to the children first, then to the node. The base onEnterStage resumes
    // the node's actions, the base onLeaveStage pauses them; its timers, updates and listeners
    // rest while isRunning() is false.
    bool isRunning() const { return running_; }
    virtual void onEnterStage();
    // Called once after onEnterStage: at once for a node added to a running scene, when the scene
    // starts for a scene the director runs.
    virtual void onEntranceFinished();
    virtual void onLeaveStage();
    // Stops this node's actions, scheduled callbacks and event listeners, and its descendants'.
    virtual void cleanup();

    // --- actions (paused while the node is off the stage)
    // Runs action on this node; a null action logs and does nothing. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling (paused while the node is off the stage)
    // update(dt) once per frame from now on.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // callback(dt) every interval seconds (the first call one interval from now); repeat == -1
    // means for ever, otherwise it fires repeat + 1 times. Scheduling a key again replaces it.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Stops every update and timer of this node.
    void unscheduleAllCallbacks();

    // --- drawing: the renderer walks visible nodes in drawing order.
    // Draws this node alone; world is its node-to-world transform, opacity its displayed opacity.
    virtual void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity);
    // Draws this node and its visible descendants in drawing order.
    virtual void visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity);

    // Plain integer of user data for screens that need to mark a node.
    int getUserInt() const { return userInt_; }
    void setUserInt(int value) { userInt_ = value; }

  protected:
    Node();
    // Born only through makeAutoreleased.
    template <typename T, typename... Args>
    friend T* makeAutoreleased(Args&&... args);
    void sortChildrenIfNeeded() const;
    // The opacity this node hands its children: its displayed opacity, or its parent's when it
    // does not cascade.
    uint8_t opacityForChildren() const;

  private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);

    // The position lives in a slot of a pool of positions (engine/base/slot_pool.h), held for the
    // node's whole life: a crowd's positions lie side by side in the order the nodes were made, so
    // a frame of moves writes a packed run of them and reads no line of the nodes themselves.
    struct Place {
        Place();
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        Vec2* value;
        uint32_t index;
    };
    friend class detail::TweenStepper;

    // What other frames of actions (scales, turns, fades) read and write comes first, next to the
    // reference count.
    Place position_;
    int tag_ = kInvalidTag;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    std::string name_;
    Vec2 anchorPoint_;
    Size contentSize_;
    int localZOrder_ = 0;
    uint64_t arrivalOrder_ = 0;
    mutable bool childrenDirty_ = false;
    mutable std::vector<Node*> children_;
    Node* parent_ = nullptr;
    bool running_ = false;
    bool entranceFinished_ = false;  // the entrance of the current stay on the stage has been given
    int userInt_ = 0;
    // The node's row in the action manager's table, kept by the manager.
    friend class ActionManager;
    uint32_t actionRow_ = UINT32_MAX;
};

}  // namespace ke
