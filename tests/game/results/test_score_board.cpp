// The results board over a finished game: the reveal on the virtual clock, the rows, which window
// comes at which game counter, what the host is told and in which order, the touches the board
// keeps from the game, and board files with parts missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/core/sprite.h"
#include "engine/ui/text.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/services/TovikManager.h"
#include "game/widgets/ConfirmNode.h"
#include "tests/game/widgets/pack_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Lays a real ScoreBoardLayer over a small finished game and steps the virtual clock to watch it.
// A test stores the game counter and the rated flag, then calls finish(), which has FinishedGame
// build, fill and add the board and notes the time. From there it moves to a chosen age of the
// board, taps where the buttons' holders are, and reads the outcome from the host's request list,
// the game's recorded answers, the stored counter or the log. Looped cases share one game and one
// set of settings, so they take the board down and reset what they compare.
constexpr int kBoardTag = 102;
constexpr const char* kCounterKey = "KEY_GAME_COUNTER";
constexpr const char* kRatedKey = "IS_RATED";
constexpr const char* kBoardFile = "layer_score_board.csb";
// Where the shipped board file puts the home button on a 1024 x 768 screen.
const ke::Vec2 kHomeButtonAt(768 - 90, 384 - 190);

// A row has no number of its own: its place in the vector decides which line of the board it
// fills, since the rows are handed to addElement in order.
struct Row {
    const char* frame;
    int value;
};

// A finished game as the mini games use the board: it makes the board with itself as the
// delegator, tags it, fills it and lays it over itself; on 900 it leaves the screen, on 901 it
// takes the board away. Each answer is written down with what the host had been told by then.
class FinishedGame : public GameBelow {
  public:
    struct Answer {
        int tag;
        double time;
        size_t hostRequestsBefore;
    };

    // The request list is borrowed and read on each answer, so it must outlive the game. The
    // object is autoreleased: the caller has to retain it or add it to a scene.
    static FinishedGame* create(const std::vector<std::string>* host) {
        FinishedGame* game = ke::makeAutoreleased<FinishedGame>();
        game->host_ = host;
        return game;
    }

    ScoreBoardLayer* gameOver(const std::vector<Row>& rows, const char* leaderboardId, int score) {
        ScoreBoardLayer* board = ScoreBoardLayer::create(this);
        if (!board) {
            return nullptr;
        }
        // The tag is how callback() and the tests find the board again, as the game keeps no
        // pointer to it.
        board->setTag(kBoardTag);
        for (const Row& row : rows) {
            board->addElement(row.frame, row.value);
        }
        board->setBoardInfo(leaderboardId, score);
        addChild(board);
        return board;
    }

    void callback(int tag) override {
        // Recorded before acting, because acting takes the board off the stage and that makes a
        // further host request. Taken later, the count would include it.
        answers.push_back({tag, ke::Director::get().getTime(), host_->size()});
        if (tag == ScoreBoardLayer::kHomeTag) {
            ke::Director::get().replaceScene(ke::Scene::create());
        } else if (tag == ScoreBoardLayer::kRestartTag) {
            removeChildByTag(kBoardTag, true);
        } else {
            // Other tags keep the base class's behaviour, though they too are written into
            // answers.
            GameBelow::callback(tag);
        }
    }

    std::vector<Answer> answers;

  private:
    const std::vector<std::string>* host_ = nullptr;
};

const std::vector<Row> kRescueRows = {
    {"ui/txt_killed.png", 23}, {"ui/txt_chain.png", 7}, {"ui/txt_score.png", 3150}};

// Must match the recorded request character for character: the id grp.rescuethered with ENTER and
// 3150 gives host analytics SCOREBOARD grp.rescuethered "ENTER" 3150.
std::string analytics(const char* id, const char* label, int value) {
    return std::string("host analytics SCOREBOARD ") + id + " \"" + label + "\" " + std::to_string(value);
}

class ScoreBoardTest : public ::testing::Test, public PackFixture {
  protected:
    ScoreBoardTest() {
        // The fixture's own game is swapped for a FinishedGame. Both game and finished then point
        // to the same object, so touch counts read through one belong to the screen whose answers
        // are read through the other.
        game->removeFromParent();
        game = finished = FinishedGame::create(&host);
        keepGame_ = finished;  // a tap on home takes the whole screen away
        scene->addChild(finished);
    }

    // Call this before finish(): the board picks its window from these settings and raises the
    // counter itself. Both are written each time, so nothing carries over from an earlier case.
    void setCounter(int counter, bool rated) {
        TovikManager::getInstance()->setIntegerForKey(kCounterKey, counter);
        TovikManager::getInstance()->setBoolForKey(kRatedKey, rated);
    }
    int counter() { return TovikManager::getInstance()->getGameCounter(); }

    // The board added now, at the time it was added.
    ScoreBoardLayer* finish(const std::vector<Row>& rows = kRescueRows, const char* id = "grp.rescuethered",
                            int score = 3150) {
        ScoreBoardLayer* board = finished->gameOver(rows, id, score);
        // Read right after the add with no frame in between, so harness.time() - added is the
        // board's age.
        added = harness.time();
        return board;
    }

    // A node of the board's scene file by its path of names, shown or not.
    ke::Node* part(const std::vector<std::string>& names) const {
        // A missing step turns the result null and the remaining names are passed over. For
        // example, the names board and node_home lead to root, then board, then node_home.
        ke::Node* node = finished->getChildByTag(kBoardTag);
        node = node ? node->getChildByName("root") : nullptr;
        for (const std::string& name : names) {
            node = node ? node->getChildByName(name) : nullptr;
        }
        return node;
    }
    // Relies on find() passing over hidden nodes, where part() returns them too. A selector is a
    // node's name, or # and its tag, with a slash for a node inside another.
    bool shown(const std::string& selector) const { return harness.find(selector) != nullptr; }

    // Taps a board button (or where it is while hidden); returns when the finger lifted.
    double tapHolder(const char* holder) {
        // Aims at the holder and not at the button, so a button that is still hidden can be tapped
        // at the very place where it will appear.
        ke::Node* place = part({"board", holder});
        EXPECT_NE(place, nullptr);
        const ke::Vec2 at = place ? place->convertToWorldSpace({0, 0}) : ke::Vec2();
        harness.press(at);
        // The finger rests for two frames, so each call also moves the clock; tests that need an
        // exact age work it out again afterwards.
        harness.frames(2);
        harness.release(at);
        return harness.time();
    }

    FinishedGame* finished = nullptr;
    double added = 0;

  private:
    ke::RefPtr<FinishedGame> keepGame_;
};

TEST_F(ScoreBoardTest, RevealsTheAdvertisementRowsButtonsWindowAndCounterAtTheirTimes) {
    setCounter(0, false);
    finish();
    // The logo starts as a dot in the middle of the screen.
    ke::Node* logo = part({"logo"});
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), ke::Vec2(512, 384));
    EXPECT_FLOAT_EQ(logo->getScale(), 0.01f);
    // Seconds since the board was added. Rows come 0.3 s apart from 1.6, the buttons 0.6 s after
    // the last row, and the window 0.5 s after the buttons, together with the counter.
    const std::vector<std::pair<std::string, double>> expected = {
        {"native ad", 0.9}, {"rays", 0.9},    {"row 1", 1.6},  {"row 2", 1.9},
        {"row 3", 2.2},     {"buttons", 2.8}, {"window", 3.3}, {"counter", 3.3},
    };
    const std::map<std::string, std::function<bool()>> seen = {
        {"native ad", [&] { return std::find(host.begin(), host.end(), "host showNativeAd") != host.end(); }},
        {"rays", [&] { return shown("radio_lays") && shown("trophy"); }},
        {"row 1", [&] { return shown("name_1") && shown("score_1"); }},
        {"row 2", [&] { return shown("name_2") && shown("score_2"); }},
        {"row 3", [&] { return shown("name_3") && shown("score_3"); }},
        {"buttons", [&] { return shown("#900") && shown("#901"); }},
        {"window", [&] { return shown("#902"); }},
        {"counter", [&] { return counter() == 1; }},
    };
    std::map<std::string, double> when;
    // Each condition is tested before a frame is stepped and just its first success is kept, so
    // something that shows too early is noted at its early time and fails below. Four seconds
    // leave room after the last event at 3.3.
    while (harness.time() - added < 4.0) {
        for (const auto& [what, check] : seen) {
            if (!when.count(what) && check()) {
                when[what] = harness.time() - added;
            }
        }
        harness.frames(1);
    }
    for (const auto& [what, at] : expected) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(when.count(what)) << "never happened";
        // An event may be noticed up to one frame after it is due but not before; the 1e-6 absorbs
        // rounding in the summed frame times.
        EXPECT_GE(when[what], at - 1e-6);
        EXPECT_LE(when[what], at + kFrame + 1e-6);
    }
    // The rays turn 30 degrees every 0.8 s from the moment the advertisement is asked for; the logo
    // ends top right.
    ke::Node* rays = part({"radio_lays"});
    ASSERT_NE(rays, nullptr);
    EXPECT_TRUE(rays->isVisible());
    // That is 37.5 degrees a second: at an age of 4.0 s the rays have turned for 3.1 s, about 116
    // degrees. One degree of slack covers the frame in which the turning began.
    EXPECT_NEAR(rays->getRotation(), 30 * (harness.time() - added - 0.9) / 0.8, 1.0);
    EXPECT_EQ(rays->getPosition(), ke::Vec2(256, 384));
    // The trophy stands still at their middle.
    ke::Node* trophy = part({"trophy"});
    ASSERT_NE(trophy, nullptr);
    EXPECT_TRUE(trophy->isVisible());
    EXPECT_EQ(trophy->getPosition(), ke::Vec2(256, 384));
    EXPECT_EQ(trophy->getRotation(), 0);
    // Three quarters of the 1024 x 768 screen each way: 768 and 576.
    EXPECT_NEAR(logo->getPositionX(), 768, 1e-3);
    EXPECT_NEAR(logo->getPositionY(), 576, 1e-3);
    EXPECT_FLOAT_EQ(logo->getScale(), 0.9f);
    EXPECT_EQ(part({"board"})->getPosition(), ke::Vec2(768, 384));
    // Home and restart each show their own picture.
    for (const auto& [tag, frame] :
         {std::pair{"#900", "ui/btn_home.png"}, std::pair{"#901", "ui/btn_restart.png"}}) {
        // The cast gives null both when nothing is shown under the tag and when the node is no
        // sprite, so the assertion covers either failure.
        const auto* button = dynamic_cast<const ke::Sprite*>(harness.find(tag));
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(button->getSpriteFrame(), ke::SpriteFrameCache::get().getSpriteFrameByName(frame)) << tag;
    }
}

TEST_F(ScoreBoardTest, RowsShowTheGamesFramesAndNumbers) {
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> frames;  // of rows 1 to 3
        std::vector<std::string> numbers;
    } cases[] = {
        {"three rows",
         kRescueRows,
         {"ui/txt_killed.png", "ui/txt_chain.png", "ui/txt_score.png"},
         {"23", "7", "3150"}},
        {"a negative number keeps its sign",
         {{"ui/txt_killed.png", 0}, {"ui/txt_nice_shot.png", -15}, {"ui/txt_score.png", -2400}},
         {"ui/txt_killed.png", "ui/txt_nice_shot.png", "ui/txt_score.png"},
         {"0", "-15", "-2400"}},
        // The third row is still revealed, with what the board file holds.
        {"two rows only",
         {{"ui/txt_killed.png", 4}, {"ui/txt_nice_shot.png", 2}},
         {"ui/txt_killed.png", "ui/txt_nice_shot.png", "ui/txt_score.png"},
         {"4", "2", "0"}},
        // Calls three to five all write the last row; the sixth is ignored.
        {"six rows",
         {{"ui/txt_killed.png", 1},
          {"ui/txt_chain.png", 2},
          {"ui/txt_nice_shot.png", 3},
          {"ui/txt_score.png", 4},
          {"ui/txt_killed.png", 5},
          {"ui/txt_chain.png", 6}},
         {"ui/txt_killed.png", "ui/txt_chain.png", "ui/txt_killed.png"},
         {"1", "2", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        finish(c.rows);
        // Past the third row at 2.2 s but before the window at 3.3 s, so no window opens and the
        // counter stays as it was. That is why this test stores no settings.
        harness.seconds(2.5);
        for (int row = 0; row < 3; ++row) {
            const std::string n = std::to_string(row + 1);
            auto* title = dynamic_cast<ke::Sprite*>(harness.find("name_" + n));
            auto* number = dynamic_cast<ke::BitmapLabel*>(harness.find("score_" + n));
            ASSERT_NE(title, nullptr) << "row " << n << " is not shown";
            ASSERT_NE(number, nullptr) << "row " << n << " is not shown";
            EXPECT_EQ(title->getSpriteFrame(),
                      ke::SpriteFrameCache::get().getSpriteFrameByName(c.frames[row]))
                << "row " << n;
            EXPECT_EQ(number->getString(), c.numbers[row]) << "row " << n;
        }
        // The next board gets the same tag, so the old one has to go first or lookups could find
        // the wrong board.
        finished->removeChildByTag(kBoardTag, true);
    }
}

struct Prompt {
    // The counter as stored before the board appears; the window is chosen by this value and the
    // counter is raised by one afterwards.
    int counter;
    bool rated;
    int window;  // 0: none
};

class ScoreBoardPromptTest : public ScoreBoardTest, public ::testing::WithParamInterface<Prompt> {};

TEST_P(ScoreBoardPromptTest, OpensTheWindowThatIsDueAndRaisesTheCounterOnce) {
    const Prompt prompt = GetParam();
    setCounter(prompt.counter, prompt.rated);
    finish();
    // One frame short of the window's time, so a counter raised when the board is added or during
    // the reveal is caught here.
    harness.seconds(3.3 - kFrame);
    EXPECT_EQ(counter(), prompt.counter) << "the counter goes up with the window, not before";
    // Two frames carry the clock past 3.3 s, and six more seconds would expose a counter that goes
    // up again while the window stays open.
    harness.seconds(2 * kFrame);
    harness.seconds(6.0);
    EXPECT_EQ(counter(), prompt.counter + 1);
    ke::Node* board = finished->getChildByTag(kBoardTag);
    // Both tags are looked up in each case, so the wrong window fails the test as surely as a
    // missing one, and so does a second window beside the right one.
    for (const int tag : {ScoreBoardLayer::kRateWindowTag, ScoreBoardLayer::kMoreGunsWindowTag}) {
        ke::Node* window = board->getChildByTag(tag);
        EXPECT_EQ(window != nullptr, tag == prompt.window) << "window " << tag;
        if (window) {
            EXPECT_EQ(window->getPosition(), ke::Vec2(256, 384));
            EXPECT_FLOAT_EQ(window->getScale(), 0.7f);
            EXPECT_EQ(window->getParent(), board);
        }
    }
}

// At 7 the same window comes whether or not the game is rated. At 35 the rate window takes
// precedence until the game is rated, and then the other takes its place. At 3, and at 5 when
// rated, none opens.
INSTANTIATE_TEST_SUITE_P(
    GameCounters, ScoreBoardPromptTest,
    ::testing::Values(Prompt{0, false, ScoreBoardLayer::kRateWindowTag}, Prompt{3, false, 0},
                      Prompt{7, true, ScoreBoardLayer::kMoreGunsWindowTag},
                      Prompt{7, false, ScoreBoardLayer::kMoreGunsWindowTag},
                      Prompt{35, false, ScoreBoardLayer::kRateWindowTag},
                      Prompt{35, true, ScoreBoardLayer::kMoreGunsWindowTag}, Prompt{5, true, 0}),
    [](const ::testing::TestParamInfo<Prompt>& info) {
        // The suffix has to be unique and made of letters and digits, as in Counter35NotRated.
        return "Counter" + std::to_string(info.param.counter) + (info.param.rated ? "Rated" : "NotRated");
    });

TEST_F(ScoreBoardTest, EitherWindowButtonClosesTheWindowAndOnlyGoAsksTheHost) {
    const struct {
        int counter;
        int window;
        int button;
        std::vector<std::string> asked;
        bool ratedAfter;
    } cases[] = {
        {0, ScoreBoardLayer::kRateWindowTag, ConfirmNode::kGoTag, {"host openRate"}, true},
        {0, ScoreBoardLayer::kRateWindowTag, ConfirmNode::kCloseTag, {}, false},
        {7, ScoreBoardLayer::kMoreGunsWindowTag, ConfirmNode::kGoTag, {"host gotoDeveloper"}, false},
        {7, ScoreBoardLayer::kMoreGunsWindowTag, ConfirmNode::kCloseTag, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.window) + " button " + std::to_string(c.button));
        // Stores the rated flag as false again, since the first case leaves it true.
        setCounter(c.counter, false);
        finish();
        harness.seconds(4.0);
        // The path looks for the button's tag inside the window's, so the window itself has to be
        // open for the button to be found.
        ke::Node* button = harness.find("#" + std::to_string(c.window) + "/#" + std::to_string(c.button));
        ASSERT_NE(button, nullptr);
        // While the window is up the board's own buttons are out of reach.
        tapHolder("node_home");
        // Time enough for an answer to arrive, so an empty list means the tap was really held
        // back.
        harness.frames(12);
        EXPECT_THAT(finished->answers, IsEmpty());
        // Drops the score event and the advertisement request, leaving just what the window's
        // button causes.
        host.clear();
        harness.tap(ke::testing::Harness::centreOf(button));
        harness.frames(12);
        EXPECT_THAT(host, ElementsAreArray(c.asked));
        EXPECT_EQ(TovikManager::getInstance()->getBoolForKey(kRatedKey), c.ratedAfter);
        EXPECT_EQ(finished->getChildByTag(kBoardTag)->getChildByTag(c.window), nullptr);
        // With the window gone the board's buttons answer again.
        tapHolder("node_restart");
        // Restart is used because its answer takes the board away and leaves the screen in place,
        // ready for the next case.
        harness.frames(12);
        ASSERT_EQ(finished->answers.size(), 1u);
        EXPECT_EQ(finished->answers[0].tag, ScoreBoardLayer::kRestartTag);
        finished->answers.clear();
    }
}

TEST_F(ScoreBoardTest, TheHostHearsTheScoreTheAdvertisementAndTheChoiceBeforeTheGameActs) {
    const struct {
        const char* holder;
        const char* id;
        int tag;
        const char* label;
    } cases[] = {
        // Restart first: home leaves the screen.
        {"node_restart", "grp.enemyinscope", ScoreBoardLayer::kRestartTag, "RESTART"},
        {"node_home", "grp.rescuethered", ScoreBoardLayer::kHomeTag, "LEAVE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setCounter(3, false);  // no window
        host.clear();
        finish(kRescueRows, c.id, 3150);
        // Checked before any frame is stepped, so the score event has to go out while the board is
        // being made and added.
        EXPECT_THAT(host, ElementsAre(analytics(c.id, "ENTER", 3150))) << "the score goes nowhere else";
        // The buttons show at 2.8 s; at 3.0 they can be tapped.
        harness.seconds(3.0);
        tapHolder(c.holder);
        harness.frames(12);
        ASSERT_EQ(finished->answers.size(), 1u);
        EXPECT_EQ(finished->answers[0].tag, c.tag);
        // Both game answers take the board off the stage, which puts the advertisement away.
        EXPECT_THAT(host, ElementsAre(analytics(c.id, "ENTER", 3150), "host showNativeAd",
                                      analytics(c.id, c.label, c.tag), "host hideNativeAd"));
        // The three are the score event, the advertisement request and the choice event. The
        // request to hide the advertisement comes after, since it follows from the game taking the
        // board down.
        EXPECT_EQ(finished->answers[0].hostRequestsBefore, 3u) << "the event goes out before the game acts";
        finished->answers.clear();
    }
}

TEST_F(ScoreBoardTest, KeepsEveryTouchFromTheGameAndItsButtonsStayInertUntilTheyShow) {
    setCounter(3, false);
    // A button of the game right where the board's home button goes, and one in the open.
    game->addButton(kHomeButtonAt);
    game->addButton({100, 100});
    finish();
    // A precondition for the rest: if the layout moved the home button, the game's button would no
    // longer be beneath it and the test would prove nothing.
    ASSERT_EQ(part({"board", "node_home"})->convertToWorldSpace({0, 0}), kHomeButtonAt);
    // From the moment the board is added, even before a frame has passed.
    for (const double at : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE("at " + std::to_string(at));
        // Steps just what is missing to reach the wanted age, as the taps of the previous round
        // used up frames. In the first round that is nothing, so the first tap lands before any
        // frame.
        harness.seconds(at - (harness.time() - added));
        harness.tap({100, 100});
        tapHolder("node_home");
        tapHolder("node_restart");
        harness.frames(8);
    }
    EXPECT_EQ(game->touches, 0);
    EXPECT_EQ(game->buttonTaps, 0);
    EXPECT_THAT(finished->answers, IsEmpty()) << "a hidden board button answered";
    // Silence is checked besides the missing answers: a hidden button must not even play its
    // sound.
    EXPECT_THAT(audioCalls(), Not(::testing::Contains(HasSubstr("sound/sound01.mp3"))));
    // One frame past the moment the buttons appear, so the same tap on home that did nothing
    // before now gets its answer.
    harness.seconds(2.8 - (harness.time() - added) + kFrame);
    harness.tap({100, 100});
    tapHolder("node_home");
    harness.frames(12);
    EXPECT_EQ(game->touches, 0);
    ASSERT_EQ(finished->answers.size(), 1u);
    EXPECT_EQ(finished->answers[0].tag, ScoreBoardLayer::kHomeTag);
}

TEST_F(ScoreBoardTest, WithoutADelegatorTapsStillSendTheirEvents) {
    setCounter(3, false);
    ScoreBoardLayer* board = finish(kRescueRows, "grp.shootingtrain", 40);
    // The board is built with a delegator and loses it afterwards, so a tap has to cope with there
    // being nobody to answer to.
    board->setTovikDelegator(nullptr);
    harness.seconds(3.0);
    host.clear();
    tapHolder("node_restart");
    harness.frames(12);
    // The whole list is compared: with nobody to remove the board, the advertisement is not put
    // away and the choice event stands alone.
    EXPECT_THAT(host, ElementsAre(analytics("grp.shootingtrain", "RESTART", 901)));
    EXPECT_EQ(finished->getChildByTag(kBoardTag), board);
}

// What a frame of the screen draws: each rectangle's and each text's opacity.
class DrawnOpacities : public ke::Renderer {
  public:
    void beginFrame(const ke::Size&) override {}
    void endFrame() override {}
    // Keeps the set of distinct opacities for each picture, so a single expected value of 255
    // means that nothing drawn from that picture was dimmed.
    void drawPicture(const ke::PictureDraw& draw) override { pictures[draw.picture].insert(draw.opacity); }
    // Stores the rectangle's own size and ignores the transform, which lets a test recognise a
    // panel by its size wherever it stands.
    void drawRect(const ke::Rect& local, const ke::AffineTransform&, const ke::Color4B& color) override {
        rects.push_back({local.size, color.a});
    }
    void drawText(const ke::TextDraw& draw) override { texts[draw.text] = draw.opacity; }
    void pushClip(const ke::Rect&, const ke::AffineTransform&) override {}
    void popClip() override {}

    std::vector<std::pair<ke::Size, uint8_t>> rects;
    std::map<std::string, uint8_t> texts;
    std::map<std::string, std::set<uint8_t>> pictures;
};

TEST_F(ScoreBoardTest, OnlyTheBackdropIsDimmedTheBoardItselfIsDrawnAtFullStrength) {
    setCounter(0, false);
    finish();
    // After 4.0 s the rows, buttons and rate window are up, so one drawn frame holds them all.
    harness.seconds(4.0);
    DrawnOpacities drawn;
    ke::Director::get().render(drawn);
    // The darkening over the whole screen, then the board's own panels.
    EXPECT_THAT(drawn.rects, ::testing::Contains(std::pair<ke::Size, uint8_t>({1024, 768}, 180)));
    EXPECT_THAT(drawn.rects, ::testing::Contains(std::pair<ke::Size, uint8_t>({440, 420}, 255)));
    // Looking up a text that was never drawn yields 0, and a picture never drawn yields an empty
    // set, so something missing fails these checks as well.
    EXPECT_EQ(drawn.texts["GAME OVER"], 255);
    EXPECT_THAT(drawn.pictures["fonts/board_numbers.png"], ElementsAre(255)) << "the rows' numbers";
    EXPECT_THAT(drawn.pictures["UIPlist.png"], ElementsAre(255)) << "row titles and buttons";
    EXPECT_EQ(drawn.texts["LIKE KESTRINE K40?"], 255) << "the rate window";
}

// A board file with parts left out, built from the shipped layout.
std::string boardFile(const std::set<std::string>& without) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"name_1", R"(<sprite name="name_1" frame="ui/txt_killed.png" x="-100" y="80"/>)"},
        {"score_1", R"(<bmtext name="score_1" font="fonts/board_numbers.fnt" text="0" x="110" y="80"/>)"},
        {"name_2", R"(<sprite name="name_2" frame="ui/txt_chain.png" x="-100" y="10"/>)"},
        {"score_2", R"(<bmtext name="score_2" font="fonts/board_numbers.fnt" text="0" x="110" y="10"/>)"},
        {"name_3", R"(<sprite name="name_3" frame="ui/txt_score.png" x="-100" y="-60"/>)"},
        {"score_3", R"(<bmtext name="score_3" font="fonts/board_numbers.fnt" text="0" x="110" y="-60"/>)"},
        {"node_home", R"(<node name="node_home" x="-90" y="-190"/>)"},
        {"node_restart", R"(<node name="node_restart" x="90" y="-190"/>)"},
    };
    // The trophy is not written in any variant, and the tests expect no log line about it.
    std::string text = R"(<?xml version="1.0"?><scene><node name="root" width="1024" height="768">)";
    if (!without.count("bg")) {
        text += R"(<layout name="bg" width="1024" height="768" anchor="0.5,0.5"/>)";
    }
    if (!without.count("radio_lays")) {
        text += R"(<node name="radio_lays"/>)";
    }
    // Leaving out the board drops the rows and both button holders with it, as they are its
    // children.
    if (!without.count("board")) {
        text += R"(<node name="board">)";
        for (const auto& [name, element] : rows) {
            if (!without.count(name)) {
                text += element;
            }
        }
        // A row number that is plain text instead of bitmap-font text is no row number.
        if (without.count("score_3")) {
            text += R"(<text name="score_3" font="fonts/lintsec_.ttf" text="0"/>)";
        }
        text += "</node>";
    }
    if (!without.count("logo")) {
        text += R"(<node name="logo"/>)";
    }
    return text + "</node></scene>";
}

TEST_F(ScoreBoardTest, ABoardFileWithPartsMissingShowsWhatItCanAndSaysWhatIsMissing) {
    const struct {
        const char* name;
        std::string file;                 // empty: no file at all
        std::vector<std::string> logged;  // each a piece of one line that names the board file
        // False when the logo is missing: the rest of the reveal hangs on it, so no advertisement,
        // row, button, window or counter follows, although the other parts are in the file.
        bool sequence;                    // the advertisement, the window and the counter come
        std::vector<std::string> shownAfter;
        std::vector<std::string> hiddenAfter;
    } cases[] = {
        {"no logo",
         boardFile({"logo"}),
         {"\"logo\""},
         false,
         {},
         {"name_1", "score_1", "name_3", "#900", "#901", "#902"}},
        {"no board", boardFile({"board"}), {"\"board\""}, true, {"#902"}, {"#900", "#901"}},
        {"a row title missing and a row number of the wrong kind",
         boardFile({"name_2", "score_3"}),
         {"\"name_2\" is missing", "\"score_3\" is not bitmap-font text"},
         true,
         {"name_1", "score_1", "score_2", "name_3", "#900", "#901", "#902"},
         {"name_2"}},
        {"no home holder", boardFile({"node_home"}), {"\"node_home\""}, true, {"#901", "#902"}, {"#900"}},
        {"rays and backdrop missing",
         boardFile({"bg", "radio_lays"}),
         {},
         true,
         {"name_1", "#900", "#902"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeResource(kBoardFile, c.file);
        setCounter(0, false);
        host.clear();
        // Emptied just before the board is made, and read before a frame is stepped, so the lines
        // compared are those written while it was being built.
        harness.log().clear();
        ScoreBoardLayer* board = finish();
        ASSERT_NE(board, nullptr);
        const std::vector<std::string> lines = logLines();
        // The exact number matters: it also shows that a missing backdrop or missing rays are
        // passed over without a line.
        ASSERT_EQ(lines.size(), c.logged.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_THAT(lines[i], HasSubstr(kBoardFile));
            EXPECT_THAT(lines[i], HasSubstr(c.logged[i]));
        }
        // The game is out of reach from the start.
        harness.tap({100, 700});
        harness.seconds(4.0);
        EXPECT_EQ(game->touches, 0);
        const bool asked = std::find(host.begin(), host.end(), "host showNativeAd") != host.end();
        EXPECT_EQ(asked, c.sequence);
        // The counter starts at 0 in each case, so 1 means that the window step was reached and 0
        // that it was not.
        EXPECT_EQ(counter(), c.sequence ? 1 : 0);
        for (const std::string& name : c.shownAfter) {
            EXPECT_TRUE(shown(name)) << name;
        }
        for (const std::string& name : c.hiddenAfter) {
            EXPECT_FALSE(shown(name)) << name;
        }
        finished->removeChildByTag(kBoardTag, true);
    }
}

TEST_F(ScoreBoardTest, AMissingOrMalformedBoardFileLeavesABareDarkOverlayThatDoesNothingOnTheClock) {
    const struct {
        const char* name;
        // A null file takes the resource away; otherwise the text replaces it. The malformed one
        // closes the scene while its node is still open.
        const char* file;  // null: no file
    } cases[] = {{"missing", nullptr}, {"malformed", "<scene><node name=\"root\"></scene>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            writeResource(kBoardFile, c.file);
        } else {
            removeResource(kBoardFile);
        }
        setCounter(0, false);
        host.clear();
        harness.log().clear();
        // Each case taps the game once and expects a count of exactly one, so the count must start
        // again from zero.
        game->touches = 0;
        ScoreBoardLayer* board = finish(kRescueRows, "grp.grimlordleavemealone", 12);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getChildrenCount(), 0u);
        // The same 180 as the dimmed backdrop of a complete board, here set on the layer itself,
        // which has no children.
        EXPECT_EQ(board->getOpacity(), 180);
        EXPECT_EQ(board->getColor(), (ke::Color3B{0, 0, 0}));
        const std::vector<std::string> lines = logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr(kBoardFile));
        harness.seconds(4.0);
        // The score is still reported without a layout, but no advertisement request follows and
        // the counter below stays where it was.
        EXPECT_THAT(host, ElementsAre(analytics("grp.grimlordleavemealone", "ENTER", 12)));
        EXPECT_EQ(counter(), 0);
        // There is nothing to block touches with: the game, itself over, gets them.
        harness.tap({100, 700});
        // The opposite of a board whose file loads but lacks parts, which still keeps touches from
        // the game.
        EXPECT_EQ(game->touches, 1);
        finished->removeChildByTag(kBoardTag, true);
    }
}

}  // namespace
