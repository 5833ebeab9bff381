#pragma once
// A central server that answers every list call with more than any shop holds: each
// repeated message field of an answer gets `items` entries, and the texts of the first
// entry (and of the answer itself) are `longTextBytes` long, with new lines, markup and
// a right-to-left override in them. The answers are made from the API's own message
// descriptions, so a new list call is covered the day it is added to the API.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A list answer as the server gave it: when it was handed to the channel (steady clock,
// nanoseconds) and how long the server took from the call's arrival to that moment
// (making the answer the first time, copying it out after that).
struct ListAnswerSent {
  int64_t sentNs = 0;
  int64_t serverNs = 0;
  int64_t bytes = 0;
};

// The list answers given since the last call, oldest first.
std::vector<ListAnswerSent> takeListAnswersSent();

// The steady clock the times above are read on, in nanoseconds.
int64_t steadyNowNs();

}  // namespace morvia::test
