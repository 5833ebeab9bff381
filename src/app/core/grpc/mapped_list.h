#pragma once
// The items of a list in an answer, each mapped to what the program keeps of it. A long
// list (a server may send 100,000 items where a page shows 50) is mapped in parts of a
// few thousand items, by the thread that maps the answer and, at once, by free threads of
// the background pool: each thread takes the next part not yet taken, so the list takes
// a fraction of the time one thread would, and a thread that finds the pool busy maps
// every part itself (it never waits for a part nobody has started). The map must be
// safe to run on several threads at once: it reads the item and makes values, nothing
// else.
#include <QtCore/QList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace morvia {

namespace mapped_list {

// Items of a part: fewer items are mapped on the calling thread alone.
inline constexpr int kPartItems = 2048;

// Runs `part(i)` once for every i below `parts`, on the calling thread and on free threads
// of the background pool; returns once every part has run, throwing the first failure of
// a part.
void runParts(int parts, const std::function<void(int)>& part);

}  // namespace mapped_list

// `map(item)` of every item of `items` (a repeated field of an answer, or any list with
// size() and operator[]), in their order.
template <class Out, class Items, class Map>
QList<Out> mappedList(const Items& items, const Map& map) {
  const auto count = static_cast<qsizetype>(items.size());
  QList<Out> out;
  out.reserve(count);
  if (count <= mapped_list::kPartItems) {
    for (qsizetype i = 0; i < count; ++i) out.append(map(items[static_cast<int>(i)]));
    return out;
  }
  const int parts = static_cast<int>((count + mapped_list::kPartItems - 1) / mapped_list::kPartItems);
  std::vector<QList<Out>> mapped(static_cast<size_t>(parts));
  mapped_list::runParts(parts, [&](int part) {
    const qsizetype begin = qsizetype(part) * mapped_list::kPartItems;
    const qsizetype end = std::min(count, begin + mapped_list::kPartItems);
    QList<Out>& into = mapped[static_cast<size_t>(part)];
    into.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) into.append(map(items[static_cast<int>(i)]));
  });
  for (QList<Out>& part : mapped) {
    for (Out& value : part) out.append(std::move(value));
    part = QList<Out>();
  }
  return out;
}

}  // namespace morvia
