#pragma once
// The overlays every mini game lays over itself on its way to play: the tutorial until the player
// has once skipped it, the countdown, and their removal when they report.
#include <functional>
#include <initializer_list>

class TovikDelegator;

namespace ke {
class Node;
}  // namespace ke

namespace hub {

// Adds the tutorial made from scene over game, tagged tag, unless the stored bool key is true.
// False when the game should go straight to its countdown: the tutorial was skipped once, or no
// overlay could be made.
bool addTutorial(ke::Node* game, TovikDelegator* delegator, const char* scene, const char* key, int tag);
// Adds the countdown over game and everything it draws, tagged tag; false when none could be
// made, and the game then starts at once.
bool addCountdown(ke::Node* game, TovikDelegator* delegator, int tag);
// Removes the overlay tagged tag from game. It lives on to the end of the frame, since it may be
// the one reporting.
void removeLayer(ke::Node* game, int tag);

// One row of the results board: the frame of its label and its number.
struct BoardRow {
    const char* frame;
    int value;
};
// Lays the results board over game at z, tagged tag, with its rows in order and the leaderboard
// and score it reports. Logs and lays nothing when the board cannot be made.
void addBoard(ke::Node* game, TovikDelegator* delegator, int tag, int z, std::initializer_list<BoardRow> rows,
              const char* leaderboard, int score);

// The tags a game gives its own overlays.
struct OverlayTags {
    int tutorial;
    int countdown;
    int board;
};
// A game's answer to a report of its overlays or its board: the tutorial closed leads to the
// countdown, the countdown's end to play, the board's home (900) to the chooser, and its play
// again (901) to a fresh countdown without the board. Any other tag changes nothing.
void answerReport(ke::Node* game, int tag, const OverlayTags& tags,
                  const std::function<void()>& startCounting, const std::function<void()>& startGame);

}  // namespace hub
