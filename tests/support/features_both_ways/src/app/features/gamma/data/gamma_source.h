#pragma once
#include <features/beta/data/beta_source.h>
#include "../../beta/data/beta_source.h"
namespace morvia {
class GammaSource {
  // Work handed to Qt's global pool, which its painting waits on.
  void load() { (void)QtConcurrent::run([] { return 1; }); }
  // The same, by a member function, a named lambda over two lines and a mapped list.
  void reload() { (void)QtConcurrent::run(&GammaSource::load, this); }
  void named() {
    auto task = [] { return 2; };
    (void)QtConcurrent::run(
        task);
    (void)QtConcurrent::mapped(items, [](int i) { return i; });
  }
  // The blocking forms, and a first argument that only holds the letters of a pool.
  void blocking() {
    QtConcurrent::blockingMap(items, [](int& i) { ++i; });
    auto kept = QtConcurrent::blockingFiltered(items, [](int i) { return i > 0; });
    (void)QtConcurrent::run(spooler, items);
  }
  // On the program's own pool: not named.
  void fine() { (void)QtConcurrent::run(backgroundPool(), [] { return 3; }); }
};
}  // namespace morvia
