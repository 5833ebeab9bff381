#pragma once
// A central server that answers every list call with more than any shop holds: each
// repeated message field of an answer gets `items` entries, and the texts of the first
// entry (and of the answer itself) are `longTextBytes` long, with new lines, markup and
// a right-to-left override in them. The answers are made from the API's own message
// descriptions, so a new list call is covered the day it is added to the API.
#include <memory>
#include <string>

namespace morvia::test {

class GrpcTestServer;

struct HostileShape {
  int items = 0;
  int longTextBytes = 0;
};

// The hostile text of about `bytes` bytes (UTF-8): lines of markup with a right-to-left
// override, so a view that obeys either or shows every line is seen at once.
std::string hostileText(int bytes);

// Every unary call of the API is answered as above, those that hold no list with their
// texts long (a role, a summary, a store behind a tab): a page is hostile in every call it
// makes at once. Answers are made once per path and kept.
void answerHostileLists(GrpcTestServer& server, HostileShape shape);

// The paths answered with lists so far (to tell which calls the pages made).
int hostileAnswersGiven();

}  // namespace morvia::test
