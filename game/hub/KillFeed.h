#pragma once
// The kill feed of the combat games: a list of small panels, one per kill, that shows at most
// seven of them and loses its oldest one every few seconds while nothing happens. A panel shows a
// head-shot mark for a head shot and the streak bonus when there is one.
namespace ke {
class ListView;
class Node;
class Widget;
}  // namespace ke

namespace killfeed {

constexpr int kMostItems = 7;

// One panel of the item scene file, taken out of it (autoreleased); null, with one log line, when
// the file or its panel is missing.
ke::Widget* createItem(bool headShot, int bonus);
// Appends item, first dropping the oldest one when the feed is full. Null list or item: nothing.
void append(ke::ListView* list, ke::Node* item);
// Drops the oldest item, if any.
void dropOldest(ke::ListView* list);

}  // namespace killfeed
