// Touch delivery: front to back in drawing order, claiming, swallowing, and
// the event types a button reports.
#include "engine_test_support.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::TempDir;

namespace {

class EventsTest : public EngineTest {
protected:
    // Filled by every handler that listen() makes. Tests compare it whole, so a missing, extra or
    // misplaced call fails.
    std::vector<std::string> log;

    /// A listener tied to `node` that records its calls under `name`.
    TouchListener* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // The name and the claim are copied, since the handler runs long after listen() has
        // returned.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            // A listener that answers false here gets no "ended" for that touch.
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

TEST_F(EventsTest, FrontToBackInDrawingOrder) {
    Scene* scene = runScene();
    Node* back = Node::create();
    Node* front = Node::create();
    Node* frontChild = Node::create();
    // Added first but with the higher z-order, so the expected order comes from z and not from
    // insertion.
    scene->addChild(front, 1);
    scene->addChild(back, 0);
    front->addChild(frontChild);
    listen(back, "back", true, false);
    listen(front, "front", true, false);
    // It does not claim, so the log holds three "began" lines but only two "ended" ones.
    listen(frontChild, "child", false, false);

    auto& d = EventDispatcher::instance();
    d.touchBegan(Vec2(1, 1));
    d.touchEnded(Vec2(1, 1));
    // The child is drawn over its parent; unclaimed and unswallowed touches go on.
    EXPECT_EQ(log, (std::vector<std::string>{"child began", "front began", "back began", "front ended",
                                             "back ended"}));
}

TEST_F(EventsTest, SwallowingStopsTheTouchAndListenersGoWithTheirNode) {
    Scene* scene = runScene();
    Node* back = Node::create();
    Node* front = Node::create();
    // Neither node is given a z-order, so the one added later, front, lies on top.
    scene->addChild(back);
    scene->addChild(front);
    listen(back, "back", true, false);
    listen(front, "front", true, true);
    auto& d = EventDispatcher::instance();
    d.touchBegan(Vec2(1, 1));
    d.touchEnded(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "front ended"}));

    // Cleared so that the next comparison covers only the touch made after the removal.
    log.clear();
    front->removeFromParent();  // not running: not delivered; destroyed: listener gone
    frames(1);
    d.touchBegan(Vec2(1, 1));
    d.touchEnded(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"back began", "back ended"}));
    // The one left is back's: front's listener is gone from the dispatcher, not merely passed
    // over.
    EXPECT_EQ(d.listenerCount(), 1u);
}

TEST_F(EventsTest, ButtonReportsBeganEndedAndCancelled) {
    TempDir dir("events");
    // Only the sheet's description is written, with no ui.png beside it. Its 100 by 40 frame gives
    // the button its size.
    dir.write("ui.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
      <key>frames</key><dict>
        <key>button.png</key><dict><key>frame</key><string>{{0,0},{100,40}}</string>
          <key>offset</key><string>{0,0}</string><key>rotated</key><false/>
          <key>sourceSize</key><string>{100,40}</string></dict>
      </dict>
      <key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>ui.png</string><key>size</key><string>{128,64}</string></dict>
    </dict></plist>)");
    // The root has to point at the temporary folder before the sheet is loaded by its bare name
    // below.
    FileUtils::instance().setAssetRoot(dir.path().string());
    FileUtils::instance().setSearchPaths({});
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui.plist"));

    Scene* scene = runScene();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // The layer lies under the button, so its log shows which touches the button let through.
    listen(layer, "layer", true, false);
    Button* button = Button::create("button.png", "");
    ASSERT_NE(button, nullptr);
    // With the anchor in the lower-left corner, the position is that corner: 100 + 100 = 200
    // across and 100 + 40 = 140 up.
    button->setAnchorPoint(Vec2(0, 0));
    button->setPosition(100, 100);  // covers 100..200 x 100..140
    layer->addChild(button);
    // Runs on through the whole test, so the sizes checked further down are running totals.
    std::vector<TouchEventType> types;
    button->addTouchEventListener([&](Ref* sender, TouchEventType type) {
        EXPECT_EQ(sender, button);
        types.push_back(type);
    });

    auto& d = EventDispatcher::instance();
    d.touchBegan(Vec2(150, 120));
    EXPECT_TRUE(button->isHighlighted());
    d.touchMoved(Vec2(160, 120));
    d.touchEnded(Vec2(160, 120));  // released over it
    d.touchBegan(Vec2(150, 120));
    d.touchEnded(Vec2(300, 300));  // released beside it
    EXPECT_EQ(types, (std::vector<TouchEventType>{TouchEventType::BEGAN, TouchEventType::MOVED, TouchEventType::ENDED,
                                                  TouchEventType::BEGAN, TouchEventType::CANCELED}));
    // Touches on the button never reached the layer; one beside it does.
    EXPECT_TRUE(log.empty());
    d.touchBegan(Vec2(10, 10));
    d.touchEnded(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer ended"}));
    // Still the five from the two touches on the button; the one beside it added none.
    EXPECT_EQ(types.size(), 5u);

    // A hidden button, or one scaled to nothing, takes no touches.
    for (bool hidden : {true, false}) {
        log.clear();
        button->setVisible(!hidden);
        // The first pass hides the button at full scale, the second shows it at scale 0, so each
        // cause is tried alone.
        button->setScale(hidden ? 1.0f : 0.0f);
        d.touchBegan(Vec2(10, 10));  // where a flattened button would wrongly map the point
        d.touchEnded(Vec2(10, 10));
        d.touchBegan(Vec2(150, 120));
        d.touchEnded(Vec2(150, 120));
        // Two touches, each with a began and an ended on the layer, make four lines. Had the
        // button taken the second, there would be two.
        EXPECT_EQ(log.size(), 4u);
        EXPECT_EQ(types.size(), 5u);
    }
    // So does one shown at no opacity: its own, or a cascading parent's while it fades in.
    button->setVisible(true);
    // The last pass above left the scale at 0, which would keep the button from taking touches for
    // the wrong reason.
    button->setScale(1.0f);
    for (bool own : {true, false}) {
        log.clear();
        (own ? static_cast<Node*>(button) : layer)->setOpacity(0);
        // Off in the first pass, where the button's own opacity is 0; on in the second, so that
        // the layer's 0 reaches the button.
        layer->setCascadeOpacityEnabled(!own);
        d.touchBegan(Vec2(150, 120));
        d.touchEnded(Vec2(150, 120));
        // The layer's listener hears the touch in both passes, even when the layer itself is at
        // opacity 0.
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(types.size(), 5u);
        (own ? static_cast<Node*>(button) : layer)->setOpacity(1);
        // In the second pass the button shows at 255 x 1 / 255 = 1, which is enough to take the
        // touch.
        d.touchBegan(Vec2(150, 120));  // barely there is still there
        d.touchEnded(Vec2(150, 120));
        EXPECT_EQ(types.size(), 7u);
        // Drops the began and ended just counted, so the second pass starts from five again.
        types.resize(5);
        (own ? static_cast<Node*>(button) : layer)->setOpacity(255);
    }
    // The cache is shared by the whole process and the fixture's TearDown does not empty it, so
    // these frames would stay for later tests.
    SpriteFrameCache::instance().removeAll();
}

TEST_F(EventsTest, ANodeTakenOffTheScreenByAnEarlierHandlerGetsNothing) {
    Scene* scene = runScene();
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    RefPtr<Node> kept(back);  // still alive, but no longer on the screen
    TouchListener* l = listen(front, "front", false, false);
    // Replaces the handler that listen() set, so the removal happens in the middle of delivery,
    // before back's turn.
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front began");
        back->removeFromParent();
        return false;
    };
    // It would claim and swallow the touch if it were reached, so any delivery would show in the
    // log.
    listen(back, "back", true, true);
    EventDispatcher::instance().touchBegan(Vec2(1, 1));
    EventDispatcher::instance().touchEnded(Vec2(1, 1));
    // Nobody claimed the touch, so its end adds no line either.
    EXPECT_EQ(log, std::vector<std::string>{"front began"});
}

TEST_F(EventsTest, AContactListenerThatRemovesItselfDoesNotHideTheNext) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int seenByB = 0;
    ContactListener* first = ContactListener::create();
    first->onContactBegin = [&](PhysicsContact&) {
        // The listener leaves the dispatcher while the dispatcher is still going through its
        // contact listeners.
        EventDispatcher::instance().removeEventListener(first);
        return true;
    };
    ContactListener* second = ContactListener::create();
    second->onContactBegin = [&](PhysicsContact&) {
        ++seenByB;
        return false;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(first, a);
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(second, b);
    // Neither handler looks at the contact, so it needs no shapes.
    PhysicsContact contact(nullptr, nullptr);
    // The first handler answered true, so the false can only come from the second.
    EXPECT_FALSE(EventDispatcher::instance().dispatchContactBegin(contact, scene));
    // Exactly one call: the second listener is neither skipped nor called twice.
    EXPECT_EQ(seenByB, 1);
}

TEST_F(EventsTest, OneTouchAtATime) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    listen(n, "n", true, false);
    auto& d = EventDispatcher::instance();
    d.touchBegan(Vec2(1, 1));
    d.touchBegan(Vec2(2, 2));  // a second finger is ignored
    d.touchEnded(Vec2(1, 1));
    // The first release already ended the touch, so this one reports nothing.
    d.touchEnded(Vec2(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"n began", "n ended"}));
}

}  // namespace
